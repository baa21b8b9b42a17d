// The notes of the stand-ins that do no work yet: each notes its call with
// its arguments ("show_utility_message 2 30"), so tests see what the UI
// asked of them. Only the newest notes are kept.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "ui/ui_lib/ui_lib_data.h"

// Marks a stand-in of a later screen or menu function that screen tests
// replace with a fake of their own (tests/ui/fakes/): a weak definition, so
// a test program that links a fake of the same name takes the fake. The
// instrument links no fake.
#define VEK_STAND_IN __attribute__((weak))

void ui_lib_stand_in_note(const std::string& note);
// Every note kept, oldest first (a copy: the UI task adds while tests read).
std::vector<std::string> ui_lib_stand_in_notes();

// A key hook of a screen that is not built: notes "<name> <key>" and
// answers 1, so the key goes on down its chain.
int ui_lib_stand_in_pass_key(const char* name, int key);

// A blocking check of a screen that is not built: notes its call and
// answers 0 (the key stops) while the screen's menu is current, else 1.
int ui_lib_stand_in_block_in_menu(const std::string& note, uint16_t menu_id);

// Until the counter screen is built:
// The counter screen's exit (menus 58 and 59): noted, 1 (pass on).
int pui_counter_exit();

// Until the UI patterns are built:
// The wave preview's pressed colours (the current channel's behind a black
// trace): noted "set_wave_window_pressed_color".
void ui_lib_set_wave_window_pressed_color();
