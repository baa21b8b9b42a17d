// Stand-in: the UI task's messages until they are built. Only the id
// holder of the LAN page's refresh message is here, for the refresh
// timer's callback that posts it; nothing registers the message yet, so
// its id stays 0.
#pragma once

#include "core/message.h"

class ui_lib_eth_update_window_timer_to_ui_msg_t {
public:
    static message_id_holder_t& id()
    {
        static message_id_holder_t holder{0};
        return holder;
    }
};
