// Stand-in: the sweep model of a channel; the sweep is off and follows nothing.
#include "cfg/mode/cfg_sweep_main.h"

void cfg_sweep_register_messages(message_receive_t&) {}
