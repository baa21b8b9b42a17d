// Stand-in: the touch adjustment of the root; it holds nothing.
#pragma once

#include "core/message.h"

class cfg_touch_adjust_t {};

// Registers nothing with the Config task's receiver.
void cfg_touch_adjust_register_messages(message_receive_t& receiver);
