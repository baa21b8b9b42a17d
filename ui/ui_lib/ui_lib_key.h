// Stand-in: the key dispatch's raw-code sender until the key dispatch is
// built. It keeps the owner's name and takes each raw key code as a press:
// it requests the key click and records the code, in process and through
// the panel seam (platform/panel_io.h), so tests of the whole process read
// the keys that were pressed. main.cpp installs it in the hook table
// (platform/ui_hooks.h).
#pragma once

#include <vector>

// A code from 0 up: the key click is requested (the Config task's beeper),
// then the code is recorded; 1. A negative code is no key: nothing, 0.
int ui_send_key_msg_by_raw_code(int raw_code);

// For tests: the codes pressed since the start, oldest first (the newest
// 1000).
std::vector<int> ui_lib_raw_keys();
