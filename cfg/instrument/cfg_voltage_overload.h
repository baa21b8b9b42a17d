// Stand-in: the output voltage-overload protection; it watches nothing.
#pragma once

#include "core/message.h"

class cfg_voltage_overload_t {};

// Start-up step of the root's init: nothing to start.
void cfg_voltage_overload_init();

// Registers nothing with the Config task's receiver.
void cfg_voltage_overload_register_messages(message_receive_t& receiver);
