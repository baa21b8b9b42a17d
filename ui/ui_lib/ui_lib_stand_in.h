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

// Until the function-key part is built:
// Each notes its call ("set_curr_ch_wave 6") and does nothing; the screen checks and
// the exit chain pass the key on (1), the Sampex test answers 0, the
// arb-selection flag stays 0 (carrier: its check answers 1, its set 0),
// the channel read answers 0.
int ui_lib_function_key_pre_handlers(int key);
int ui_lib_function_key_close_screens();
int ui_lib_check_is_set_arb_mode();
int ui_lib_set_arb_mode_flag(int flag);
void ui_lib_reset_arb_mode_flag();
int ui_lib_check_sampex_support();
int ui_lib_get_curr_ch_id(uint16_t* ch);
int ui_lib_set_curr_ch_wave(uint16_t wave);
void ui_lib_switch_curr_ch_to_arb();
void ui_lib_init_attr_by_function_mode();
void ui_lib_refresh_function_mode_ui();

// Until the panel-row part is built:
// Each notes its call and does nothing.
void ui_lib_redraw_para_panel();
void ui_lib_show_input_window();
void ui_lib_hide_input_window();
void ui_lib_update_para_row(uint16_t row);
void ui_lib_update_para_extra_rows();
