// Stand-in: the frequency counter; it measures nothing and keeps no settings.
#pragma once

#include <string>

#include "core/message.h"

class cfg_frq_counter_main_t {
public:
    void init() {}
    void save(const std::string&) {}
    void load(const std::string&) {}
    void apply() {}
};

// One counter measurement step of the Config assistant: nothing is measured.
void cfg_if_poll_frq_counter();

// Each registers nothing with the Config task's receiver.
void cfg_frq_counter_register_messages(message_receive_t& receiver);
void cfg_freq_counter_update_register_messages(message_receive_t& receiver);
