// Stand-in: the sync output; it is off and follows no channel.
#include "cfg/mode/cfg_sync_main.h"

void cfg_sync_register_messages(message_receive_t&) {}
