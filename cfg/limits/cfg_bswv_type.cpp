// The base wave class, the shared limits, the range rule and the range
// checks of the basic-wave model.
#include "cfg/limits/cfg_bswv_type.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <typeinfo>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_fpga_ops.h"

// --- range rule ---------------------------------------------------------------

int cfg_range_test(double max, double min, const double* value)
{
    // Null is refused first, because the tests below read through the pointer.
    if (value == nullptr) {
        return RESULT_NULL_POINTER;
    }
    // NaN compares false with both bounds and would fall through to RESULT_OK, and an infinity
    // would be clamped to a bound. Refusing both here makes the clamp form leave them as they
    // were.
    if (!std::isfinite(*value)) {
        LOG(WARNING) << "cfg_range_test: the value is not a finite number";
        return RESULT_INVALID_PARAM;
    }
    if (*value > max) {
        return RESULT_ABOVE_MAX;
    }
    if (*value < min) {
        return RESULT_BELOW_MIN;
    }
    return RESULT_OK;
}

// Writes to the value for just two answers of cfg_range_test. With max 5 and min -5, a value of 7
// becomes 5 and the answer is still RESULT_ABOVE_MAX, so the caller learns that the value was
// changed and which bound it crossed. For null or a non-finite value neither branch runs, so
// nothing is written.
int cfg_range_clamp(double max, double min, double* value)
{
    int rc = cfg_range_test(max, min, value);
    if (rc == RESULT_ABOVE_MAX) {
        *value = max;
    } else if (rc == RESULT_BELOW_MIN) {
        *value = min;
    }
    return rc;
}

// An int has no NaN or infinity, so null is the one input refused here.
int cfg_int_range_test(int max, int min, const int* value)
{
    if (value == nullptr) {
        return RESULT_NULL_POINTER;
    }
    if (*value > max) {
        return RESULT_ABOVE_MAX;
    }
    if (*value < min) {
        return RESULT_BELOW_MIN;
    }
    return RESULT_OK;
}

// With max 9 and min 3, an order of 10 becomes 9 with RESULT_ABOVE_MAX and an order of 2 becomes 3
// with RESULT_BELOW_MIN. A null pointer reaches neither write.
int cfg_int_range_clamp(int max, int min, int* value)
{
    int rc = cfg_int_range_test(max, min, value);
    if (rc == RESULT_ABOVE_MAX) {
        *value = max;
    } else if (rc == RESULT_BELOW_MIN) {
        *value = min;
    }
    return rc;
}

// --- shared limits --------------------------------------------------------------

cfg_bswv_shared_limits_t& cfg_bswv_shared_limits()
{
    // Built on the first call and kept until the program ends. Callers get a reference to the one
    // object, so what cfg_bswv_load_limits writes is what the limit functions read.
    static cfg_bswv_shared_limits_t limits;
    return limits;
}

void cfg_bswv_load_limits(int ch)
{
    cfg_bswv_shared_limits_t& s = cfg_bswv_shared_limits();
    // The channel of the first call decides which channel's limits are read; later calls with
    // another channel return here.
    if (s.loaded) {
        return;
    }
    // Set before the reads, so a failed table load is not tried again and the fallback rows then
    // stay in force.
    s.loaded = true;
    cfg_limit_data_t& limits = cfg_limit_data_instance();
    // A negative result or an empty table counts as failure. The clear drops any rows a failed
    // load may have left, so the two fallback rows stand alone.
    if (limits.load_max_amp_table(s.amp_table, ch) < 0 || s.amp_table.empty()) {
        s.amp_table.clear();
        s.amp_table[1e7] = 10;
        s.amp_table[3e7] = 5;
    }
    // The table is ordered by frequency, so its last key is the largest. Reading it needs at least
    // one row, which the fallback above guarantees.
    s.model_max_frq = s.amp_table.rbegin()->first;
    // Sections 3 (basic wave), 2 burst, 1 sweep, 0 modulation give the
    // minimum of run modes 3 (none), 2, 1 and 0; a failed read keeps the default.
    static_assert(CFG_WAVE_SWITCH_MOD == 0 && CFG_WAVE_SWITCH_NONE == 3, "section n is run mode n");
    // The section number is also the index into min_frq, which holds only while the run mode
    // values keep the numbers asserted above.
    for (int section = 3; section >= 0; --section) {
        limits.get_section_min_frq(s.min_frq[section], section, ch);
    }
    // The minimum amplitude is taken from the basic wave section alone and serves every run mode.
    limits.get_section_min_amp(s.min_amp, 3, ch);
}

int cfg_bswv_rated_bandwidth_mhz()
{
    // Any series other than DRV_SERIES_TOVAN gets 60. The sine and square limits are built on this
    // number.
    return drv_get_series() == DRV_SERIES_TOVAN ? 100 : 60;
}

// --- channel view ---------------------------------------------------------------

int cfg_bswv_channel_view_t::get_wave_switch(int)
{
    // With this answer get_min_frq takes its default branch, the minimum for run mode none.
    return CFG_WAVE_SWITCH_NONE;
}

int cfg_bswv_channel_view_t::get_mod_type(int)
{
    return 0;
}

int cfg_bswv_channel_view_t::get_harmonic_switch(int)
{
    return 0;
}

int cfg_bswv_channel_view_t::get_harmonic_type(int)
{
    return 0;
}

double cfg_bswv_channel_view_t::get_harmonic_scale(int)
{
    return 1.0;
}

double cfg_bswv_channel_view_t::get_frq(int)
{
    // At 1000 Hz the sine's harmonic order is held by its fixed cap and not by the bandwidth.
    return 1000;
}

double cfg_bswv_channel_view_t::get_amp(int)
{
    return 4;
}

int cfg_bswv_channel_view_t::get_current_ch()
{
    return 0;
}

int cfg_bswv_channel_view_t::get_noise_bandwidth_switch(int)
{
    return 0;
}

double cfg_bswv_channel_view_t::get_noise_bandwidth(int)
{
    return 120000000;
}

namespace {

// A plain object of the base view class, whose methods give fixed answers and ignore the channel.
// It is built on first use and is never replaced, so there is a view to read before any model
// installs one.
cfg_bswv_channel_view_t& power_on_view()
{
    static cfg_bswv_channel_view_t view;
    return view;
}

// Null means that no view is installed. The pointer is not owned: nothing here deletes the old
// view when a new one is set.
std::atomic<cfg_bswv_channel_view_t*> g_view{nullptr};

}  // namespace

void cfg_bswv_set_channel_view(cfg_bswv_channel_view_t* view)
{
    g_view = view;
}

cfg_bswv_channel_view_t& cfg_bswv_channel_view()
{
    // The pointer is read once into a local, so the null test and the dereference see the same
    // view even if another thread installs a new one in between.
    cfg_bswv_channel_view_t* view = g_view;
    return view ? *view : power_on_view();
}

// --- base wave class ------------------------------------------------------------

void cfg_bswv_wave_t::init(int ch)
{
    // Stored before the limits load. The sine reads this field to find its channel's harmonic
    // settings, so init must come before those limits are asked for.
    channel = ch;
    cfg_bswv_load_limits(ch);
}

// Finds the table row for the frequency, then applies the divider formed by the source impedance
// and the load. With the fallback rows, 1e7 Hz still gives 10 and 2e7 Hz gives 5, the row of 3e7.
// Into 100 ohm the 10 becomes 10 * 100 / 150, rounded to 6.666667.
double cfg_bswv_wave_t::_get_max_amp(double frequency, int load)
{
    const cfg_bswv_amp_table_t& table = cfg_bswv_shared_limits().amp_table;
    // Without this test, rbegin below would be read on an empty table if a limit is asked for
    // before init has loaded the rows.
    if (table.empty()) {
        return 0;
    }
    // lower_bound gives the first row at or above the frequency, so a row's amplitude holds up to
    // and including its own frequency.
    auto row = table.lower_bound(frequency);
    double value;
    if (row == table.end()) {
        std::ostringstream line;
        line << "----current_frq = " << frequency << "\n";
        console_line("%s", line.str().c_str());
        err_lib_print_error("_get_max_amp");
        value = table.rbegin()->second;  // the last row holds above the table
    } else {
        value = row->second;
    }
    // High impedance is 1000000 ohm, so it skips the divider and keeps the table value as it is.
    if (static_cast<double>(load) < 999999) {
        value = value * load / (load + cfg_source_impedance);
        // Rounding to six decimals removes the tail left by the division, so limits compare and
        // display as whole micro-volts.
        value = std::round(value * 1e6) / 1e6;
    }
    return value;
}

void cfg_bswv_wave_t::report_unsupported(const char* what)
{
    // typeid on a polymorphic object gives the class of the actual object, so the line names the
    // derived wave type that lacks the parameter.
    console_line("cfg_bswv_wave_t:::name = %s\n", typeid(*this).name());
    err_lib_print_error(std::string("current basic wave not support ") + what + " parameter!");
}

double cfg_bswv_wave_t::get_max_frq(int)
{
    return cfg_bswv_shared_limits().model_max_frq;
}

// The minimum follows the run mode the installed view reports at the time of the call, so the same
// object can answer differently after a mode change. With the default limits, modulation gives
// 0.001 Hz, or 0.003 Hz for ASK.
double cfg_bswv_wave_t::get_min_frq(int ch)
{
    const cfg_bswv_shared_limits_t& s = cfg_bswv_shared_limits();
    cfg_bswv_channel_view_t& view = cfg_bswv_channel_view();
    switch (view.get_wave_switch(ch)) {
    case CFG_WAVE_SWITCH_MOD:
        // Tripled while the modulation is ASK (type 4).
        return view.get_mod_type(ch) == 4 ? 3 * s.min_frq[CFG_WAVE_SWITCH_MOD] : s.min_frq[CFG_WAVE_SWITCH_MOD];
    case CFG_WAVE_SWITCH_SWEEP:
        return s.min_frq[CFG_WAVE_SWITCH_SWEEP];
    case CFG_WAVE_SWITCH_BURST:
        return s.min_frq[CFG_WAVE_SWITCH_BURST];
    default:
        return s.min_frq[CFG_WAVE_SWITCH_NONE];
    }
}

// The offset uses up headroom on one side, and the wave is symmetric about it, so the loss counts
// twice. With A = 10 Vpp, an offset of 2 V or of -2 V both give 2 * (5 - 2) = 6 Vpp.
double cfg_bswv_wave_t::get_max_amp(double offset, double frequency, int load)
{
    double a = _get_max_amp(frequency, load);
    return offset > 0 ? 2 * (a / 2 - offset) : 2 * (a / 2 + offset);
}

double cfg_bswv_wave_t::get_min_amp(int load)
{
    double v = load / (load + cfg_source_impedance) * cfg_bswv_shared_limits().min_amp;
    // The floor of 0.002 Vpp applies after the scaling, so a small load cannot push the minimum
    // lower.
    return v < 0.002 ? 0.002 : v;
}

// What half the amplitude leaves of the positive half range: A = 10 and 4 Vpp give 5 - 2 = 3 V.
// get_min_offset is the same distance below zero, -3 V.
double cfg_bswv_wave_t::get_max_offset(double amplitude, double frequency, int load)
{
    return _get_max_amp(frequency, load) / 2 - amplitude / 2;
}

double cfg_bswv_wave_t::get_min_offset(double amplitude, double frequency, int load)
{
    return amplitude / 2 - _get_max_amp(frequency, load) / 2;
}

double cfg_bswv_wave_t::get_max_hlevel(double frequency, int load)
{
    return _get_max_amp(frequency, load) / 2;
}

// Keeps the high level at least one minimum amplitude above the low level. get_max_llevel applies
// the same gap from the other side, so the two levels cannot meet or swap.
double cfg_bswv_wave_t::get_min_hlevel(double low_level, int load)
{
    return low_level + get_min_amp(load);
}

double cfg_bswv_wave_t::get_max_llevel(double high_level, int load)
{
    return high_level - get_min_amp(load);
}

double cfg_bswv_wave_t::get_min_llevel(double frequency, int load)
{
    return -_get_max_amp(frequency, load) / 2;
}

double cfg_bswv_wave_t::get_max_phase()
{
    return 360;
}

double cfg_bswv_wave_t::get_min_phase()
{
    return -360;
}

double cfg_bswv_wave_t::get_max_duty(double, cfg_bswv_pulse_t&)
{
    return 0;
}

double cfg_bswv_wave_t::get_min_duty(double frequency, cfg_bswv_pulse_t& pulse)
{
    // The narrowest pulse at the smallest edges, as a share of the period.
    double w = pulse.get_min_pulse_width(pulse.get_min_rise(), pulse.get_min_fall());
    // The period is 1 / frequency. If the pulse object gives a narrowest width of 1.6e-7 s, 1 MHz
    // gives 16 percent and 1 kHz gives 0.016 percent; at 10 Hz the share is 0.00016 and the floor
    // of 0.001 takes over.
    double duty = w / (1 / frequency) * 100;
    return duty < 0.001 ? 0.001 : duty;
}

// From here on, most base slots answer a plain 0 for a parameter the wave type does not define.
// Where both bounds are 0, the clamp turns any finite value into 0, so a type that has the
// parameter must override both slots.
double cfg_bswv_wave_t::get_max_pulse_duty(double, double, double)
{
    return 0;
}

double cfg_bswv_wave_t::get_min_pulse_duty(double, double, double)
{
    return 0;
}

double cfg_bswv_wave_t::get_max_sym()
{
    return 100;
}

double cfg_bswv_wave_t::get_min_sym()
{
    return 0;
}

double cfg_bswv_wave_t::get_max_pulse_width(double, double, double)
{
    return 0;
}

double cfg_bswv_wave_t::get_min_pulse_width(double, double)
{
    return 0;
}

double cfg_bswv_wave_t::get_max_rise(double, double, double)
{
    return 0;
}

double cfg_bswv_wave_t::get_min_rise()
{
    return 0;
}

double cfg_bswv_wave_t::get_max_fall(double, double, double)
{
    return 0;
}

double cfg_bswv_wave_t::get_min_fall()
{
    return 0;
}

double cfg_bswv_wave_t::get_max_delay(double)
{
    return 0;
}

double cfg_bswv_wave_t::get_min_delay(double)
{
    return 0;
}

double cfg_bswv_wave_t::get_max_sample_rate()
{
    return 0;
}

double cfg_bswv_wave_t::get_min_sample_rate()
{
    return 0;
}

// The noise and harmonic slots report the call as well as answering 0. A range check asks for both
// bounds, so one check on the wrong wave type prints the message twice.
double cfg_bswv_wave_t::get_max_noise_bandwidth()
{
    report_unsupported("noise");
    return 0;
}

double cfg_bswv_wave_t::get_min_noise_bandwidth()
{
    report_unsupported("noise");
    return 0;
}

double cfg_bswv_wave_t::get_max_harmonic_order(int)
{
    report_unsupported("harmonic");
    return 0;
}

double cfg_bswv_wave_t::get_min_harmonic_order(int)
{
    report_unsupported("harmonic");
    return 0;
}

double cfg_bswv_wave_t::get_max_harmonic_amp(int)
{
    report_unsupported("harmonic");
    return 0;
}

double cfg_bswv_wave_t::get_min_harmonic_amp()
{
    report_unsupported("harmonic");
    return 0;
}

double cfg_bswv_wave_t::get_max_harmonic_phase()
{
    report_unsupported("harmonic");
    return 0;
}

double cfg_bswv_wave_t::get_min_harmonic_phase()
{
    report_unsupported("harmonic");
    return 0;
}

// Separate from get_max_frq, which answers from the shared table. The sine overrides this slot and
// builds its frequency and harmonic order limits on it.
double cfg_bswv_wave_t::get_model_max_frq(int)
{
    return 0;
}

// --- range checks ---------------------------------------------------------------

int cfg_bswv_range_check_t::check_wave_type(int type)
{
    // The test relies on the wave type values running without gaps from CFG_WAVE_SINE to
    // CFG_WAVE_ARB. Unlike the other checks, it has no value to clamp.
    if (type < CFG_WAVE_SINE || type > CFG_WAVE_ARB) {
        err_lib_print_error("wave type invalid!");
        return RESULT_FAIL;
    }
    return RESULT_OK;
}

int cfg_bswv_range_check_t::check_frq(double* value, int ch, cfg_bswv_wave_t& wave)
{
    return cfg_range_clamp(wave.get_max_frq(ch), wave.get_min_frq(ch), value);
}

int cfg_bswv_range_check_t::check_amp(double* value, double offset, double frequency, int load,
                                      cfg_bswv_wave_t& wave)
{
    // With A = 10 Vpp and an offset of 2 V the maximum is 6, so a request for 7 becomes 6 and
    // answers RESULT_ABOVE_MAX. The offset is taken as given and is not moved to make room.
    return cfg_range_clamp(wave.get_max_amp(offset, frequency, load), wave.get_min_amp(load), value);
}

int cfg_bswv_range_check_t::check_offset(double* value, double amplitude, double frequency, int load,
                                         cfg_bswv_wave_t& wave)
{
    return cfg_range_clamp(wave.get_max_offset(amplitude, frequency, load),
                           wave.get_min_offset(amplitude, frequency, load), value);
}

int cfg_bswv_range_check_t::check_dc_offset(double* value, int load, cfg_bswv_wave_t& wave)
{
    // A DC level has no amplitude or frequency, so zeros are passed. The DC type ignores both
    // arguments.
    return cfg_range_clamp(wave.get_max_offset(0, 0, load), wave.get_min_offset(0, 0, load), value);
}

int cfg_bswv_range_check_t::check_hlevel(double* value, double low_level, double frequency, int load,
                                         cfg_bswv_wave_t& wave)
{
    // The upper bound comes from the amplitude table and the lower one from the present low level,
    // so the low level passed in should be the one in force.
    return cfg_range_clamp(wave.get_max_hlevel(frequency, load), wave.get_min_hlevel(low_level, load), value);
}

int cfg_bswv_range_check_t::check_llevel(double* value, double high_level, double frequency, int load,
                                         cfg_bswv_wave_t& wave)
{
    return cfg_range_clamp(wave.get_max_llevel(high_level, load), wave.get_min_llevel(frequency, load), value);
}

int cfg_bswv_range_check_t::check_phase(double* value, cfg_bswv_wave_t& wave)
{
    return cfg_range_clamp(wave.get_max_phase(), wave.get_min_phase(), value);
}

int cfg_bswv_range_check_t::check_square_duty(double* value, double frequency, cfg_bswv_wave_t& wave,
                                              cfg_bswv_pulse_t& pulse)
{
    double min = wave.get_min_duty(frequency, pulse);
    double max = wave.get_max_duty(frequency, pulse);
    // The driver gets pointers to both bounds and may change them, so they are held in locals and
    // the clamp must come after this call.
    drv_if_t::get_instance().narrow_square_duty_range(&min, &max, frequency);
    return cfg_range_clamp(max, min, value);
}

int cfg_bswv_range_check_t::check_sym(double* value, cfg_bswv_wave_t& wave)
{
    return cfg_range_clamp(wave.get_max_sym(), wave.get_min_sym(), value);
}

int cfg_bswv_range_check_t::check_pulse_width(double* value, double period, double rise, double fall,
                                              cfg_bswv_pulse_t& pulse)
{
    // The bounds come from the pulse object itself, since the base wave class answers 0 for these
    // slots. The edges matter because they take up part of the width.
    return cfg_range_clamp(pulse.get_max_pulse_width(period, rise, fall), pulse.get_min_pulse_width(rise, fall),
                           value);
}

int cfg_bswv_range_check_t::check_pulse_duty(double* value, double period, double rise, double fall,
                                             cfg_bswv_pulse_t& pulse)
{
    return cfg_range_clamp(pulse.get_max_pulse_duty(period, rise, fall), pulse.get_min_pulse_duty(period, rise, fall),
                           value);
}

int cfg_bswv_range_check_t::check_rise(double* value, double period, double width, double fall, cfg_bswv_wave_t& wave)
{
    return cfg_range_clamp(wave.get_max_rise(period, width, fall), wave.get_min_rise(), value);
}

int cfg_bswv_range_check_t::check_fall(double* value, double period, double width, double rise, cfg_bswv_wave_t& wave)
{
    return cfg_range_clamp(wave.get_max_fall(period, width, rise), wave.get_min_fall(), value);
}

int cfg_bswv_range_check_t::check_delay(double* value, double period, cfg_bswv_wave_t& wave)
{
    return cfg_range_clamp(wave.get_max_delay(period), wave.get_min_delay(period), value);
}

int cfg_bswv_range_check_t::check_noise_bandwidth(double* value, cfg_bswv_wave_t& wave)
{
    return cfg_range_clamp(wave.get_max_noise_bandwidth(), wave.get_min_noise_bandwidth(), value);
}

int cfg_bswv_range_check_t::check_harmonic_order(int* value, int ch, cfg_bswv_wave_t& wave)
{
    // The limits are doubles and the order is an int; the cast drops any fraction before the int
    // form of the range rule is applied.
    return cfg_int_range_clamp(static_cast<int>(wave.get_max_harmonic_order(ch)),
                               static_cast<int>(wave.get_min_harmonic_order(ch)), value);
}

int cfg_bswv_range_check_t::check_harmonic_amp(double* value, int ch, cfg_bswv_wave_t& wave)
{
    // For a sine the upper bound is the channel's present amplitude, so a harmonic cannot be set
    // larger than the fundamental.
    return cfg_range_clamp(wave.get_max_harmonic_amp(ch), wave.get_min_harmonic_amp(), value);
}

int cfg_bswv_range_check_t::check_harmonic_phase(double* value, cfg_bswv_wave_t& wave)
{
    return cfg_range_clamp(wave.get_max_harmonic_phase(), wave.get_min_harmonic_phase(), value);
}
