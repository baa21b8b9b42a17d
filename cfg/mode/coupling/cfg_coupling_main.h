// The coupling and tracking of the two channels, and the channels' phase
// mode. Frequency, amplitude and phase of the other channel follow the base
// channel, each quantity on its own, by a ratio or by a deviation; tracking
// makes the other channel a copy of the base channel that the set handlers
// keep up to date. The DDS-reset bracket and commit decide whether a change
// restarts the channels' phase accumulators. Device-wide; used only in the
// Config task.
#pragma once

#include <array>
#include <string>

#include "cfg/root/cfg_settings_keys.h"
#include "cfg/types/cfg_coupling_types.h"
#include "core/message.h"
#include "core/unit_value.h"

class cfg_bswv_main_t;
class cfg_wv_main_t;
class cfg_mod_main_t;
class cfg_sweep_main_t;
class cfg_burst_main_t;

class cfg_coupling_main_t {
public:
    cfg_coupling_main_t();

    // Settings. The setters answer 1, a clamp code (-10 above, -11 below the
    // range, the bound stored), -12 refused while tracking, -13 for a switch
    // or mode other than 0 or 1; a type outside 0 to 2 stores nothing
    // (switch and mode answer 1, ratio and deviation 0) and reads as 0.
    int set_switch(int type, int on);
    int get_switch(int type) const;
    int set_mode(int type, int mode);
    int get_mode(int type) const;
    int set_ratio(int type, double ratio);
    double get_ratio(int type) const;
    int set_dev(int type, double dev);
    double get_dev(int type) const;
    // Tracking on copies the base channel onto the other channel and makes
    // it current; a copy that fails leaves tracking off and answers its code.
    int set_track(int on);
    int get_track() const { return track; }
    // Stored only where the series lets the base channel be chosen.
    void set_basic_ch(int ch);
    int get_basic_ch() const { return basic_ch; }
    int set_channel_mode(int mode);
    int get_channel_mode() const { return channel_mode; }
    int set_track_or_special_coupling(int on);
    int get_track_or_special_coupling();

    // The settings keys; a load keeps each value in force whose key is
    // missing or holds a value outside its domain. Apply re-derives the
    // hardware bits.
    void save(const std::string& path);
    void load(const std::string& path);
    void apply();

    // Hooks of the set handlers and the channel models.
    int is_track_master(int ch) const { return (track == 1 && ch == basic_ch) ? 1 : 0; }
    static int other_ch(int ch) { return ch == 0 ? 1 : (ch == 1 ? 0 : ch); }
    cfg_wv_main_t* get_other_wv_main(int ch);
    cfg_bswv_main_t* get_other_bswv(int ch);
    cfg_mod_main_t* get_other_mod(int ch);
    cfg_sweep_main_t* get_other_sweep(int ch);
    cfg_burst_main_t* get_other_burst(int ch);
    int any_switch_on() const;
    // A change of the current channel's value (base unit, clamped in place)
    // sets the partner channel: 1, -10, -11, or 0 when no coupling applies.
    int couple_frq(int ch, unit_value_t* value);
    int couple_amp(int ch, unit_value_t* value);
    int couple_phase(int ch, unit_value_t* value);
    // The phase coupling for the tracking master; -12 for another channel.
    int couple_phase_if_master(int ch, unit_value_t* value);

    // The DDS-reset bracket around a change, the commit of a change that
    // moves frequency or phase, and the hardware bits from the state.
    void change_begin();
    void change_end();
    int take_effect();
    void resync();

    // Frequency coupling on with equal frequencies.
    bool is_special_coupling() const;
    // Tracking or special coupling.
    bool is_synchronous() const { return track == 1 || is_special_coupling(); }
    // Phase-locked, neither tracking nor special coupling.
    bool is_locked() const { return channel_mode == CFG_CHANNEL_MODE_PHASE_LOCKED && !is_synchronous(); }

private:
    static bool valid_type(int type) { return type >= 0 && type <= 2; }
    // Clamps the value set on ch into the coupled range and sets the partner.
    int couple_value(int type, int ch, double* value);
    int couple_phase_value(int ch, double* value);
    // Moves the other channel to the base channel's value through the coupling.
    void recouple(int type);
    void after_change(int type);
    // The fields of the settings keys, in the order of their rows.
    std::array<cfg_key_field_t, 15> key_fields();

    int basic_ch = 0;
    int switches[3] = {0, 0, 0};
    int track = 0;
    int modes[3] = {CFG_COUPLING_MODE_DEVIATION, CFG_COUPLING_MODE_DEVIATION, CFG_COUPLING_MODE_DEVIATION};
    double ratios[3] = {1.0, 1.0, 1.0};
    double devs[3] = {0.0, 0.0, 0.0};
    int channel_mode = CFG_CHANNEL_MODE_PHASE_LOCKED;
};

// Registers the coupling's nine message classes with the Config task's
// receiver, in their fixed order.
void cfg_coupling_register_messages(message_receive_t& receiver);
