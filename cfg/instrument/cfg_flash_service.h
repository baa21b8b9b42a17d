// Stand-in: the raw flash service messages; the flash is not reached through the Config task.
#pragma once

#include "core/message.h"

// Registers nothing with the Config task's receiver.
void cfg_flash_service_register_messages(message_receive_t& receiver);
