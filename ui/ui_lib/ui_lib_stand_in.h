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

// Until the digit cursor, the configuration bridge and the focus setter are built:
// each notes its call with its arguments and answers 0 (nothing done).
int ui_lib_if_set_para_show(ui_lib_para_id_t id);
int ui_lib_if_move_cursor(int key);
int ui_lib_if_reset_cursor();
int ui_lib_if_get_knob_value(int key, double* value);
int ui_lib_if_save_cursor_exp();
int ui_lib_if_restore_cursor(double value);
int ui_lib_if_get_focus_input_pos(int* x, int* y);
int ui_lib_if_set_para_value(ui_lib_para_id_t id, double value, uint8_t unit);
int ui_lib_if_update_focus_para_from_cfg();
// (end of the block)
