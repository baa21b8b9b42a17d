// Stand-in: the output voltage-overload protection; it watches nothing.
#include "cfg/instrument/cfg_voltage_overload.h"

void cfg_voltage_overload_init() {}

void cfg_voltage_overload_register_messages(message_receive_t&) {}
