// The progress hook through which long operations report to the screen, and
// the two upgrade runners that end a firmware or a configuration upgrade.
#pragma once

#include <stdint.h>

#include "core/message.h"

// The hook: a fraction (0.0 to 1.0) and a state: 0 and 1 progress (1.0 ends
// the display), 1000 settings reloaded, -1 a failed step.
using cfg_update_ui_fn = void (*)(float fraction, int state);

// The folder an upgrade package is unpacked into, and its two scripts.
extern const char* const CFG_UPGRADE_DIR;         // "/usr/bin/valdora/usr/usr/upgrade"
extern const char* const CFG_UPGRADE_SCRIPT;      // ".../update.sh"
extern const char* const CFG_UPGRADE_CFG_SCRIPT;  // ".../update_cfg.sh"

// The hook is the progress member of the front panel's hook table
// (platform/ui_hooks.h), which main.cpp installs; these registrations
// replace that member.
// Hands the hook to the Config task and waits until it is stored: 1, or 0
// when the message has no id or could not be sent.
int cfg_if_set_update_ui(cfg_update_ui_fn hook);
// Stores the hook and hands it to the device layer: the device layer's
// answer, or 0 for a null hook (nothing changes then).
int cfg_register_update_ui(cfg_update_ui_fn hook);
// The stored hook, null while the table holds none.
cfg_update_ui_fn cfg_get_update_ui();
// Calls the stored hook when there is one; returns it (null: not called).
cfg_update_ui_fn cfg_call_update_ui(float fraction, int state);

// The runners, called by the device task once a verified package is
// unpacked into the upgrade folder: the script is made executable and run
// as a platform command, the folder is removed and the file systems are
// flushed. 1 when the script ran and exited with 0 or there was none; 0
// when it failed (the final report then carries -1).
int16_t cfg_run_upgrade_script(int unused);
int16_t cfg_run_upgrade_cfg_script(int unused);

// Registers the hook's message with the Config task's receiver.
void cfg_update_ui_register_messages(message_receive_t& receiver);
