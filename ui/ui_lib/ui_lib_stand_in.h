// The notes of the stand-ins that do no work yet: each notes its call with
// its arguments ("show_utility_message 2 30"), so tests see what the UI
// asked of them. Only the newest notes are kept.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "ui/ui_lib/ui_lib_data.h"

void ui_lib_stand_in_note(const std::string& note);
// Every note kept, oldest first (a copy: the UI task adds while tests read).
std::vector<std::string> ui_lib_stand_in_notes();

// A key hook of a screen that is not built: notes "<name> <key>" and
// answers 1, so the key goes on down its chain.
int ui_lib_stand_in_pass_key(const char* name, int key);

// Until menu switching is built:
// The current channel's current and last menus: the menu stand-in's current
// menu and the UI data's last menu, unless a test chose both. 1; 0 for a
// null output.
int ui_lib_stand_in_get_menus(uint16_t* curr, uint16_t* last);
// For tests: the menus that the call above answers from now on; a negative
// current menu gives the stand-in's answers back.
void ui_lib_stand_in_set_menus(int curr, int last);
// Stores the menu as the current channel's current menu (the last menu
// stays); noted as "set_curr_menu_id <menu>".
void ui_lib_if_set_curr_menu_id(uint16_t menu_id);
