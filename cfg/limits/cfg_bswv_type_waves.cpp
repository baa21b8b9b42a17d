// The wave types: the limits each replaces in the base class.
#include <cmath>

#include "cfg/limits/cfg_bswv_type.h"
#include "core/err_lib_error.h"
#include "drv/drv_if.h"

namespace {

drv_if_t& drv()
{
    return drv_if_t::get_instance();
}

}  // namespace

// --- sine -----------------------------------------------------------------------

double cfg_bswv_sine_t::get_model_max_frq(int)
{
    // A rated bandwidth of 100 MHz is built for 120 MHz.
    int b = cfg_bswv_rated_bandwidth_mhz();
    return (b == 100 ? 120 : b) * 1e6;
}

// With harmonics on, the fundamental is lowered so that the first harmonic of the chosen type
// still fits the bandwidth. For 120 MHz, odd harmonics start at the third and give 40 MHz; even or
// all start at the second and give 60 MHz.
double cfg_bswv_sine_t::get_max_frq(int ch)
{
    double m = get_model_max_frq(ch);
    cfg_bswv_channel_view_t& view = cfg_bswv_channel_view();
    if (view.get_harmonic_switch(ch) == 1) {
        return view.get_harmonic_type(ch) == 1 ? m / 3 : m / 2;
    }
    return m;
}

// The sine's other amplitude, offset and level limits go through here, so the harmonic scale
// lowers them together. It reads the stored channel because its callers pass none, which is why
// init must have run.
double cfg_bswv_sine_t::get_sine_max_amp(double frequency, int load)
{
    double a = _get_max_amp(frequency, load);
    cfg_bswv_channel_view_t& view = cfg_bswv_channel_view();
    if (view.get_harmonic_switch(channel) == 1) {
        // With A = 10 and a scale of 0.5 the limit becomes 5 Vpp, leaving room for the harmonics
        // added to the fundamental.
        a *= view.get_harmonic_scale(channel);
    }
    return a;
}

// With a sine maximum of 10 Vpp and an offset of -1 V this gives 2 * (5 - 1) = 8 Vpp.
double cfg_bswv_sine_t::amp_limit_for_offset(double offset, double frequency, int load)
{
    double a = get_sine_max_amp(frequency, load);
    return offset > 0 ? 2 * (a / 2 - offset) : 2 * (a / 2 + offset);
}

double cfg_bswv_sine_t::get_max_amp(double offset, double frequency, int load)
{
    return amp_limit_for_offset(offset, frequency, load);
}

// Repeats the base formula because the base version calls _get_max_amp directly and would miss the
// harmonic scale.
double cfg_bswv_sine_t::get_max_offset(double amplitude, double frequency, int load)
{
    return get_sine_max_amp(frequency, load) / 2 - amplitude / 2;
}

double cfg_bswv_sine_t::get_min_offset(double amplitude, double frequency, int load)
{
    return amplitude / 2 - get_sine_max_amp(frequency, load) / 2;
}

double cfg_bswv_sine_t::get_max_hlevel(double frequency, int load)
{
    return get_sine_max_amp(frequency, load) / 2;
}

double cfg_bswv_sine_t::get_min_llevel(double frequency, int load)
{
    return -get_sine_max_amp(frequency, load) / 2;
}

// Order 1 is the fundamental itself, so the odd type starts at 3 and the others at 2.
double cfg_bswv_sine_t::get_min_harmonic_order(int ch)
{
    return cfg_bswv_channel_view().get_harmonic_type(ch) == 1 ? 3 : 2;
}

// Takes the smaller of the fixed cap and the number of orders that fit the bandwidth, then steps
// down to the parity of the type. For 120 MHz and a 30 MHz fundamental, fit is 4: the odd type
// answers 3, the even and all types answer 4.
double cfg_bswv_sine_t::get_max_harmonic_order(int ch)
{
    cfg_bswv_channel_view_t& view = cfg_bswv_channel_view();
    int type = view.get_harmonic_type(ch);
    // Even orders only (type 0) or odd orders only (type 1): step down to
    // the nearest order of the type.
    auto off_parity = [type](int n) { return (type == 0 && n % 2 != 0) || (type == 1 && n % 2 == 0); };
    // The cap is 10, or 9 for odd harmonics, since 10 has the wrong parity for them.
    int cap = 10;
    if (off_parity(cap)) {
        --cap;
    }
    int lowest = static_cast<int>(get_min_harmonic_order(ch));
    // The orders that stay inside the bandwidth at the present frequency.
    double fit = std::floor(get_model_max_frq(ch) / view.get_frq(ch));
    int n;
    // The comparisons are made on the double, before any cast, so a huge or infinite quotient from
    // a very low or zero frequency ends at the cap and never reaches the int conversion.
    if (fit > cap) {
        n = cap;
    } else if (fit >= lowest) {
        n = static_cast<int>(fit);
    } else {
        n = lowest;  // also for a frequency that gives no number
    }
    // The lowest order already has the right parity, so this step cannot take the result below it.
    if (off_parity(n)) {
        --n;
    }
    return n;
}

double cfg_bswv_sine_t::get_max_harmonic_amp(int ch)
{
    return cfg_bswv_channel_view().get_amp(ch);
}

double cfg_bswv_sine_t::get_min_harmonic_amp()
{
    return 0;
}

double cfg_bswv_sine_t::get_max_harmonic_phase()
{
    return 360;
}

double cfg_bswv_sine_t::get_min_harmonic_phase()
{
    return 0;
}

// --- square ---------------------------------------------------------------------

void cfg_bswv_square_t::read_max_frq(int ch)
{
    // Starts from 10 MHz on each call, so a value from an earlier read is not carried over into
    // this one.
    double v = 1e7;
    cfg_limit_data_instance().get_bswv_max_frq(v, CFG_WAVE_SQUARE, ch);
    max_frq = v;
}

void cfg_bswv_square_t::init(int ch)
{
    cfg_bswv_wave_t::init(ch);
    // Where the driver does not take the limit from the file, the rated bandwidth is used: 60 or
    // 100 MHz.
    if (drv().is_square_frq_limit_support()) {
        read_max_frq(ch);
    } else {
        max_frq = cfg_bswv_rated_bandwidth_mhz() * 1e6;
    }
}

double cfg_bswv_square_t::get_max_frq(int ch)
{
    if (drv().is_square_frq_limit_support()) {
        read_max_frq(ch);
        return max_frq;
    }
    max_frq = cfg_bswv_rated_bandwidth_mhz() * 1e6;
    int mode = cfg_bswv_channel_view().get_wave_switch(ch);
    // Modulation and sweep hold the square to 25 MHz; burst and plain output keep the rated
    // bandwidth. The field is set anew on each call, so leaving the mode restores the higher
    // limit.
    if (mode == CFG_WAVE_SWITCH_MOD || mode == CFG_WAVE_SWITCH_SWEEP) {
        max_frq = 25e6;
    }
    return max_frq;
}

double cfg_bswv_square_t::get_min_duty(double frequency, cfg_bswv_pulse_t& pulse)
{
    return cfg_bswv_wave_t::get_min_duty(frequency, pulse);
}

// The low part of the period needs the same narrowest width as the high part, so the maximum
// mirrors the minimum: a minimum of 16 percent gives a maximum of 84.
double cfg_bswv_square_t::get_max_duty(double frequency, cfg_bswv_pulse_t& pulse)
{
    return 100 - get_min_duty(frequency, pulse);
}

// --- ramp -----------------------------------------------------------------------

void cfg_bswv_ramp_t::init(int ch)
{
    cfg_bswv_wave_t::init(ch);
    // The base init comes first for the channel and shared limits; the ramp's own maximum is then
    // read over the field's starting value of 500 kHz.
    cfg_limit_data_instance().get_bswv_max_frq(max_frq, CFG_WAVE_RAMP, ch);
}

double cfg_bswv_ramp_t::get_max_frq(int)
{
    return max_frq;
}

// --- pulse ----------------------------------------------------------------------

void cfg_bswv_pulse_t::init(int ch)
{
    cfg_bswv_wave_t::init(ch);
    cfg_limit_data_t& limits = cfg_limit_data_instance();
    limits.get_bswv_max_frq(max_frq, CFG_WAVE_PULSE, ch);
    limits.get_bswv_min_frq(min_frq, CFG_WAVE_PULSE, ch);
    limits.get_pulse_edge_coef(edge_coef, ch);
    limits.get_pulse_width_dev(width_dev, ch);
    limits.get_pulse_min_width(min_width, ch);
    limits.get_pulse_min_edge(min_edge, ch);
    limits.get_pulse_max_edge(max_edge, ch);
}

double cfg_bswv_pulse_t::get_max_frq(int)
{
    return max_frq;
}

double cfg_bswv_pulse_t::get_min_frq(int)
{
    return min_frq;
}

// Each edge takes up edge_coef of its time, and width_dev is added on top. With the field
// defaults, two edges of 1e-6 s need 1.2558e-6 s; two of 1e-8 s need just 1.83e-8 s, so min_width
// of 1.6e-7 s is used instead.
double cfg_bswv_pulse_t::get_min_pulse_width(double rise, double fall)
{
    double w = edge_coef * rise + edge_coef * fall + width_dev;
    return w < min_width ? min_width : w;
}

double cfg_bswv_pulse_t::get_max_pulse_width(double period, double rise, double fall)
{
    double w = period - (edge_coef * rise + edge_coef * fall) - width_dev;
    if (w < min_width) {
        w = min_width;
    } else if (period - w < min_width) {
        // Leaves at least min_width for the low part. With the default fields, a 1e-3 s period and
        // 1e-8 s edges, the edges alone would leave too short a gap, so the result is 9.9984e-4 s.
        w = period - min_width;
    }
    return w;
}

double cfg_bswv_pulse_t::get_max_pulse_duty(double period, double rise, double fall)
{
    double w = get_max_pulse_width(period, rise, fall);
    // The width limit as a percentage, held at 99.999. With the default fields and shortest edges,
    // a 1e-3 s period gives 99.984 percent, while a 1 s period reaches the ceiling.
    return period * 0.99999 > w ? w / period * 100 : 99.999;
}

double cfg_bswv_pulse_t::get_min_pulse_duty(double period, double rise, double fall)
{
    double w = get_min_pulse_width(rise, fall);
    // The floor is 0.001 percent. A width of 1.6e-7 s is 0.016 percent of a 1e-3 s period, but
    // falls under the floor at a 1 s period.
    return period * 1e-5 < w ? w / period * 100 : 0.001;
}

double cfg_bswv_pulse_t::get_max_rise(double period, double width, double fall)
{
    // The edges must fit the shorter part of the period, so a width above half is replaced by the
    // rest: 9e-4 s of a 1e-3 s period counts as 1e-4 s.
    if (period / 2 < width) {
        width = period - width;
    }
    // Solves the width formula of get_min_pulse_width for the rise, with the fall known. A
    // negative result, when the fall already fills the width, ends at min_edge.
    double r = ((width - width_dev) - edge_coef * fall) / edge_coef;
    if (r < min_edge) {
        return min_edge;
    }
    return r > max_edge ? max_edge : r;
}

double cfg_bswv_pulse_t::get_max_fall(double period, double width, double rise)
{
    if (period / 2 < width) {
        width = period - width;
    }
    // The same width formula solved for the fall, with the rise known.
    double r = ((width - width_dev) - edge_coef * rise) / edge_coef;
    return r < min_edge ? min_edge : r;
}

double cfg_bswv_pulse_t::get_min_rise()
{
    return min_edge;
}

double cfg_bswv_pulse_t::get_min_fall()
{
    return min_edge;
}

double cfg_bswv_pulse_t::get_max_delay(double period)
{
    return period;
}

// A delay may run one full period either way.
double cfg_bswv_pulse_t::get_min_delay(double period)
{
    return -period;
}

// --- noise ----------------------------------------------------------------------

void cfg_bswv_noise_t::init(int ch)
{
    cfg_bswv_wave_t::init(ch);
    if (drv().is_noise_bandset_support()) {
        // These starting values are set before the file is read. Without driver support both
        // bounds are 0, so the range check brings any finite bandwidth to 0.
        max_bandwidth = 3e7;
        min_bandwidth = 1e7;
        cfg_limit_data_t& limits = cfg_limit_data_instance();
        limits.get_noise_max_bandwidth(max_bandwidth, ch);
        limits.get_noise_min_bandwidth(min_bandwidth, ch);
    } else {
        max_bandwidth = 0;
        min_bandwidth = 0;
    }
}

double cfg_bswv_noise_t::get_max_amp(double offset, double frequency, int load)
{
    double v = cfg_bswv_wave_t::get_max_amp(offset, frequency, load);
    cfg_bswv_channel_view_t& view = cfg_bswv_channel_view();
    int current = view.get_current_ch();
    if (view.get_noise_bandwidth_switch(current) == 1) {
        // With the bandwidth limit on, the driver turns the offset-corrected maximum into the one
        // for that bandwidth.
        return drv().get_noise_band_max_amp(view.get_noise_bandwidth(current), v);
    }
    return v;
}

double cfg_bswv_noise_t::get_min_amp(int load)
{
    double r = drv().get_noise_stdev_ratio();
    // The minimum is fixed as a standard deviation and divided by the ratio to give an amplitude,
    // as in cfg_noise_amp_from_stdev. With a ratio of 0.2, high impedance gives 0.01 and any other
    // load 0.005.
    return static_cast<double>(load) == CFG_LOAD_HIGH_Z ? 0.002 / r : 0.001 / r;
}

double cfg_bswv_noise_t::get_max_noise_bandwidth()
{
    return max_bandwidth;
}

double cfg_bswv_noise_t::get_min_noise_bandwidth()
{
    return min_bandwidth;
}

double cfg_bswv_noise_t::get_model_max_frq(int)
{
    err_lib_print_error("noise mode should nenver get frq!");
    return 0;
}

double cfg_noise_amp_from_stdev(double stdev)
{
    return stdev / drv().get_noise_stdev_ratio();
}

double cfg_noise_stdev_from_amp(double amplitude)
{
    return amplitude * drv().get_noise_stdev_ratio();
}

// --- dc -------------------------------------------------------------------------

void cfg_bswv_dc_t::init(int ch)
{
    cfg_bswv_wave_t::init(ch);
    cfg_limit_data_t& limits = cfg_limit_data_instance();
    limits.get_dc_max_offset(max_offset, ch);
    limits.get_dc_min_offset(min_offset, ch);
}

// Amplitude and frequency play no part for DC. With the default 5 V, a 50 ohm load gives 5 * 50 /
// 100 = 2.5 V.
double cfg_bswv_dc_t::get_max_offset(double, double, int load)
{
    if (static_cast<double>(load) < CFG_LOAD_HIGH_Z) {
        return max_offset * load / (load + cfg_source_impedance);
    }
    return max_offset;
}

double cfg_bswv_dc_t::get_min_offset(double, double, int load)
{
    if (static_cast<double>(load) < CFG_LOAD_HIGH_Z) {
        return min_offset * load / (load + cfg_source_impedance);
    }
    return min_offset;
}

// --- arbitrary ------------------------------------------------------------------

void cfg_bswv_arb_t::init(int ch)
{
    cfg_bswv_wave_t::init(ch);
    load_limits(ch);
    // Sets the index without calling the driver, so this records the starting selection and does
    // not load a wave.
    built_in_wave_index = 2;
}

void cfg_bswv_arb_t::load_limits(int ch)
{
    cfg_limit_data_t& limits = cfg_limit_data_instance();
    // The defaults are put back before each read, so calling this again does not build on values
    // from an earlier load.
    max_frq = 1e7;
    limits.get_bswv_max_frq(max_frq, CFG_WAVE_ARB, ch);
    if (drv().is_arb_srate_mode_support()) {
        max_sample_rate = 2e7;
        min_sample_rate = 1e-6;
        limits.get_arb_max_sample_rate(max_sample_rate, ch);
        limits.get_arb_min_sample_rate(min_sample_rate, ch);
    } else {
        max_sample_rate = 0;
        min_sample_rate = 0;
    }
}

double cfg_bswv_arb_t::get_max_frq(int)
{
    return max_frq;
}

double cfg_bswv_arb_t::get_max_sample_rate()
{
    return max_sample_rate;
}

double cfg_bswv_arb_t::get_min_sample_rate()
{
    return min_sample_rate;
}

double cfg_bswv_arb_t::get_base_min_frq()
{
    // The qualified call goes straight to the base version, even if a derived class overrides
    // get_min_frq. The answer still follows channel 0's run mode.
    return cfg_bswv_wave_t::get_min_frq(0);
}
