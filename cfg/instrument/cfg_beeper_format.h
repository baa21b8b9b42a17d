// Stand-in: the beeper and number format; no key is kept and the buzzer is left as it is.
#pragma once

#include <string>

#include "core/message.h"

class cfg_beeper_format_t {
public:
    void save(const std::string&) {}
    void load(const std::string&) {}
    void apply() {}
};

// Registers nothing with the Config task's receiver.
void cfg_beeper_format_register_messages(message_receive_t& receiver);
