// The modulation of one channel: its eight type objects, whether
// modulation is on and which type is current. Every operation goes to the
// current type or to the type it names. It keeps modulation consistent with
// the carrier (a noise carrier ends it, a pulse carrier forces PWM and gives
// the previous type back after), opens the coupling's DDS-reset bracket
// around changes of state and source, tells the mode interlock about the
// external input, and turns user files into modulating waves. Only the
// Config task uses it.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "cfg/mode/mod/cfg_mod.h"
#include "cfg/mode/mod/cfg_mod_xml.h"
#include "cfg/mode/mode_applied.h"
#include "core/message.h"
#include "core/unit_value.h"

class cfg_mod_main_t {
public:
    cfg_mod_main_t() = default;
    // Assignment copies everything but the key objects; the copier gives
    // the channel back with set_channel.

    // Channel, every type initialised, off, AM current (and remembered).
    void init(int ch);
    // The channel of the manager and its types; no key is rebuilt.
    void set_channel(int ch);
    // The type key, then each type's keys. A load stores each value in its
    // domain and reaches no hardware.
    void save(const std::string& path);
    void load(const std::string& path);

    // 1 on, anything else off; answers 1.
    int set_state(int state);
    int get_state() const { return state; }
    // Re-validates modulation against the carrier and programs it again.
    void update();
    int get_type() const { return type; }
    int get_remembered_type() const { return remembered_type; }
    static bool uses_mod_wave(int type);
    bool is_type_allowed(int type) const;

    // On the current type; -12 (nothing changed) while modulation is off,
    // and for the wave operations on ASK, FSK and PSK.
    int set_type(int type);
    int set_source(int source);
    int get_source() { return get_type_instance(type)->get_source(); }
    int set_wave_id(int id);
    int get_wave_id() { return get_type_instance(type)->get_wave_id(); }
    // A ".bin" file (any case) is chosen, a ".csv" or ".dat" file converted
    // into the user-wave folder first: 1, or 0 when no file was taken.
    int set_arb_wave(const std::string& path);
    std::string get_arb_wave() { return get_type_instance(type)->get_arb_wave_name(); }
    int set_build_in_arb_wave(int index);
    int get_build_in_arb_wave() { return get_type_instance(type)->get_build_in_arb_wave(); }
    int set_frq(unit_value_t* value);
    unit_value_t get_frq() { return get_type_instance(type)->get_frq(); }
    int set_deviation(unit_value_t value);
    unit_value_t get_deviation() { return get_type_instance(type)->get_deviation(); }
    // The current modulating wave's samples (whether modulation is on or not).
    int get_mod_wave_data(std::vector<int16_t>* out);

    // On a named type, whatever the current one; the phase, polarity and
    // width setters are never refused.
    int set_fsk_key_frq(unit_value_t* value);
    unit_value_t get_fsk_key_frq() const { return fsk.get_key_frq(); }
    int set_fsk_jump_frq(unit_value_t* value);
    int get_fsk_jump_frq(unit_value_t* out);
    int set_ask_key_frq(unit_value_t value);
    unit_value_t get_ask_key_frq() const { return ask.get_key_frq(); }
    int set_psk_key_frq(unit_value_t value);
    int get_psk_key_frq(unit_value_t* out) const;
    int set_psk_phase(unit_value_t value);
    int get_psk_phase(unit_value_t* out) const;
    int set_psk_polarity(int polarity);
    int get_psk_polarity() const { return psk.get_polarity(); }
    int set_pwm_deviation_duty(double percent);
    int get_pwm_deviation_duty(unit_value_t* out);
    int set_pwm_deviation_width(unit_value_t width);
    int get_pwm_deviation_width(unit_value_t* out);

    // The object of a type 1 to 8; another value is reported and gives AM.
    cfg_mod_t* get_type_instance(int type);

private:
    // What the update applies the modulation from: the carrier's values and
    // the current type's values it clamps to them.
    mode_applied_t::inputs_t update_inputs();

    int channel = 0;
    cfg_mod_am_t am;
    cfg_mod_fm_t fm;
    cfg_mod_pm_t pm;
    cfg_mod_fsk_t fsk;
    cfg_mod_ask_t ask;
    cfg_mod_psk_t psk;
    cfg_mod_dsb_am_t dsb_am;
    cfg_mod_pwm_t pwm;
    int state = 0;
    int type = CFG_MOD_AM;
    int remembered_type = CFG_MOD_AM;
    cfg_mod_xml_t xml;
    mode_applied_t applied;
};

// Registers the modulation's messages with the Config task's receiver, in
// their fixed order (cfg/mode/mod/cfg_mod_msg.cpp).
void cfg_mod_register_messages(message_receive_t& receiver);
