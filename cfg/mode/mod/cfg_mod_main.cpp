/*
 * Passes a channel's modulation requests to the type object concerned, with state as the gate: the
 * setters of the current type answer RESULT_REFUSED unless it is 1. The centre is update: it
 * settles the type against the carrier, feeds the stored values back through the setters so that
 * they follow the new limits, then has set_type program the hardware. The inputs of the last
 * complete run are kept in applied, which lets update skip a repeat; set_state forgets them first.
 * init has to come before everything else, since it gives the objects their channel and defaults.
 */
#include "cfg/mode/mod/cfg_mod_main.h"

#include <algorithm>
#include <cctype>

#include <glog/logging.h>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/instrument/files/cfg_outside_file_instance.h"
#include "cfg/instrument/panel/cfg_led.h"
#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/mode/interlock/cfg_mode_interlock.h"
#include "cfg/root/cfg_access.h"
#include "core/err_lib_error.h"
#include "core/result.h"
#include "core/vek_os.h"
#include "drv/drv_if.h"

namespace {

drv_if_t& drv() { return drv_if_t::get_instance(); }

std::string lower(std::string s)
{
    // std::tolower is undefined for a negative value other than EOF, so each char goes in as
    // unsigned char; a byte above 127 in a file name would otherwise be negative where char is
    // signed.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

}  // namespace

void cfg_mod_main_t::init(int ch)
{
    set_channel(ch);
    am.init(ch, CFG_MOD_AM);
    fm.init(ch, CFG_MOD_FM);
    pm.init(ch, CFG_MOD_PM);
    fsk.init(ch, CFG_MOD_FSK);
    ask.init(ch, CFG_MOD_ASK);
    psk.init(ch, CFG_MOD_PSK);
    dsb_am.init(ch, CFG_MOD_DSB_AM);
    pwm.init(ch, CFG_MOD_PWM);
    // Assigned directly and not through set_state, so this step neither reaches the driver nor
    // opens the coupling's bracket.
    state = 0;
    cfg_mod_xml_t::set_defaults({{cfg_mod_xml_t::MOD_TYPE, &type}});
    // The type a pulse carrier or a choice of PWM hands back: AM until one
    // was current before.
    remembered_type = CFG_MOD_AM;
    xml.init(ch, "");
}

void cfg_mod_main_t::set_channel(int ch)
{
    channel = ch;
    // Relies on the ids running without a gap from CFG_MOD_AM to CFG_MOD_PWM and on
    // get_type_instance knowing each one: an id missing there would set AM's channel again and
    // leave its own object on the old channel.
    for (int t = CFG_MOD_AM; t <= CFG_MOD_PWM; ++t) {
        get_type_instance(t)->set_channel(ch);
    }
    xml.set_channel(ch);
}

// Writes the current type and the types' parameters only. state and remembered_type are not part
// of the file, so a load leaves both as they were.
void cfg_mod_main_t::save(const std::string& path)
{
    xml.save(path, {{cfg_mod_xml_t::MOD_TYPE, &type}});
    am.save(path);
    fm.save(path);
    pm.save(path);
    pwm.save(path);
    fsk.save(path);
    ask.save(path);
    psk.save(path);
    dsb_am.save(path);
}

void cfg_mod_main_t::load(const std::string& path)
{
    // The type is taken without asking is_type_allowed. With modulation on, the next update
    // settles it: AM loaded on a pulse carrier becomes PWM, with AM remembered.
    xml.load(path, {{cfg_mod_xml_t::MOD_TYPE, &type}});
    am.load(path);
    fm.load(path);
    pm.load(path);
    pwm.load(path);
    fsk.load(path);
    ask.load(path);
    psk.load(path);
    dsb_am.load(path);
}

// The pointer is to a member of this manager and is not null even for an unknown id, which is why
// the callers use it unchecked.
cfg_mod_t* cfg_mod_main_t::get_type_instance(int t)
{
    switch (t) {
    case CFG_MOD_AM: return &am;
    case CFG_MOD_FM: return &fm;
    case CFG_MOD_PM: return &pm;
    case CFG_MOD_ASK: return &ask;
    case CFG_MOD_FSK: return &fsk;
    case CFG_MOD_PSK: return &psk;
    case CFG_MOD_DSB_AM: return &dsb_am;
    case CFG_MOD_PWM: return &pwm;
    default:
        err_lib_invalid_parameter("get_type_instance");
        return &am;
    }
}

bool cfg_mod_main_t::uses_mod_wave(int t)
{
    return t == CFG_MOD_AM || t == CFG_MOD_FM || t == CFG_MOD_PM || t == CFG_MOD_DSB_AM || t == CFG_MOD_PWM;
}

// A noise carrier allows no type and a pulse carrier PWM alone. Other carriers allow all eight,
// PWM included, although the next update takes PWM back from them.
bool cfg_mod_main_t::is_type_allowed(int t) const
{
    int carrier = cfg_main_get_bswv(channel)->get_wave_type();
    if (carrier == CFG_WAVE_NOISE || (carrier == CFG_WAVE_PULSE && t != CFG_MOD_PWM)) {
        return false;
    }
    return t >= CFG_MOD_AM && t <= CFG_MOD_PWM;
}

// Setting the state it already has opens no bracket but still programs again, because the applied
// inputs are forgotten either way.
int cfg_mod_main_t::set_state(int s)
{
    const int old = state;
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    if (s != old) {
        coupling->change_begin();
    }
    if (s == 0) {
        drv().set_mod_type(channel, 0);
    }
    state = s;
    // Without this, switching on with unchanged values could match the inputs noted before and
    // leave the hardware unprogrammed.
    applied.forget();
    update();
    drv().take_effect();
    if (s != old) {
        coupling->change_end();
    }
    cfg_main_get_led()->update_mode_leds();
    return RESULT_OK;
}

void cfg_mod_main_t::update()
{
    if (state != 1) {
        drv_ch_dds_reset(channel);
        return;
    }
    cfg_bswv_main_t* carrier = cfg_main_get_bswv(channel);
    const int wave = carrier->get_wave_type();
    if (wave == CFG_WAVE_NOISE) {
        // This calls update again with state 0, which resets the DDS, and then comes back here.
        // The rest of this run goes on with state 0: set_wave_id, set_frq and set_type of the
        // manager refuse, and no inputs are noted.
        set_state(0);  // the run mode stays modulation
    } else if (wave == CFG_WAVE_PULSE && type != CFG_MOD_PWM) {
        // For example, FM on a carrier that turns to pulse is remembered and PWM takes over; when
        // the carrier is a sine again, the branch below makes FM current.
        remembered_type = type;
        type = CFG_MOD_PWM;
    } else if (wave != CFG_WAVE_PULSE && type == CFG_MOD_PWM) {
        type = remembered_type;
    }
    cfg_mod_t* current = get_type_instance(type);
    // Taken after the type is settled, since the inputs depend on it, and before the setters below
    // can clamp the stored values.
    const mode_applied_t::inputs_t inputs = update_inputs();
    if (state == 1 && applied.holds(inputs)) {
        return;
    }
    switch (type) {
    case CFG_MOD_AM:
    case CFG_MOD_PM:
    case CFG_MOD_DSB_AM:
        set_wave_id(current->get_wave_id());
        break;
    case CFG_MOD_FM:
        set_wave_id(current->get_wave_id());
        fm.set_deviation(fm.get_deviation());  // clamped to the new carrier
        break;
    case CFG_MOD_ASK:
        ask.set_key_frq(ask.get_key_frq());
        break;
    default:
        break;
    }
    // A copy, because set_frq clamps through the pointer; the type object stores the result
    // itself.
    unit_value_t f = current->get_frq();
    set_frq(&f);
    set_type(type);
    cfg_main_get_mode_interlock()->on_mod_source(channel, current->get_source());
    if (type != CFG_MOD_ASK && type != CFG_MOD_PWM) {
        carrier->output_with_led();
    }
    if (state == 1) {
        applied.note(inputs);
    }
}

mode_applied_t::inputs_t cfg_mod_main_t::update_inputs()
{
    cfg_bswv_main_t* carrier = cfg_main_get_bswv(channel);
    unit_value_t carrier_frq{};
    carrier->get_frq(&carrier_frq);
    cfg_mod_t* current = get_type_instance(type);
    // One slot serves two meanings: the key frequency for ASK, the deviation for types with a
    // modulating wave, and 0 for FSK and PSK. An ASK key frequency of 100 and an AM depth of 100
    // still differ as inputs, because the type is among them.
    const double second = type == CFG_MOD_ASK ? ask.get_key_frq().value
                          : uses_mod_wave(type) ? current->get_deviation().value
                                                : 0.0;
    return {static_cast<double>(carrier->get_wave_type()),
            carrier_frq.value,
            carrier->get_max_frq(),
            static_cast<double>(carrier->is_output_active()),
            static_cast<double>(type),
            current->get_frq().value,
            second};
}

int cfg_mod_main_t::set_type(int t)
{
    if (state != 1 || !is_type_allowed(t)) {
        return RESULT_REFUSED;
    }
    // PWM chosen on a carrier that is not a pulse: the next update gives
    // the type before it back.
    if (t == CFG_MOD_PWM && type != CFG_MOD_PWM && cfg_main_get_bswv(channel)->get_wave_type() != CFG_WAVE_PULSE) {
        // The test that PWM is not yet current matters: choosing PWM twice would otherwise
        // remember PWM itself, and update would have no other type to give back.
        remembered_type = type;
    }
    type = t;
    cfg_mod_t* object = get_type_instance(t);
    cfg_main_get_mode_interlock()->on_mod_source(channel, object->get_source());
    object->output(t, true);
    return RESULT_OK;
}

int cfg_mod_main_t::set_source(int s)
{
    if (state != 1) {
        return RESULT_REFUSED;
    }
    cfg_mod_t* current = get_type_instance(type);
    const int old = current->get_source();
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    if (s != old) {
        coupling->change_begin();
    }
    // The interlock hears of the new source before the type object takes it.
    cfg_main_get_mode_interlock()->on_mod_source(channel, s);
    current->set_source(s);
    if (s != old) {
        coupling->change_end();
    }
    return RESULT_OK;
}

int cfg_mod_main_t::set_wave_id(int id)
{
    if (state != 1 || !uses_mod_wave(type)) {
        return RESULT_REFUSED;
    }
    return get_type_instance(type)->set_wave_id(id);
}

int cfg_mod_main_t::set_arb_wave(const std::string& path)
{
    if (state != 1 || !uses_mod_wave(type)) {
        return RESULT_REFUSED;
    }
    // Lower case serves the extension tests only; the path itself is passed on unchanged, since
    // file names can be case-sensitive.
    const std::string route = lower(path);
    cfg_mod_t* current = get_type_instance(type);
    if (contains(route, ".bin")) {
        return current->select_wave_file(path);
    }
    if (!contains(route, ".csv") && !contains(route, ".dat")) {
        return RESULT_FAIL;
    }
    char exe_dir[200];
    if (gos_get_exe_dir(exe_dir, sizeof exe_dir) != 1) {
        LOG(WARNING) << "no application directory: " << path << " is not converted";
        return RESULT_FAIL;
    }
    std::string dest = exe_dir;
    // Both "/app" and "/app/" end up as "/app/usr/usr/".
    if (dest.empty() || dest.back() != '/') {
        dest += '/';
    }
    dest += "usr/usr/";
    std::string bin_path;
    // Success is read from bin_path: if the converter leaves it empty, no file was made and the
    // current wave stays.
    cfg_main_get_outside_file()->convert_file(path, dest, bin_path);
    return bin_path.empty() ? RESULT_FAIL : current->select_wave_file(bin_path);
}

// The driver turns the index into a file name, which then passes the same extension tests as a
// user's file.
int cfg_mod_main_t::set_build_in_arb_wave(int index)
{
    if (state != 1 || !uses_mod_wave(type)) {
        return RESULT_REFUSED;
    }
    return set_arb_wave(drv().get_build_in_wave_name(index));
}

int cfg_mod_main_t::set_frq(unit_value_t* value)
{
    if (state != 1) {
        return RESULT_REFUSED;
    }
    return get_type_instance(type)->set_frq(value);
}

int cfg_mod_main_t::set_deviation(unit_value_t value)
{
    if (state != 1) {
        return RESULT_REFUSED;
    }
    cfg_mod_t* current = get_type_instance(type);
    // The setter's answer is kept across the update, which runs even when the value was refused.
    int rc = current->set_deviation(value);
    current->update(type, false);
    return rc;
}

int cfg_mod_main_t::get_mod_wave_data(std::vector<int16_t>* out)
{
    if (!uses_mod_wave(type)) {
        return RESULT_REFUSED;
    }
    return get_type_instance(type)->get_mod_wave_data(out);
}

// Needs modulation on, but not FSK as the current type: with AM current the FSK object still takes
// the value. The ASK, PSK and PWM duty setters below work the same way.
int cfg_mod_main_t::set_fsk_key_frq(unit_value_t* value)
{
    return state != 1 ? RESULT_REFUSED : fsk.set_key_frq(value);
}

int cfg_mod_main_t::set_fsk_jump_frq(unit_value_t* value)
{
    return state != 1 ? RESULT_REFUSED : fsk.set_jump_frq(value);
}

int cfg_mod_main_t::get_fsk_jump_frq(unit_value_t* out)
{
    *out = fsk.get_jump_frq();
    return RESULT_OK;
}

int cfg_mod_main_t::set_ask_key_frq(unit_value_t value)
{
    return state != 1 ? RESULT_REFUSED : ask.set_key_frq(value);
}

int cfg_mod_main_t::set_psk_key_frq(unit_value_t value)
{
    return state != 1 ? RESULT_REFUSED : psk.set_key_frq(value);
}

int cfg_mod_main_t::get_psk_key_frq(unit_value_t* out) const
{
    *out = psk.get_key_frq();
    return RESULT_OK;
}

int cfg_mod_main_t::set_psk_phase(unit_value_t value)
{
    psk.set_phase(value);
    return RESULT_OK;
}

int cfg_mod_main_t::get_psk_phase(unit_value_t* out) const
{
    *out = psk.get_phase();
    return RESULT_OK;
}

int cfg_mod_main_t::set_psk_polarity(int polarity)
{
    psk.set_polarity(polarity);
    return RESULT_OK;
}

int cfg_mod_main_t::set_pwm_deviation_duty(double percent)
{
    return state != 1 ? RESULT_REFUSED : pwm.set_deviation_duty(percent);
}

int cfg_mod_main_t::get_pwm_deviation_duty(unit_value_t* out)
{
    *out = pwm.get_deviation_duty();
    return RESULT_OK;
}

// Unlike the duty setter, this one does not look at state, so a width is also taken while
// modulation is off.
int cfg_mod_main_t::set_pwm_deviation_width(unit_value_t width) { return pwm.set_deviation(width); }

int cfg_mod_main_t::get_pwm_deviation_width(unit_value_t* out)
{
    *out = pwm.get_deviation();
    return RESULT_OK;
}
