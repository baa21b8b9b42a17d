// Stand-in: the board test; no self-test callback is handed to the device layer.
#include "cfg/instrument/cfg_board_test.h"

void cfg_board_test_init() {}

void cfg_board_test_register_messages(message_receive_t&) {}
