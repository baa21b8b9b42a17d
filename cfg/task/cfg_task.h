// The "Config" task (module 4): the only thread that reads or changes the
// configuration. It registers its message groups, brings the hardware up,
// publishes the versions, initialises the configuration root with the
// power-on settings, registers the configuration's SCPI commands and then
// serves requests one at a time.
#pragma once

#include "core/message.h"

// Thread entry of module 4; never returns.
void* config_task_main(void* arg);

// The configuration message groups, in their fixed order.
void cfg_register_all_messages(message_receive_t& receiver);

// One more registrar, run after the configuration groups; tests register
// their own message classes with it. None unless set before the task starts.
void cfg_task_set_extra_registrar(void (*registrar)(message_receive_t& receiver));
// The calibration's registrar, run where the Config task registers its
// own calibration messages (after the configuration's groups).
void cfg_task_set_cali_registrar(void (*registrar)(message_receive_t& receiver));
