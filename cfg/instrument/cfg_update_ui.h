// Stand-in: the progress hook and the upgrade scripts; no hook is stored and no script is run.
#pragma once

#include "core/message.h"

// The runners report 0: nothing was run.
int cfg_run_upgrade_script();
int cfg_run_upgrade_cfg_script();
// No hook is stored: nothing is called and the answer is null.
void* cfg_call_update_ui(float fraction, int state);

// Registers nothing with the Config task's receiver.
void cfg_update_ui_register_messages(message_receive_t& receiver);
