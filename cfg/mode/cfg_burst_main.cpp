// Stand-in: the burst model of a channel; the burst is off and follows nothing.
#include "cfg/mode/cfg_burst_main.h"

void cfg_burst_register_messages(message_receive_t&) {}
