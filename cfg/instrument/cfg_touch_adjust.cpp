// Stand-in: the touch adjustment of the root; it holds nothing.
#include "cfg/instrument/cfg_touch_adjust.h"

void cfg_touch_adjust_register_messages(message_receive_t&) {}
