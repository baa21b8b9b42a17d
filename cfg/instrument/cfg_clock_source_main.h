// Stand-in: the reference clock source; the clock is not switched and not checked.
#pragma once

#include <string>

#include "core/message.h"

class cfg_clock_source_main_t {
public:
    void init() {}
    void save(const std::string&) {}
    void load(const std::string&) {}
    void apply() {}
};

// The Config assistant's check of the external reference clock: nothing is checked.
void cfg_if_poll_clock_source_state();

// Registers nothing with the Config task's receiver.
void cfg_clock_source_register_messages(message_receive_t& receiver);
