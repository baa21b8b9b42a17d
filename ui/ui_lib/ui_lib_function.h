// Stand-in: the UI function library until it is built. Placing the input
// windows for the focused parameter and the refresh of the run mode's UI
// do nothing but count their runs, which tests read; the touch test does
// what it says; the channel switch and the load check do what they say.
#pragma once

#include <stdint.h>

#include "platform/gui/WM.h"

void ui_lib_update_input_windows();

// Re-initialises the current run mode's UI and opens its menu.
void ui_lib_update_function_mode_ui();

// 1 for a touch message that carries a press, which sounds the key click;
// 0 for a release or a message without a touch state.
int ui_lib_check_touch_pressed_msg(const WM_MESSAGE* msg);

// Makes the UI channel current and the configuration's channel with it.
// 1; 0 for a channel of 2 or more or when the configuration refuses.
int ui_lib_set_curr_ch(uint16_t ch);

// 1 when the configuration's current channel's load is high impedance.
int ui_lib_check_curr_load_is_hiz();

// Closes every special screen that is open; refreshes the focus that the
// sample-rate menu's selected key implies. Both noted (ui_lib_stand_in.h).
void ui_lib_exit_all_screens();
void ui_lib_update_sampex_menu_focus();

// For tests: how many times each ran.
int ui_lib_update_input_windows_runs();
int ui_lib_update_function_mode_ui_runs();
