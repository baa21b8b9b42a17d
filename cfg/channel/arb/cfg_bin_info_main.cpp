// Stand-in: the side-car setter messages of user wave files; the side-cars are not set through the Config task.
#include "cfg/channel/arb/cfg_bin_info_main.h"

void cfg_bin_info_register_messages(message_receive_t&) {}
