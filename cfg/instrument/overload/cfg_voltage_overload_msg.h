// Client functions of the voltage-overload protection. Each sends the
// address of a caller's int synchronously to the Config task under its own
// message class (no set or get dispatch: no overload suspension and no
// change mark).
#pragma once

// Hands an overload to the Config task, which switches the output off; 1.
int cfg_if_voltage_overload();
// The protection switch (1 on, 0 off): the set answers 1; the get answers
// the switch, 0 when nothing could be sent.
int cfg_if_set_voltage_overload_switch_flag(int flag);
int cfg_if_get_voltage_overload_switch_flag();
