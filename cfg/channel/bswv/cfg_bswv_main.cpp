// The basic-wave channel model: life cycle, wave type, frequency and period,
// amplitude, offset and levels, Vrms and dBm, load and phase, and the chain
// of re-checks after a frequency change.
#include "cfg/channel/bswv/cfg_bswv_main.h"

#include <cmath>
#include <cstring>

#include <glog/logging.h>

#include "cfg/channel/cfg_wv_main.h"
#include "cfg/instrument/panel/cfg_led.h"
#include "cfg/mode/burst/cfg_burst_main.h"
#include "cfg/mode/combine/cfg_wave_combine_main.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/mode/sync/cfg_sync_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/task/cfg_msg.h"
#include "cfg/types/cfg_info.h"
#include "core/err_lib_error.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

drv_if_t& drv()
{
    return drv_if_t::get_instance();
}

// Shared by both channels: a frequency change under phase coupling asks the
// next phase set to output the whole wave, not only the phase register.
uint8_t g_phase_resync = 0;

// Only these two codes stop a setter before it stores. Any other code, such as RESULT_BELOW_MIN,
// lets the caller go on, store the value the check left behind and still report the code.
bool is_invalid(int rc)
{
    return rc == RESULT_INVALID_PARAM || rc == RESULT_NULL_POINTER;
}

// The accumulating answer: the last negative code, else 0.
int accumulate(int answer, int rc)
{
    // A zero or positive rc leaves the answer as it was, so a later success cannot hide an earlier
    // failure; of two failures the later one is returned.
    return rc < 0 ? rc : answer;
}

// Negative zero compares equal to 0, so it comes back as plain 0.0 and is not printed with a minus
// sign; other values pass through unchanged.
double positive_zero(double v)
{
    return v == 0 ? 0.0 : v;
}

}  // namespace

// What the wave objects read of the channels: the root's two models.
class cfg_bswv_model_view_t : public cfg_bswv_channel_view_t {
public:
    int get_wave_switch(int ch) override
    {
        // A channel number out of range, or one without a model, falls back to the base view's
        // answer. The other getters here follow the same pattern, some with a fixed default
        // instead.
        cfg_wv_main_t* w = channel(ch);
        return w ? w->get_wave_switch() : cfg_bswv_channel_view_t::get_wave_switch(ch);
    }
    int get_mod_type(int ch) override
    {
        cfg_wv_main_t* w = channel(ch);
        return w ? w->get_mod()->get_type() : cfg_bswv_channel_view_t::get_mod_type(ch);
    }
    int get_harmonic_switch(int ch) override
    {
        cfg_bswv_main_t* w = bswv(ch);
        return w ? w->harmonic_switch : 0;
    }
    int get_harmonic_type(int ch) override
    {
        cfg_bswv_main_t* w = bswv(ch);
        return w ? w->harmonic_type : 0;
    }
    double get_harmonic_scale(int ch) override
    {
        cfg_bswv_main_t* w = bswv(ch);
        return w ? w->harmonic_scale : 1.0;
    }
    double get_frq(int ch) override
    {
        cfg_bswv_main_t* w = bswv(ch);
        return w ? w->frq : cfg_bswv_channel_view_t::get_frq(ch);
    }
    double get_amp(int ch) override
    {
        cfg_bswv_main_t* w = bswv(ch);
        return w ? w->amp : cfg_bswv_channel_view_t::get_amp(ch);
    }
    int get_current_ch() override { return cfg_main_get_current_ch(); }
    int get_noise_bandwidth_switch(int ch) override
    {
        cfg_bswv_main_t* w = bswv(ch);
        return w ? w->noise_bandwidth_switch : 0;
    }
    double get_noise_bandwidth(int ch) override
    {
        cfg_bswv_main_t* w = bswv(ch);
        return w ? w->noise_bandwidth : cfg_bswv_channel_view_t::get_noise_bandwidth(ch);
    }

private:
    static cfg_wv_main_t* channel(int ch)
    {
        return cfg_valid_channel(ch) ? cfg_main_get_channel(ch) : nullptr;
    }
    static cfg_bswv_main_t* bswv(int ch)
    {
        return cfg_valid_channel(ch) ? cfg_main_get_bswv(ch) : nullptr;
    }
};

// --- conversions ----------------------------------------------------------------

namespace {

// The crest factor of a wave type, 0 for a type without one.
double crest_factor(int type)
{
    // The factor is peak-to-peak over RMS, not peak over RMS: about 2 times the root of 2 for a
    // sine, 2 for a square, and about 2 times the root of 3 for a ramp.
    switch (type) {
    case CFG_WAVE_SINE:
        return 2.828854314002829;
    case CFG_WAVE_SQUARE:
    case CFG_WAVE_PULSE:
        return 2;
    case CFG_WAVE_RAMP:
        return 3.464001;
    default:
        err_lib_print_error("convert_voltage_to_vrms:: err wave type");
        return 0;
    }
}

}  // namespace

unit_value_t convert_voltage_to_vrms(unit_value_t vpp, int type)
{
    // A type without a factor yields 0 V here rather than a division by zero. For a square of 4
    // Vpp the result is 4 / 2 = 2 Vrms.
    double c = crest_factor(type);
    return cfg_base(c == 0 ? 0 : cfg_to_base(vpp) / c);
}

unit_value_t convert_vrms_to_voltage(unit_value_t vrms, int type)
{
    return cfg_base(cfg_to_base(vrms) * crest_factor(type));
}

unit_value_t convert_voltage_to_dbm(unit_value_t vpp, int type, int load)
{
    // Power in milliwatts is r squared times 1000 over the load, then taken to decibels. A square
    // of 2 Vpp is 1 Vrms; into 50 ohms that is 20 mW, or about 13.01 dBm. Zero volts gives minus
    // infinity.
    double r = convert_voltage_to_vrms(vpp, type).value;
    return cfg_base(10 * std::log10(r * (r * 1000) * (1.0 / load)));
}

unit_value_t convert_dbm_to_voltage(unit_value_t dbm, int type, int load)
{
    // The inverse of the step above: about 13.01 dBm is 20 mW, times 50 ohms and 0.001 is 1, whose
    // root is 1 Vrms, and for a square that is 2 Vpp.
    double r = std::sqrt(std::pow(10.0, cfg_to_base(dbm) * 0.1) * load * 0.001);
    return convert_vrms_to_voltage(cfg_base(r), type);
}

// --- life cycle -----------------------------------------------------------------

void cfg_bswv_main_t::init(int ch)
{
    // Static because its address is handed on and must outlive this call. One view serves both
    // channels, since each of its getters takes the channel as an argument.
    static cfg_bswv_model_view_t view;
    cfg_bswv_set_channel_view(&view);
    set_ch(ch);
    init_harmonic_wave_ids();
    build_harmonic_samples();
    sine.init(ch);
    square.init(ch);
    ramp.init(ch);
    pulse.init(ch);
    noise.init(ch);
    dc.init(ch);
    arb.init(ch);
    // Has to follow the wave inits, because it reads the pulse's minimum edge times and passes
    // them to the driver.
    set_defaults();
    bswv_xml.init(ch);
}

// Points the model and its wave objects at a channel without resetting any setting. The qualified
// call in the loop bypasses an override of init in the derived wave types.
void cfg_bswv_main_t::set_ch(int ch)
{
    channel = ch;
    cfg_bswv_wave_t* waves[] = {&sine, &square, &ramp, &pulse, &noise, &dc, &arb};
    for (cfg_bswv_wave_t* w : waves) {
        // The channel only: the limits are loaded once, by init.
        w->cfg_bswv_wave_t::init(ch);
    }
    bswv_xml.set_ch(ch);
}

void cfg_bswv_main_t::set_defaults()
{
    // Mode 0 makes a frequency change re-apply the pulse width; any other value makes it re-apply
    // the duty.
    pulse_duty_width_mode = 0;
    pulse_duty = 0;
    harmonic_scale = 1.0;
    harmonic_map.clear();
    // The keyed fields, the harmonic orders 2 to 10 among them.
    bswv_xml.table.set_defaults(key_fields());
    drv().set_pulse_edge_minimums(pulse.get_min_fall(), pulse.get_min_rise());
}

// --- wave type ------------------------------------------------------------------

cfg_bswv_wave_t* cfg_bswv_main_t::_get_wave_type_instance()
{
    // The pointer refers to a member of this object, so callers must not free it. An unknown type
    // gives null, which callers have to test before use.
    switch (wave_type) {
    case CFG_WAVE_SINE:
        return &sine;
    case CFG_WAVE_SQUARE:
        return &square;
    case CFG_WAVE_RAMP:
        return &ramp;
    case CFG_WAVE_PULSE:
        return &pulse;
    case CFG_WAVE_NOISE:
        return &noise;
    case CFG_WAVE_DC:
        return &dc;
    case CFG_WAVE_ARB:
        return &arb;
    default:
        err_lib_mode_error("_get_wave_type_instance");
        return nullptr;
    }
}

int cfg_bswv_main_t::_get_wave_id(int type)
{
    switch (type) {
    case CFG_WAVE_SINE:
        return 0;
    case CFG_WAVE_NOISE:
        return 1;
    case CFG_WAVE_RAMP:
        return 207;
    // Types not listed above are logged and get 0, which is also the sine's id, so the return
    // value alone does not tell the two apart.
    default: {
        std::string name = "_get_wave_id";
        err_lib_invalid_parameter_int(name, type);
        return 0;
    }
    }
}

int cfg_bswv_main_t::set_wave_type(int type)
{
    if (range_check.check_wave_type(type) != RESULT_OK) {
        err_lib_print_error("cfg_wave_type_t ivalid!");
        return RESULT_INVALID_PARAM;
    }
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    bool changed = type != wave_type;
    // The coupling is told of the change only when the type really differs, and the begin call
    // comes before wave_type is overwritten. Setting the same type again still re-checks and
    // outputs.
    if (changed) {
        coupling->change_begin();
    }
    wave_type = type;
    // The new type can have other frequency limits, so the present frequency goes through its
    // check, and with it the amplitude and offset, before the wave is output.
    _recheck_frq();
    output(1);
    drv().take_effect();
    if (changed) {
        coupling->change_end();
    }
    cfg_main_get_led()->update_wave_leds();
    return RESULT_OK;
}

// --- frequency and period -------------------------------------------------------

int cfg_bswv_main_t::is_frq_settable() const
{
    return (wave_type == CFG_WAVE_NOISE || wave_type == CFG_WAVE_DC) ? 0 : 1;
}

int cfg_bswv_main_t::set_frq(unit_value_t frequency)
{
    if (!is_frq_settable()) {
        return RESULT_REFUSED;
    }
    // The frequency's own path outputs the wave: the re-check chain, or the
    // sample-rate set of the Sampex mode.
    int rc = _set_frq(cfg_to_base(frequency));
    if (is_invalid(rc)) {
        return rc;
    }
    // With the skip flag set, the re-check chain has already sent the wave once with its final
    // values, so a second output is left out.
    if (!cfg_skip_repeated_applies()) {
        output(1);
    }
    return rc;
}

int cfg_bswv_main_t::_set_frq(double value)
{
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    // In this mode the sample rate is what gets set and the frequency is derived from it, so this
    // branch does not assign frq or run the re-check chain itself.
    if (arb_mode == 1 && wave_type == CFG_WAVE_ARB) {
        // A NaN would pass the floor comparison below, as every comparison with it is false, so it
        // is turned away here along with the infinities.
        if (!std::isfinite(value)) {
            return RESULT_INVALID_PARAM;
        }
        bool floored = false;
        double floor = arb.get_base_min_frq();
        // The floor is applied before the coupling, so the coupling works from the raised
        // frequency. The flag keeps the fact for the answer, where only a coupling error takes
        // precedence over it.
        if (value < floor) {
            value = floor;
            floored = true;
        }
        unit_value_t v = cfg_base(value);
        int rc = coupling->couple_frq(channel, &v);
        int rs = set_arb_sample_rate(cfg_base(drv().arb_frequency_to_srate(channel, v.value)));
        if (rc < 0) {
            return rc;
        }
        if (floored) {
            return RESULT_BELOW_MIN;
        }
        return rs < 0 ? rs : 0;
    }
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    if (wave == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    unit_value_t v = cfg_base(value);
    // The coupling can change v through the pointer, so it runs before the range check; the check
    // then has the last word on what this channel stores.
    int rc = coupling->couple_frq(channel, &v);
    int rc2 = range_check.check_frq(&v.value, channel, *wave);
    if (is_invalid(rc2)) {
        return rc2;
    }
    // Stored before the re-checks, because they read frq for their limits. An invalid result
    // returned above leaves the old frequency in place.
    frq = v.value;
    recheck_dependents();
    return accumulate(accumulate(0, rc), rc2);
}

double cfg_bswv_main_t::_get_frq()
{
    if (arb_mode == 1 && wave_type == CFG_WAVE_ARB) {
        double f = drv().arb_srate_to_frequency(channel, sample_rate);
        double floor = arb.get_base_min_frq();
        // This getter can change the state: a frequency below the floor is set anew, which moves
        // the sample rate, and an information message is sent. The caller receives the raised
        // value.
        if (f < floor) {
            f = floor;
            set_frq(cfg_base(f));
            cfg_info_record_t record{};
            record.kind = CFG_INFO_SAMPEX_FRQ;
            // Words 4 and 5 of the record (counted from 0) hold the double.
            static_assert(sizeof(double) == 2 * sizeof(int32_t), "a double fills two words");
            // The bytes go into words[1] and words[2]. Copying them avoids an aligned access to a
            // double inside an array of 32-bit words.
            std::memcpy(&record.words[1], &f, sizeof f);
            cfg_main_send_info_msg(record);
        }
        return f;
    }
    return frq;
}

void cfg_bswv_main_t::_recheck_frq()
{
    // Calls _set_frq directly because set_frq refuses noise and DC, whose amplitude and offset
    // still need the re-check after a type change.
    _set_frq(_get_frq());
}

int cfg_bswv_main_t::get_frq(unit_value_t* out)
{
    *out = cfg_base(_get_frq());
    return RESULT_OK;
}

int cfg_bswv_main_t::set_prd(unit_value_t period)
{
    // A period of 0.001 s becomes 1000 Hz. A period of 0 becomes infinity, which the sample-rate
    // branch of _set_frq rejects and the other branch hands to the range check.
    double t = cfg_to_base(period);
    return set_frq(cfg_base(1 / t));
}

int cfg_bswv_main_t::get_prd(unit_value_t* out)
{
    unit_value_t f{};
    get_frq(&f);
    *out = cfg_base(1 / f.value);
    return RESULT_OK;
}

int cfg_bswv_main_t::reapply_frq()
{
    return set_frq(cfg_base(frq));
}

int64_t cfg_bswv_main_t::get_bandwidth()
{
    // The limit is read from channel 1 whichever channel is asked, and the fraction is cut off by
    // the cast.
    return static_cast<int64_t>(sine.get_max_frq(CFG_CH1));
}

double cfg_bswv_main_t::get_max_frq()
{
    if (wave_type == CFG_WAVE_ARB && arb_mode == 1) {
        return drv().arb_srate_to_frequency(channel, arb.get_max_sample_rate());
    }
    cfg_bswv_wave_t* w = _get_wave_type_instance();
    return w ? w->get_max_frq(channel) : 0;
}

double cfg_bswv_main_t::get_min_frq()
{
    cfg_bswv_wave_t* w = _get_wave_type_instance();
    double m = w ? w->get_min_frq(channel) : 0;
    if (wave_type == CFG_WAVE_ARB && arb_mode == 1) {
        double s = drv().arb_srate_to_frequency(channel, arb.get_min_sample_rate());
        // Both limits have to hold, so the higher one counts: with 1 Hz from the sample rate and
        // 0.5 Hz from the wave, the minimum is 1 Hz.
        return s > m ? s : m;
    }
    return m;
}

double cfg_bswv_main_t::get_max_amp()
{
    cfg_bswv_wave_t* w = _get_wave_type_instance();
    // The limit depends on the present offset, frequency and load, just as the offset limits below
    // depend on the amplitude. A value read earlier is stale once one of them changes.
    return w ? w->get_max_amp(get_output_offset(), frq, load_ohm) : 0;
}

double cfg_bswv_main_t::get_min_amp()
{
    cfg_bswv_wave_t* w = _get_wave_type_instance();
    return w ? w->get_min_amp(load_ohm) : 0;
}

double cfg_bswv_main_t::get_max_offset()
{
    cfg_bswv_wave_t* w = _get_wave_type_instance();
    return w ? w->get_max_offset(get_output_amp(), frq, load_ohm) : 0;
}

double cfg_bswv_main_t::get_min_offset()
{
    cfg_bswv_wave_t* w = _get_wave_type_instance();
    return w ? w->get_min_offset(get_output_amp(), frq, load_ohm) : 0;
}

double cfg_bswv_main_t::get_max_phase()
{
    cfg_bswv_wave_t* w = _get_wave_type_instance();
    return w ? w->get_max_phase() : 0;
}

double cfg_bswv_main_t::get_min_phase()
{
    cfg_bswv_wave_t* w = _get_wave_type_instance();
    return w ? w->get_min_phase() : 0;
}

int cfg_bswv_main_t::run_mode() const
{
    cfg_wv_main_t* w = cfg_main_get_channel(channel);
    return w ? w->get_wave_switch() : CFG_WAVE_SWITCH_NONE;
}

int cfg_bswv_main_t::needs_pulse_delay_update()
{
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    int phase_coupled = coupling->get_switch(2);
    // Under phase coupling only the current channel answers 1, and a pulse on either channel is
    // enough. The other channel gets 0, because the last line requires the coupling to be off.
    if (phase_coupled == 1 && channel == cfg_main_get_current_ch()) {
        cfg_bswv_main_t* other = cfg_main_get_bswv(channel == CFG_CH1 ? CFG_CH2 : CFG_CH1);
        if (wave_type == CFG_WAVE_PULSE || (other && other->get_wave_type() == CFG_WAVE_PULSE)) {
            // Asking has a side effect: the flag stays set until needs_full_phase_output consumes
            // it.
            g_phase_resync = 1;
            return 1;
        }
    }
    return (phase_coupled == 0 && wave_type == CFG_WAVE_PULSE) ? 1 : 0;
}

int cfg_bswv_main_t::needs_full_phase_output()
{
    cfg_wv_main_t* a = cfg_main_get_channel(CFG_CH1);
    cfg_wv_main_t* b = cfg_main_get_channel(CFG_CH2);
    if (a->get_wave_switch() == CFG_WAVE_SWITCH_NONE && b->get_wave_switch() == CFG_WAVE_SWITCH_NONE) {
        // Reading the flag clears it, so a second call can answer differently; ask once per phase
        // set. While a channel runs a mode the answer is 1 and the flag is left untouched.
        if (g_phase_resync) {
            g_phase_resync = 0;
            return 1;
        }
        return 0;
    }
    return 1;
}

void cfg_bswv_main_t::recheck_dependents()
{
    switch (wave_type) {
    case CFG_WAVE_SQUARE:
        set_square_duty(cfg_base(square_duty));
        break;
    case CFG_WAVE_PULSE:
        // Width and duty describe the same pulse, so only the one the mode selects is held across
        // the frequency change.
        if (pulse_duty_width_mode == 0) {
            set_pulse_width(cfg_base(pulse_width));
        } else {
            set_pulse_duty(cfg_base(pulse_duty));
        }
        set_pulse_rise(cfg_base(pulse_rise));
        set_pulse_fall(cfg_base(pulse_fall));
        break;
    case CFG_WAVE_SINE:
        if (harmonic_switch == 1) {
            set_harmonic_order(harmonic_order);
            // The orders above the bandwidth at the new frequency go off.
            double n = std::trunc(sine.get_model_max_frq(CFG_CH1) / frq);
            for (auto& [order, record] : harmonic_map) {
                // Only the values are lowered. The order stays included and its record stays in
                // the map, so its former amplitude and phase do not return when the frequency
                // falls again.
                if (harmonic_included(order) && order > n) {
                    record.amp = sine.get_min_harmonic_amp();
                    record.phase = sine.get_min_harmonic_phase();
                    record.dbc = -80;
                }
            }
        }
        break;
    default:
        break;
    }
    if (needs_pulse_delay_update()) {
        set_pulse_delay(cfg_base(pulse_delay));
    }
    // Amplitude and offset are checked again for the new frequency; the wave
    // goes out once with all three.
    const bool each = !cfg_skip_repeated_applies();
    // Amplitude goes before offset, because the offset check reads the stored amp and must see the
    // value already limited for the new frequency.
    _set_amp(cfg_base(amp), each);
    unit_value_t o{};
    // Picks dc_level for DC and offset otherwise, and _set_offset makes the same choice, so the
    // value returns to the field it came from.
    get_offset(&o);
    _set_offset(cfg_to_base(o), each);
    if (!each) {
        output(1);
    }
    cfg_wv_main_t* w = cfg_main_get_channel(channel);
    // The sync output and the modes come last, once the frequency, amplitude and offset have their
    // final values.
    cfg_main_get_sync()->recheck();
    w->get_mod()->update();
    w->get_sweep()->update();
    w->get_burst()->update();
}

// --- amplitude, offset, levels --------------------------------------------------

int cfg_bswv_main_t::set_amp(unit_value_t vpp)
{
    return _set_amp(vpp, true);
}

// With out false the value is checked and stored but not sent, so that a caller changing several
// values can output once at the end.
int cfg_bswv_main_t::_set_amp(unit_value_t vpp, bool out)
{
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    if (wave == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    double out_offset = get_output_offset();
    // Brings the value to the base unit, since the range check below works on the bare number.
    unit_value_t v = cfg_base(cfg_to_base(vpp));
    int rc = cfg_main_get_coupling()->couple_amp(channel, &v);
    int rc2 = range_check.check_amp(&v.value, out_offset, frq, load_ohm, *wave);
    if (is_invalid(rc2)) {
        return rc2;
    }
    amp = v.value;
    // The combine check takes no amplitude as an argument, so amp has to be stored before it. Its
    // code, if negative, is the one returned.
    int rc3 = cfg_main_get_wave_combine(channel)->check_amp();
    recheck_harmonic_amps();
    if (out) {
        output(1);
    }
    return accumulate(accumulate(accumulate(0, rc), rc2), rc3);
}

int cfg_bswv_main_t::get_amp(unit_value_t* out) const
{
    *out = cfg_base(amp);
    return RESULT_OK;
}

int cfg_bswv_main_t::is_vrms_supported() const
{
    // Relies on the enumerators from sine to pulse being the types with a factor in crest_factor.
    // A type added between them would pass this test yet convert with a factor of 0.
    return wave_type <= CFG_WAVE_PULSE && wave_type >= CFG_WAVE_SINE ? 1 : 0;
}

int cfg_bswv_main_t::set_amp_by_vrms(unit_value_t vrms)
{
    if (!is_vrms_supported()) {
        err_lib_mode_error("set_amp_by_vrms");
        return RESULT_REFUSED;
    }
    return set_amp(convert_vrms_to_voltage(vrms, wave_type));
}

int cfg_bswv_main_t::get_amp_by_vrms(unit_value_t* out) const
{
    if (!is_vrms_supported()) {
        err_lib_mode_error("get_amp_by_vrms");
        return RESULT_REFUSED;
    }
    *out = convert_voltage_to_vrms(cfg_base(amp), wave_type);
    return RESULT_OK;
}

int cfg_bswv_main_t::set_amp_by_dbm(unit_value_t dbm)
{
    if (!is_vrms_supported()) {
        err_lib_mode_error("get_amp_by_vrms");
        return RESULT_REFUSED;
    }
    // Power needs a finite resistance to be worked out from a voltage, so dBm is refused at high
    // impedance, here and in the getter.
    if (load_ohm == CFG_LOAD_HIGH_Z) {
        err_lib_print_error("load = high_z, can not set dbm");
        return RESULT_REFUSED;
    }
    return set_amp(convert_dbm_to_voltage(dbm, wave_type, load_ohm));
}

int cfg_bswv_main_t::get_amp_by_dbm(unit_value_t* out) const
{
    if (!is_vrms_supported()) {
        err_lib_mode_error("get_amp_by_vrms");
        return RESULT_REFUSED;
    }
    if (load_ohm == CFG_LOAD_HIGH_Z) {
        err_lib_print_error("load = high_z, can not get dbm");
        return RESULT_REFUSED;
    }
    *out = convert_voltage_to_dbm(cfg_base(amp), wave_type, load_ohm);
    return RESULT_OK;
}

int cfg_bswv_main_t::set_offset(unit_value_t volts)
{
    return _set_offset(cfg_to_base(volts), true);
}

int cfg_bswv_main_t::_set_offset(double v, bool out)
{
    // DC keeps its level in its own field with its own limits, so switching between DC and another
    // wave preserves both values.
    return wave_type == CFG_WAVE_DC ? set_dc_offset(v, out) : set_wave_offset(v, out);
}

int cfg_bswv_main_t::set_wave_offset(double value, bool out)
{
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    if (wave == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    int rc = range_check.check_offset(&value, amp, frq, load_ohm, *wave);
    if (is_invalid(rc)) {
        return rc;
    }
    offset = value;
    rc = accumulate(rc, cfg_main_get_wave_combine(channel)->check_offset());
    // Runs after the combine check, with the new offset already stored. When the check finds the
    // value invalid, neither the field nor the combine is touched.
    update_combine();
    if (out) {
        output(1);
    }
    return rc;
}

int cfg_bswv_main_t::set_dc_offset(double value, bool out)
{
    int rc = range_check.check_dc_offset(&value, load_ohm, dc);
    if (is_invalid(rc)) {
        return rc;
    }
    dc_level = value;
    rc = accumulate(rc, cfg_main_get_wave_combine(channel)->check_offset());
    update_combine();
    if (out) {
        output(1);
    }
    return rc;
}

int cfg_bswv_main_t::get_offset(unit_value_t* out) const
{
    *out = cfg_base(wave_type == CFG_WAVE_DC ? dc_level : offset);
    return RESULT_OK;
}

void cfg_bswv_main_t::store_offset(double volts)
{
    // A bare store without check, coupling or output. The level setters use it for an intermediate
    // state that must not reach the hardware.
    if (wave_type == CFG_WAVE_DC) {
        dc_level = volts;
    } else {
        offset = volts;
    }
}

int cfg_bswv_main_t::get_hlevel(unit_value_t* out) const
{
    unit_value_t o{};
    get_offset(&o);
    *out = cfg_base(o.value + amp / 2);
    return RESULT_OK;
}

int cfg_bswv_main_t::get_llevel(unit_value_t* out) const
{
    unit_value_t o{};
    get_offset(&o);
    *out = cfg_base(o.value - amp / 2);
    return RESULT_OK;
}

int cfg_bswv_main_t::set_hlevel(unit_value_t volts)
{
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    if (wave == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    double h = cfg_to_base(volts);
    unit_value_t low{};
    // The low level is worked out from the offset, so it has to be read before the offset is
    // zeroed below.
    get_llevel(&low);
    int rc = range_check.check_hlevel(&h, low.value, frq, load_ohm, *wave);
    if (is_invalid(rc)) {
        return rc;
    }
    // Offset 0 first, so that the amplitude check sees the whole range.
    store_offset(0);
    set_amp(cfg_base(h - low.value));
    // Uses amp as stored, not as requested, so the high level wins if the amplitude was limited.
    // With low -1 and high 3 the offset is 3 - 2 = 1; were the amplitude held to 3, it would be
    // 1.5, and the low level would move to 0.
    set_offset(cfg_base(h - amp / 2));
    return rc;
}

int cfg_bswv_main_t::set_llevel(unit_value_t volts)
{
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    if (wave == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    double l = cfg_to_base(volts);
    unit_value_t high{};
    get_hlevel(&high);
    int rc = range_check.check_llevel(&l, high.value, frq, load_ohm, *wave);
    if (is_invalid(rc)) {
        return rc;
    }
    // The mirror of set_hlevel: the high level is already saved and the low one wins. From a high
    // of 3, a low of -2 gives 5 Vpp and an offset of -2 + 2.5 = 0.5.
    store_offset(0);
    set_amp(cfg_base(high.value - l));
    set_offset(cfg_base(l + amp / 2));
    return rc;
}

// --- load -----------------------------------------------------------------------

int cfg_bswv_main_t::check_load(int* ohm)
{
    // High impedance is a value of its own, accepted before the limits for real resistances are
    // applied. Those run from 50 to 100000 ohms; 30 becomes 50 and reports RESULT_BELOW_MIN.
    if (*ohm == CFG_LOAD_HIGH_Z) {
        return RESULT_OK;
    }
    if (*ohm > CFG_LOAD_HIGH_Z) {
        *ohm = CFG_LOAD_HIGH_Z;  // anything above is high impedance too
        return RESULT_ABOVE_MAX;
    }
    if (*ohm > 100000) {
        *ohm = 100000;
        return RESULT_ABOVE_MAX;
    }
    if (*ohm < 50) {
        *ohm = 50;
        return RESULT_BELOW_MIN;
    }
    return RESULT_OK;
}

double cfg_bswv_main_t::convert_for_load(int a, int b, double x) const
{
    // Between 50 ohms and high impedance the factor is exactly 2, so these two cases skip the
    // divider formula and its rounding.
    if (b == CFG_LOAD_HIGH_Z && a == 50) {
        return 2 * x;
    }
    if (b == 50 && a == CFG_LOAD_HIGH_Z) {
        return x / 2;
    }
    double rs = drv().get_output_impedance();
    // Works back to the open-circuit voltage through the old load a, then divides it across the
    // new load b. With a source of 50 ohms, 1 V at 50 ohms becomes 100/150 * 100/50 = 1.3333 V at
    // 100 ohms, rounded to four decimals.
    double y = static_cast<double>(b) / (rs + b) * (rs + a) / a * x;
    return std::round(y * 10000) / 10000;
}

void cfg_bswv_main_t::rescale_for_load(int old_load, int new_load)
{
    // The values are restated for the new load without a range check, so the source's own voltage
    // stays the same apart from rounding. Each voltage kept here, harmonics included, must be
    // converted or it would no longer match the others.
    amp = convert_for_load(old_load, new_load, amp);
    offset = convert_for_load(old_load, new_load, offset);
    dc_level = convert_for_load(old_load, new_load, dc_level);
    for (auto& entry : harmonic_map) {
        entry.second.amp = convert_for_load(old_load, new_load, entry.second.amp);
    }
    cfg_main_get_wave_combine(channel)->update();
}

int cfg_bswv_main_t::set_load(int* ohm)
{
    if (ohm == nullptr) {
        return err_lib_pointer_error("cfg_bswv_main_t::set_load");
    }
    // The caller's variable is written too, so it holds the load really used. A limited load is
    // still applied, and the code only reports it.
    int rc = check_load(ohm);
    // Saved before the overwrite, because the conversion needs both loads.
    int old = load_ohm;
    load_ohm = *ohm;
    rescale_for_load(old, load_ohm);
    output(1);
    return rc;
}

// --- phase ----------------------------------------------------------------------

int cfg_bswv_main_t::set_phase(unit_value_t degrees)
{
    cfg_bswv_wave_t* wave = _get_wave_type_instance();
    if (wave == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    unit_value_t v = cfg_base(cfg_to_base(degrees));
    // Tested before the wrap, because an infinity or a NaN has no place within one turn.
    if (!std::isfinite(v.value)) {
        return RESULT_INVALID_PARAM;
    }
    v.value = phase_wrap_360(v.value);
    int rc = cfg_main_get_coupling()->couple_phase(channel, &v);
    int rc2 = range_check.check_phase(&v.value, *wave);
    if (is_invalid(rc2)) {
        return rc2;
    }
    phase = v.value;
    // The whole wave goes out when a mode runs or a resync is pending; otherwise writing the phase
    // register is enough.
    if (needs_full_phase_output()) {
        output(1);
    } else if (is_output_active()) {
        // Nothing reaches the hardware while the output is off; the next
        // output writes the phase with everything else.
        drv().set_phase(channel, phase);
    }
    if (run_mode() == CFG_WAVE_SWITCH_BURST) {
        // The burst has a start phase of its own, which has to follow the carrier's.
        cfg_main_get_burst(channel)->set_start_phase(cfg_base(phase));
    }
    if (wave_type == CFG_WAVE_PULSE) {
        // Delay and phase describe the same shift of a pulse, so the delay is worked out again
        // from the phase just stored.
        pulse_delay_from_phase();
    }
    return accumulate(accumulate(0, rc), rc2);
}

int cfg_bswv_main_t::get_phase(unit_value_t* out)
{
    // The cleaned value is written back as well, so the getter changes the field and cannot be
    // const.
    phase = positive_zero(phase);
    *out = cfg_base(phase);
    return RESULT_OK;
}
