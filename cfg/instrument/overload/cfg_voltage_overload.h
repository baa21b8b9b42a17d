// The output voltage-overload protection. A task of its own (module 6)
// blocks on the overload input; when the FPGA's detection trips, the Config
// task switches the affected output off (both when the FPGA names no
// channel) and raises the UI notice of kind 0. The protection switch
// arms or masks the detection; it is kept outside the settings file, as
// Device/Voltage_overload_flag of "usr/config/VEK_usr_system_info.xml".
#pragma once

#include "core/message.h"

// The root's voltage-overload member; it holds no data.
class cfg_voltage_overload_t {};

// Thread function of module 6: the watch loop, which never returns.
void* voltage_overload_task_entry(void* arg);
void voltage_overload_task_main();
// One pass of the loop: waits for the overload input; an edge is handed
// to the Config task, any other answer pauses 100 ms (the input may not be
// open yet). 1 when an edge was handed on, else 0.
int voltage_overload_watch_once();
// The function the loop pauses with, given the pause in ms (a sleep when
// none is set); for tests.
using cfg_voltage_overload_pause_t = void (*)(unsigned ms);
void cfg_voltage_overload_set_pause(cfg_voltage_overload_pause_t pause);

// At the root's initialisation: the detection windows for both channels'
// power-on amplitudes, then the stored protection switch.
void cfg_voltage_overload_init();
// The overload handling of the Config task: the tripped output (or both)
// off, then the notice.
void cfg_voltage_overload_handle();

// The protection switch: set stores it in the driver and in the flag file.
void cfg_voltage_overload_set_switch_flag(int flag);
int cfg_voltage_overload_get_switch_flag();
// The flag file: a save writes "1" for any non-zero flag and "0" for 0; a
// load answers 0 only for the text "0" (1 when the file is not open, for
// a new or empty element, or a text that cannot be had). Missing elements
// are created.
void cfg_voltage_overload_save_flag(int flag);
int cfg_voltage_overload_load_flag();

// Registers the three overload message classes with the Config task's
// receiver.
void cfg_voltage_overload_register_messages(message_receive_t& receiver);
