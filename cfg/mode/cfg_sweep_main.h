// Stand-in: the sweep model of a channel; the sweep is off and follows nothing.
#pragma once

#include <string>

#include "core/message.h"

class cfg_sweep_main_t {
public:
    void init(int ch) { channel = ch; }
    void set_channel(int ch) { channel = ch; }
    void save(const std::string&) {}
    void load(const std::string&) {}
    int update() { return 1; }
    int get_state() const { return state; }
    int set_state(int on) { state = on; return 1; }
    // Plain stores: the interlock hooks are not called.
    int get_source() const { return source; }
    int set_source(int s) { source = s; return 1; }
    int get_trig_out() const { return trig_out; }
    int set_trig_out(int on) { trig_out = on; return 1; }

private:
    int channel = 0;
    int state = 0;
    int source = 0;
    int trig_out = 0;
};

// Registers nothing with the Config task's receiver.
void cfg_sweep_register_messages(message_receive_t& receiver);
