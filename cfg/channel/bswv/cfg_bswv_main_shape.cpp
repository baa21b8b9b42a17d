// The parameters only some wave types have: square duty, ramp symmetry,
// pulse width, duty, edges and delay, noise deviation, mean and bandwidth,
// and the arbitrary wave's mode, sample rate and selection.
#include <cmath>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/instrument/files/cfg_bin_info_main.h"
#include "cfg/mode/mod/cfg_mod_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "core/err_lib_error.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "platform/plat.h"
#include "platform/vek_paths.h"

namespace {

// Fetched again on each call, so this file keeps no driver pointer whose lifetime would have to be
// managed.
drv_if_t& drv()
{
    return drv_if_t::get_instance();
}

// Only these two codes mean that nothing may be stored. Every other answer, a clamped one
// included, lets the setters below go on and store the value that the check wrote back through its
// pointer.
bool is_invalid(int rc)
{
    return rc == RESULT_INVALID_PARAM || rc == RESULT_NULL_POINTER;
}

// The USB stick's mount point: waves chosen there carry no side-car.
const char* const kUsbMount = VEK_USB_MOUNT;

// compare() cuts the range to the length of s, so a string shorter than the prefix compares
// unequal and does not throw. An empty prefix matches everything.
bool starts_with(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

// --- square and ramp ------------------------------------------------------------

int cfg_bswv_main_t::set_square_duty(unit_value_t percent)
{
    // The check receives the square and pulse objects directly, not the current wave object, so
    // the duty can be set while another type is selected.
    double d = cfg_to_base(percent);
    int rc = range_check.check_square_duty(&d, frq, square, pulse);
    if (is_invalid(rc)) {
        return rc;
    }
    square_duty = d;
    output(1);
    return rc;
}

int cfg_bswv_main_t::get_square_duty(unit_value_t* out) const
{
    *out = cfg_base(square_duty);
    return RESULT_OK;
}

int cfg_bswv_main_t::set_sym(unit_value_t percent)
{
    // Symmetry is checked against the current wave object. A type without one is refused here,
    // before the field or the hardware is touched.
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    if (wave == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    double s = cfg_to_base(percent);
    int rc = range_check.check_sym(&s, *wave);
    if (is_invalid(rc)) {
        return rc;
    }
    sym = s;
    output(1);
    return rc;
}

int cfg_bswv_main_t::get_sym(unit_value_t* out) const
{
    *out = cfg_base(sym);
    return RESULT_OK;
}

// --- pulse ----------------------------------------------------------------------

int cfg_bswv_main_t::set_pulse_duty(unit_value_t percent)
{
    // The period comes from the stored frequency, which therefore must not be 0. The duty limits
    // depend on it and on both edges.
    double t = 1 / frq;
    double d = cfg_to_base(percent);
    int rc = range_check.check_pulse_duty(&d, t, pulse_rise, pulse_fall, pulse);
    if (is_invalid(rc)) {
        return rc;
    }
    // Duty and width describe the same pulse, so both are stored together. At 1000 Hz the period
    // is 0.001 s, and a duty of 20 gives 0.001 * 20 / 100 = 0.0002 s.
    pulse_duty = d;
    pulse_width = t * d / 100;
    recheck_pwm_width();
    output(1);
    return rc;
}

int cfg_bswv_main_t::get_pulse_duty(unit_value_t* out) const
{
    *out = cfg_base(pulse_duty);
    return RESULT_OK;
}

int cfg_bswv_main_t::set_pulse_width(unit_value_t seconds)
{
    // Mirror of set_pulse_duty: here the width is checked and the duty is derived.
    double t = 1 / frq;
    double w = cfg_to_base(seconds);
    int rc = range_check.check_pulse_width(&w, t, pulse_rise, pulse_fall, pulse);
    if (is_invalid(rc)) {
        return rc;
    }
    // The duty must follow each accepted width, or get_pulse_duty would answer an old one. A width
    // of 0.00025 s at 2000 Hz (period 0.0005 s) gives a duty of 50.
    pulse_width = w;
    pulse_duty = w * 100 / t;
    recheck_pwm_width();
    output(1);
    return rc;
}

int cfg_bswv_main_t::get_pulse_width(unit_value_t* out) const
{
    *out = cfg_base(pulse_width);
    return RESULT_OK;
}

// Called after the pulse width or duty has been stored. It passes the PWM deviation back through
// its own set, so the modulation model handles it again with the new pulse in force. With the
// modulation state other than 1 the deviation is left as it is.
void cfg_bswv_main_t::recheck_pwm_width()
{
    cfg_mod_main_t* mod = cfg_main_get_mod(channel);
    unit_value_t deviation{};
    mod->get_pwm_deviation_width(&deviation);
    if (mod->get_state() == 1) {
        mod->set_pwm_deviation_width(deviation);
    }
}

int cfg_bswv_main_t::set_pulse_duty_width_mode(int mode)
{
    // Before the duty becomes the held value it is set again, which checks it and recomputes the
    // width from it at the present frequency. Switching to mode 0 changes neither value.
    if (mode == 1) {
        set_pulse_duty(cfg_base(pulse_duty));
    }
    pulse_duty_width_mode = mode;
    return RESULT_OK;
}

int cfg_bswv_main_t::set_pulse_rise(unit_value_t seconds)
{
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    if (wave == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    double r = cfg_to_base(seconds);
    // The room for the rise depends on the period, the width and the other edge, so the result of
    // setting several of these can depend on the order of the calls.
    int rc = range_check.check_rise(&r, 1 / frq, pulse_width, pulse_fall, *wave);
    if (is_invalid(rc)) {
        return rc;
    }
    pulse_rise = r;
    output(1);
    return rc;
}

int cfg_bswv_main_t::get_pulse_rise(unit_value_t* out) const
{
    *out = cfg_base(pulse_rise);
    return RESULT_OK;
}

int cfg_bswv_main_t::set_pulse_fall(unit_value_t seconds)
{
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    if (wave == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    double f = cfg_to_base(seconds);
    // As for the rise, with the stored rise now taking the place of the other edge.
    int rc = range_check.check_fall(&f, 1 / frq, pulse_width, pulse_rise, *wave);
    if (is_invalid(rc)) {
        return rc;
    }
    pulse_fall = f;
    output(1);
    return rc;
}

int cfg_bswv_main_t::get_pulse_fall(unit_value_t* out) const
{
    *out = cfg_base(pulse_fall);
    return RESULT_OK;
}

int cfg_bswv_main_t::set_pulse_delay(unit_value_t seconds)
{
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    if (wave == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    double t = cfg_to_base(seconds);
    int rc = range_check.check_delay(&t, 1 / frq, *wave);
    if (is_invalid(rc)) {
        return rc;
    }
    // The delay is stored before the phase is set, so that the phase handling finds the new delay
    // in the field.
    pulse_delay = t;
    // A delay is a negative phase: 0.00025 s at 1000 Hz gives -360 * 0.00025 * 1000 = -90 degrees.
    // The caller gets the answer of the delay check, not that of set_phase.
    phase = -360 * pulse_delay * frq;
    set_phase(cfg_base(phase));
    return rc;
}

// Not const because it may rewrite the field. The comparison holds for both signs of zero, so -0
// is caught too.
int cfg_bswv_main_t::get_pulse_delay(unit_value_t* out)
{
    if (pulse_delay == 0) {
        pulse_delay = 0.0;  // a stored -0 reads and stays +0
    }
    *out = cfg_base(pulse_delay);
    return RESULT_OK;
}

// Inverse of the conversion in set_pulse_delay, for when the phase or frequency is the given
// value. A phase of -90 at 1000 Hz gives -90 / (1000 * -360) = 0.00025 s.
void cfg_bswv_main_t::pulse_delay_from_phase()
{
    double t = 1 / frq;
    double d = phase / (frq * -360);
    // A phase of 0 divided by the negative factor gives -0, which this test also catches and turns
    // into +0.
    if (d == 0) {
        d = 0.0;
        // A delay on a limit (one whole period) wraps its phase to 0: keep it.
        if (pulse_delay == pulse.get_max_delay(t) || pulse_delay == pulse.get_min_delay(t)) {
            d = pulse_delay;
        }
    }
    pulse_delay = d;
    // The phase is rebuilt from the delay that was kept. With a delay of one period, 0.001 s at
    // 1000 Hz, it becomes -360 and not 0, so the two fields still agree.
    phase = -360 * pulse_delay * frq;
}

// --- noise ----------------------------------------------------------------------

int cfg_bswv_main_t::set_noise_stdev(unit_value_t volts)
{
    // The deviation has no field of its own. It is converted to an amplitude and stored as such,
    // so the amplitude's limits and answers apply, and get_noise_stdev converts back.
    return set_amp(cfg_base(cfg_noise_amp_from_stdev(cfg_to_base(volts))));
}

int cfg_bswv_main_t::get_noise_stdev(unit_value_t* out) const
{
    *out = cfg_base(cfg_noise_stdev_from_amp(amp));
    return RESULT_OK;
}

int cfg_bswv_main_t::set_noise_mean(unit_value_t volts)
{
    // The mean of the noise is the channel offset, so changing one changes the other.
    return set_offset(volts);
}

int cfg_bswv_main_t::get_noise_mean(unit_value_t* out) const
{
    return get_offset(out);
}

int cfg_bswv_main_t::set_noise_bandwidth(unit_value_t hz)
{
    // The noise object's limits, whatever the current type: the bandwidth
    // switch sets it before it selects noise.
    double b = cfg_to_base(hz);
    int rc = range_check.check_noise_bandwidth(&b, noise);
    if (is_invalid(rc)) {
        return rc;
    }
    // Stored before the amplitude is set again, because that check needs the new bandwidth. The
    // answer stays that of the bandwidth check.
    noise_bandwidth = b;
    set_amp(cfg_base(amp));  // the noise amplitude limit depends on the bandwidth
    return rc;
}

int cfg_bswv_main_t::get_noise_bandwidth(unit_value_t* out) const
{
    *out = cfg_base(noise_bandwidth);
    return RESULT_OK;
}

int cfg_bswv_main_t::set_noise_bandwidth_switch(int on)
{
    if (!cfg_is_bit(on)) {
        return RESULT_INVALID_PARAM;
    }
    // On a series without band setting the switch stays 0 whatever was asked, and the call still
    // succeeds.
    noise_bandwidth_switch = get_noise_bandset_support() == 1 ? on : 0;
    set_noise_bandwidth(cfg_base(noise_bandwidth));
    set_wave_type(CFG_WAVE_NOISE);
    return RESULT_OK;
}

// --- arbitrary ------------------------------------------------------------------

int cfg_bswv_main_t::set_arb_mode(int mode)
{
    if (!cfg_is_bit(mode)) {
        return RESULT_INVALID_PARAM;
    }
    int running = run_mode();
    // DDS can be chosen at any time, while Sampex is refused as long as a modulation, sweep or
    // burst is running. The refusal comes before the store, so the old mode stays in force.
    if (running != CFG_WAVE_SWITCH_NONE && mode != 0) {
        std::string name = "set_arb_mode::the mod , sweep or burst is not off";
        err_lib_invalid_parameter_int(name, running);
        return RESULT_REFUSED;
    }
    arb_mode = mode;
    output(1);
    return RESULT_OK;
}

int cfg_bswv_main_t::set_arb_sample_rate(unit_value_t rate)
{
    double s = cfg_to_base(rate);
    // The limits come from the arb object, whatever the current wave type, and s is clamped in
    // place.
    int rc = cfg_range_clamp(arb.get_max_sample_rate(), arb.get_min_sample_rate(), &s);
    if (is_invalid(rc)) {
        return rc;
    }
    sample_rate = s;
    // The driver converts the rate that was kept after clamping, so the stored frequency matches
    // the stored rate and not the requested one.
    frq = drv().arb_srate_to_frequency(channel, s);
    output(1);
    return rc;
}

int cfg_bswv_main_t::get_arb_sample_rate(unit_value_t* out) const
{
    *out = cfg_base(sample_rate);
    return RESULT_OK;
}

int cfg_bswv_main_t::set_arb_current_wave(int index)
{
    // The selection is held by the arb object and not in this class, so save reads it back from
    // there.
    return arb.set_built_in_wave(index);
}

int cfg_bswv_main_t::get_arb_current_wave() const
{
    return arb.get_built_in_wave();
}

int cfg_bswv_main_t::get_arb_current_wave_points() const
{
    return drv().get_arb_wave_points(channel);
}

int cfg_bswv_main_t::set_arb_file(const std::string& path)
{
    return arb.set_user_wave(path);
}

std::string cfg_bswv_main_t::get_arb_file() const
{
    return arb.get_user_wave();
}

int cfg_bswv_main_t::set_arb_file_with_info(const std::string& path)
{
    // The caller gets the answer of the wave selection. What happened to the side-car's settings
    // is not reported.
    int rc = set_arb_file(path);
    apply_arb_info_file(path);
    return rc;
}

void cfg_bswv_main_t::apply_arb_info_file(const std::string& path)
{
    // Both paths go through the same mapping before they are compared, so the test does not depend
    // on which form the caller passed.
    if (starts_with(plat_product_path(path), plat_product_path(kUsbMount))) {
        return;
    }
    const std::string info_path = cfg_bin_info_path_of(path);
    if (info_path.empty()) {
        return;
    }
    cfg_bin_info_main_t info(info_path);
    // The variable is shared by the four reads. A setting is applied only when its own read
    // answered above 0, so a missing entry keeps the present setting and a value left from the
    // read before is not used. Each applied value passes through the normal set with its limits.
    double v = 0;
    if (info.get_amp(v) > 0) {
        set_amp(cfg_base(v));
    }
    if (info.get_frq(v) > 0) {
        set_frq(cfg_base(v));
    }
    if (info.get_offset(v) > 0) {
        set_offset(cfg_base(v));
    }
    if (info.get_phase(v) > 0) {
        set_phase(cfg_base(v));
    }
}

int cfg_bswv_main_t::delete_arb_info_file(const std::string& path)
{
    return arb.delete_info_file(path);
}

// --- support flags --------------------------------------------------------------

int cfg_bswv_main_t::get_sampex_support() const
{
    return drv().is_arb_srate_mode_support();
}

// Asked from the driver on every call. Both the bandwidth switch and load use it to force the
// switch to 0 where the series lacks the function.
int cfg_bswv_main_t::get_noise_bandset_support() const
{
    return drv().is_noise_bandset_support();
}

int cfg_bswv_main_t::get_timebase_calib_support() const
{
    return drv().is_timebase_calib_support();
}

int cfg_bswv_main_t::get_square_wave_combine_support() const
{
    return drv().is_square_wave_combine_support();
}

int cfg_bswv_main_t::get_square_frq_limit_support() const
{
    return drv().is_square_frq_limit_support();
}
