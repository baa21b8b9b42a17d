// One channel's complete wave setting: the basic-wave model extended by the
// channel's modulation, sweep, burst and wave-combine models, the output
// switch, the run mode, the output polarity and the nesting count that
// keeps the channel's output gate closed while a group of changes reaches
// the hardware. Only the Config task touches it.
#pragma once

#include <string>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/mode/burst/cfg_burst_main.h"
#include "cfg/mode/mod/cfg_mod_main.h"
#include "cfg/mode/sweep/cfg_sweep_main.h"
#include "cfg/mode/combine/cfg_wave_combine_main.h"
#include "cfg/root/cfg_settings_keys.h"
#include "drv/drv_if.h"

// The channel object's keys below the channel prefix: "wv_main:switch:"
// (the run mode) and "wv_main:poarity:" (the polarity), integer form, as
// rows of the settings-key loader. Assignment copies the channel and the
// prefix.
class cfg_wv_main_xml_t {
public:
    enum key_t { SWITCH, POLARITY, KEY_COUNT };

    void init(int ch) { set_ch(ch); }
    void set_ch(int ch);
    // One key with the model's field.
    void save(const std::string& path, key_t k, const cfg_key_field_t& field) const;
    void load(const std::string& path, key_t k, const cfg_key_field_t& field) const;
    static void set_default(key_t k, const cfg_key_field_t& field);

private:
    int channel = 0;
    std::string prefix;
};

class cfg_wv_main_t : public cfg_bswv_main_t {
public:
    cfg_wv_main_t() : mute_count(0) {}

    // Start-up: channel, run mode none, polarity normal, every part at its
    // defaults, keys built. Nothing is output; the output switch is not set.
    void init(int ch);
    // Stores the channel in the object and all its parts and rebuilds keys.
    void set_ch(int ch);
    // Writes / reads the channel's keys. A load stores what it read after a
    // domain check (a value outside the domain keeps the value in force and
    // has the current settings file repaired after the load); it switches
    // and outputs nothing.
    void save(const std::string& path);
    void load(const std::string& path);
    // Pushes the stored run mode, polarity and output state to the hardware.
    void apply();

    void set_ch_switch(int on);
    int get_ch_switch() const { return output_switch; }
    // 1 done; -12 the current basic wave cannot carry the mode (the mode
    // stays stored, all three modes off); -13 a mode outside 0..3 (nothing
    // changes).
    int set_wave_switch(int mode);
    int get_wave_switch() const { return run_mode; }
    void set_polarity(int polarity);  // 1 normal, 0 inverted
    int get_polarity() const { return polarity; }
    // 1 done; 0 refused (a square while combining on a model that cannot
    // combine squares, or a type outside -1..30).
    int set_current_basic_wave(int type);
    int get_current_basic_wave() const { return get_wave_type(); }
    int is_output_active() const;

    void mute_enter();
    void mute_leave();
    int get_mute_count() const { return mute_count; }

    cfg_bswv_main_t* get_bswv() { return this; }
    cfg_mod_main_t* get_mod() { return &mod; }
    cfg_sweep_main_t* get_sweep() { return &sweep; }
    cfg_burst_main_t* get_burst() { return &burst; }
    cfg_wave_combine_main_t* get_wave_combine() { return &wave_combine; }

    // Which run modes a wave type can carry, with this channel's harmonic
    // switch: 1 or 0.
    int mod_allowed(int type) const;
    int sweep_allowed(int type) const;
    int burst_allowed(int type) const;

private:
    int switch_mode(int mode);
    int enter_mode_none();
    int enter_mod();
    int enter_sweep();
    int enter_burst();
    void reset_polarity() { cfg_wv_main_xml_t::set_default(cfg_wv_main_xml_t::POLARITY, &polarity); }

    cfg_mod_main_t mod;
    cfg_sweep_main_t sweep;
    cfg_burst_main_t burst;
    cfg_wave_combine_main_t wave_combine;
    int output_switch = 0;
    int run_mode = CFG_WAVE_SWITCH_NONE;
    int polarity = 1;
    cfg_wv_main_xml_t xml;
    int channel = 0;
    int mute_count;
};
