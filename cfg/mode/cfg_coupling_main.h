// Stand-in: the coupling and tracking of the channels; the switches are kept (all off at start) but nothing is coupled.
#pragma once

#include <string>

#include "core/message.h"
#include "core/unit_value.h"

class cfg_bswv_main_t;
class cfg_wv_main_t;

class cfg_coupling_main_t {
public:
    int set_switch(int type, int on);
    int get_switch(int type) const { return (type >= 0 && type < 3) ? switches[type] : 0; }
    int set_track(int on);
    int get_track() const { return track; }
    int any_switch_on() const { return (switches[0] || switches[1] || switches[2]) ? 1 : 0; }
    int is_track_master(int) const { return 0; }
    int get_basic_ch() const { return 0; }
    // The channel objects of the other channel, for the tracking replay.
    cfg_bswv_main_t* get_other_bswv(int ch);
    cfg_wv_main_t* get_other_wv_main(int ch);
    int couple_phase_if_master(int, unit_value_t*) { return 0; }
    int take_effect();
    // No coupling applies to a change: 0, the value untouched.
    int couple_frq(int, unit_value_t*) { return 0; }
    int couple_amp(int, unit_value_t*) { return 0; }
    int couple_phase(int, unit_value_t*) { return 0; }
    void change_begin() {}
    void change_end() {}
    void save(const std::string&) {}
    void load(const std::string&) {}
    void apply() {}

private:
    int switches[3] = {0, 0, 0};
    int track = 0;
};

// Registers nothing with the Config task's receiver.
void cfg_coupling_register_messages(message_receive_t& receiver);
