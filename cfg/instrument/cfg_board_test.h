// Stand-in: the board test; no self-test callback is handed to the device layer.
#pragma once

#include "core/message.h"

class cfg_board_test_t {};

// Start-up step of the root's init: nothing is handed over.
void cfg_board_test_init();

// Registers nothing with the Config task's receiver.
void cfg_board_test_register_messages(message_receive_t& receiver);
