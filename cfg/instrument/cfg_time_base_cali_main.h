// Stand-in: the time-base calibration of the root; the trim code is not read.
#pragma once

#include "core/message.h"

class cfg_time_base_cali_main_t {
public:
    void init() {}
};

// Registers nothing with the Config task's receiver.
void cfg_time_base_cali_register_messages(message_receive_t& receiver);
