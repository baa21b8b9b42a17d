// Stand-in: the reference clock source; the clock is not switched and not checked.
#include "cfg/instrument/cfg_clock_source_main.h"

void cfg_if_poll_clock_source_state() {}

void cfg_clock_source_register_messages(message_receive_t&) {}
