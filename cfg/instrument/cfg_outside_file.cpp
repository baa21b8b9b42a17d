// Stand-in: the CSV and DAT conversion into arbitrary waves; nothing is converted.
#include "cfg/instrument/cfg_outside_file.h"

void cfg_outside_register_messages(message_receive_t&) {}
