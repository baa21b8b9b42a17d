// Stand-in: the screen saver; no timer runs and no key is kept.
#pragma once

#include <string>

#include "core/message.h"

class cfg_scrnsvr_t {
public:
    void init() {}
    void save(const std::string&) {}
    void load(const std::string&) {}
};

// Registers nothing with the Config task's receiver.
void cfg_scrnsvr_register_messages(message_receive_t& receiver);
