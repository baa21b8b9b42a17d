// Stand-in: the calibration messages; none is registered.
#pragma once

#include "core/message.h"

class cali_if_t {
public:
    static cali_if_t& get_instance();
    void register_progress_messages(message_receive_t* receiver);
    void register_messages(message_receive_t* receiver);
};
