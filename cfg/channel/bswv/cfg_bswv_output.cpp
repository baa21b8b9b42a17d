// The output layer of the basic-wave model: one record per wave type, built
// from the stored settings and handed to the driver facade, nothing while
// the channel's output is off; and the amplitude and offset the hardware
// really gets while the channels are combined.
#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/channel/cfg_wv_main.h"
#include "cfg/instrument/panel/cfg_led.h"
#include "cfg/mode/combine/cfg_wave_combine_main.h"
#include "cfg/root/cfg_access.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

drv_if_t& drv()
{
    return drv_if_t::get_instance();
}

// Minus zero compares equal to zero, so -0.0 goes out as +0.0; any other value passes unchanged.
// The records that carry a stored phase pass it through here.
double positive_zero(double v)
{
    return v == 0 ? 0.0 : v;
}

int other_channel(int ch)
{
    return ch == CFG_CH1 ? CFG_CH2 : CFG_CH1;
}

}  // namespace

void cfg_bswv_main_t::output(uint8_t reload)
{
    _output(reload);
}

// The result is RESULT_OK in every case, also when the output is off or the wave type matches no
// case, so it does not tell a caller whether a record was sent.
int cfg_bswv_main_t::_output(uint8_t reload)
{
    // This stands before the output check, so a sine with harmonics has its synthesis and limit
    // check run even while the output is off.
    if (harmonic_switch == 1 && wave_type == CFG_WAVE_SINE) {
        synthesize_harmonics();
        recheck_harmonic_limits();
    }
    if (!is_output_active()) {
        return RESULT_OK;
    }
    switch (wave_type) {
    case CFG_WAVE_SINE:
        _output_sine(reload);
        break;
    case CFG_WAVE_SQUARE:
        _output_square(reload);
        break;
    case CFG_WAVE_RAMP:
        _output_ramp(reload);
        break;
    case CFG_WAVE_PULSE:
        _output_pulse(reload);
        break;
    case CFG_WAVE_NOISE:
        _output_noise(reload);
        break;
    case CFG_WAVE_DC:
        _output_dc(reload);
        break;
    case CFG_WAVE_ARB:
        _output_arb(reload);
        break;
    default:
        break;
    }
    return RESULT_OK;
}

// The lamps are refreshed even when the output is off, because _output then just returns early.
void cfg_bswv_main_t::output_with_led()
{
    _output(1);
    cfg_main_get_led()->update_wave_leds();
}

// A channel that has no wave object counts as off, so nothing is sent for it.
int cfg_bswv_main_t::is_output_active() const
{
    cfg_wv_main_t* w = cfg_main_get_channel(channel);
    return w ? w->is_output_active() : 0;
}

// Combining is tested before the wave type, so a combined channel gets the sum even when its own
// wave is DC. Uncombined, a stored amp of 4 gives 4 for a square and 0 for DC.
double cfg_bswv_main_t::get_output_amp() const
{
    if (cfg_main_get_wave_combine(channel)->get_switch() == 1) {
        return cfg_wave_combine_sum_amp();
    }
    return wave_type == CFG_WAVE_DC ? 0 : amp;
}

double cfg_bswv_main_t::get_output_offset() const
{
    if (cfg_main_get_wave_combine(channel)->get_switch() == 1) {
        return cfg_wave_combine_sum_offset();
    }
    return wave_type == CFG_WAVE_DC ? dc_level : offset;
}

// Starts from this channel's own amplitude, reduced by the harmonic scale, and adds the partner's
// when combining. With amp 4, harmonics on at scale 2 and a partner amp of 3, the result is 4 / 2
// + 3 = 5; with a DC partner it stays 2.
double cfg_bswv_main_t::get_sine_output_amp() const
{
    double a = amp / (harmonic_switch == 1 ? harmonic_scale : 1.0);
    if (cfg_main_get_wave_combine(channel)->get_switch() == 1) {
        cfg_bswv_main_t* other = cfg_main_get_bswv(other_channel(channel));
        if (other->get_wave_type() != CFG_WAVE_DC) {
            a += other->amp;
        }
    }
    return a;
}

void cfg_bswv_main_t::update_combine()
{
    cfg_wave_combine_main_t* own = cfg_main_get_wave_combine(channel);
    own->check_offset();
    own->check_amp();
    own->update();
    int other_ch = own->other_ch();
    cfg_wave_combine_main_t* other = cfg_main_get_wave_combine(other_ch);
    // A combined sine on the other channel includes this channel's amp, so a change here has to be
    // sent there again. This channel's own record is not sent by any call made directly here.
    if (other != nullptr && other->get_switch() == 1) {
        other->update();
        cfg_main_get_bswv(other_ch)->output_with_led();
    }
}

void cfg_bswv_main_t::_output_sine(uint8_t reload)
{
    bswv_output_sine_t r{};
    r.frequency = frq;
    r.amplitude = get_sine_output_amp();
    r.offset = get_output_offset();
    r.phase = positive_zero(phase);
    r.load = load_ohm;
    r.harmonic_switch = harmonic_switch;
    // The record is a local that ends with this call, but the samples are passed by address and
    // stay owned by this object.
    r.harmonic_samples = &harmonic_samples;
    r.gain = 1.0;
    r.reload = reload;
    drv().output_sine(channel, &r);
}

void cfg_bswv_main_t::_output_square(uint8_t reload)
{
    bswv_output_square_t r{};
    r.frequency = frq;
    r.amplitude = get_output_amp();
    r.offset = get_output_offset();
    r.phase = positive_zero(phase);
    r.duty = square_duty;
    r.load = load_ohm;
    r.reload = reload;
    drv().output_square(channel, &r);
}

void cfg_bswv_main_t::_output_ramp(uint8_t reload)
{
    bswv_output_ramp_t r{};
    r.frequency = frq;
    r.amplitude = get_output_amp();
    r.offset = get_output_offset();
    r.phase = positive_zero(phase);
    r.symmetry = sym;
    r.load = load_ohm;
    r.reload = reload;
    drv().output_ramp(channel, &r);
}

void cfg_bswv_main_t::_output_pulse(uint8_t reload)
{
    bswv_output_pulse_t r{};
    r.frequency = frq;
    r.amplitude = get_output_amp();
    r.offset = get_output_offset();
    r.phase = positive_zero(phase);
    r.width = pulse_width;
    r.rise = pulse_rise;
    r.fall = pulse_fall;
    r.load = load_ohm;
    r.reload = reload;
    drv().output_pulse(channel, &r);
}

// Noise sends a fixed phase of zero, whatever phase is stored.
void cfg_bswv_main_t::_output_noise(uint8_t reload)
{
    bswv_output_noise_t r{};
    r.frequency = frq;
    r.amplitude = get_output_amp();
    r.offset = get_output_offset();
    r.phase = 0.0;
    r.bandwidth_switch = noise_bandwidth_switch;
    r.bandwidth = noise_bandwidth;
    r.load = load_ohm;
    r.reload = reload;
    drv().output_noise(channel, &r);
}

// Uncombined, the two getters give amplitude 0 and the DC level; combined, they give the sums.
void cfg_bswv_main_t::_output_dc(uint8_t reload)
{
    bswv_output_dc_t r{};
    r.offset = get_output_offset();
    r.load = load_ohm;
    r.amplitude = get_output_amp();
    r.reload = reload;
    drv().output_dc(channel, &r);
}

void cfg_bswv_main_t::_output_arb(uint8_t reload)
{
    // The Sampex mode never reaches the hardware while a run mode is on.
    if (run_mode() != CFG_WAVE_SWITCH_NONE) {
        // The stored mode itself is cleared, not just the copy in the record, so it does not come
        // back by itself when the run mode ends.
        arb_mode = 0;
    }
    bswv_output_arb_t r{};
    r.frequency = frq;
    r.amplitude = get_output_amp();
    r.offset = get_output_offset();
    r.phase = positive_zero(phase);
    r.load = load_ohm;
    r.sample_rate = sample_rate;
    r.arb_mode = arb_mode;
    r.reload = reload;
    drv().output_arb(channel, &r);
}
