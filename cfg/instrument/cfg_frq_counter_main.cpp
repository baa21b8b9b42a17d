// Stand-in: the frequency counter; it measures nothing and keeps no settings.
#include "cfg/instrument/cfg_frq_counter_main.h"

void cfg_if_poll_frq_counter() {}

void cfg_frq_counter_register_messages(message_receive_t&) {}
void cfg_freq_counter_update_register_messages(message_receive_t&) {}
