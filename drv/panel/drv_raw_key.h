// Stand-in: the key input path of the front panel until the key dispatch
// is built. It keeps the owner's name; every raw key code it is given is
// recorded, in process and through the panel seam (platform/panel_io.h),
// so tests of the whole process read the keys that were pressed.
#pragma once

#include <vector>

// Feeds a raw key code of the key scanner into the key input path as a
// press: a code the path maps (any code from 0 up) is recorded and the key
// click is requested; a negative code is no key and does nothing.
void ui_send_key_msg_by_raw_code(int raw_code);

// The function that requests the key click, installed by the configuration
// (null: no click).
void drv_raw_key_set_click_request(void (*request)());

// For tests: the codes pressed since the start, oldest first (the newest
// 1000).
std::vector<int> drv_raw_keys();
