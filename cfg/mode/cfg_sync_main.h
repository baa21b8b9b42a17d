// Stand-in: the sync output; it is off and follows no channel.
#pragma once

#include <string>

#include "core/message.h"

class cfg_sync_main_t {
public:
    void init() {}
    void recheck() {}
    void refresh() {}
    void on_wave_change(int, int) {}
    // Plain stores: the interlock hook is not called.
    int get_state() const { return state; }
    int set_state(int on) { state = on; return 1; }
    int get_channel() const { return channel; }
    void set_channel(int ch) { channel = ch; }
    void save(const std::string&) {}
    void load(const std::string&) {}
    void apply() {}

private:
    int state = 0;
    int channel = 0;
};

// Registers nothing with the Config task's receiver.
void cfg_sync_register_messages(message_receive_t& receiver);
