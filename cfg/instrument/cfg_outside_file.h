// Stand-in: the CSV and DAT conversion into arbitrary waves; nothing is converted.
#pragma once

#include "core/message.h"

// Registers nothing with the Config task's receiver.
void cfg_outside_register_messages(message_receive_t& receiver);
