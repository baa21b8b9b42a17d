// Stand-in: the side-car setter messages of user wave files; the side-cars are not set through the Config task.
#pragma once

#include "core/message.h"

// Registers nothing with the Config task's receiver.
void cfg_bin_info_register_messages(message_receive_t& receiver);
