// Stand-in: the time-base calibration of the root; the trim code is not read.
#include "cfg/instrument/cfg_time_base_cali_main.h"

void cfg_time_base_cali_register_messages(message_receive_t&) {}
