// Stand-in: the burst model of a channel; the burst is off and follows nothing.
#pragma once

#include <string>

#include "core/message.h"
#include "core/unit_value.h"

class cfg_burst_main_t {
public:
    void init(int ch) { channel = ch; }
    void set_channel(int ch) { channel = ch; }
    void save(const std::string&) {}
    void load(const std::string&) {}
    int update() { return 1; }
    // The burst is never on: refused, as for a burst that is off.
    int set_start_phase(unit_value_t) { return -12; }
    int get_state() const { return state; }
    int set_state(int on) { state = on; return 1; }
    // Plain stores: the interlock hooks are not called. Trigger output 2 is off.
    int get_source() const { return source; }
    int set_source(int s) { source = s; return 1; }
    int get_trig_out() const { return trig_out; }
    int set_trig_out(int t) { trig_out = t; return 1; }

private:
    int channel = 0;
    int state = 0;
    int source = 0;
    int trig_out = 2;
};

// Registers nothing with the Config task's receiver.
void cfg_burst_register_messages(message_receive_t& receiver);
