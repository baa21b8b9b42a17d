// The UI function library. Built: which parameter has the focus and which
// soft key shows it, which menus and parameters take the knob and the
// keypad, where the value-edit window and the input field sit, which side
// windows a menu shows, the rows' colours, the touch-message tests and the
// runners of the menus' callbacks; the function keys, the channel, wave
// and output setters, the run modes' menus and set-up, the key LEDs and
// closing the special screens. UI task only.
#pragma once

#include <stdint.h>

#include "platform/gui/WM.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_data.h"

// The menus' callbacks. on_enter and on_refresh: 1 when the menu has one
// (it ran), else 0; the knob's: the callback's answer (1 taken), 0 without
// one. No menu takes the arrow keys through its callbacks (0).
int ui_lib_run_menu_on_enter(uint16_t menu_id);
int ui_lib_run_menu_on_refresh(uint16_t menu_id);
int ui_lib_run_menu_on_knob_turn(uint16_t menu_id, int key);
int ui_lib_run_menu_on_knob_press(uint16_t menu_id, int key);
int ui_lib_run_menu_arrow_hook(uint16_t menu_id, int key);
// on_refresh of the current menu.
void ui_lib_refresh_curr_menu();

// The first selected button (0 to 5) of the menu: 1; 0 when none is.
int ui_lib_get_menu_focus_button(uint16_t menu_id, uint16_t* button_id);
// The soft key (0 to 5) that edits the parameter in its menu: 1; 0 and a
// warning for a parameter no key edits.
int ui_lib_if_get_button_id_by_para_id(ui_lib_para_id_t id, uint16_t* button_id);
// Shows selected, in the current menu, the soft key of the focused
// parameter when the menu is the one that edits it.
void ui_lib_select_focus_button();
// The menu that edits the focused parameter, asked of the mode logic: 1;
// 0 when none does.
int ui_lib_get_menu_of_focus(uint16_t* menu_id);
// Focuses the parameter, shows it in its row with the cursor on its units
// digit: 1; 0 and a warning when it cannot take the focus.
int ui_lib_change_focus_para(ui_lib_para_id_t id);
int ui_lib_clear_focus_para();
void ui_lib_change_focus_para_and_update(ui_lib_para_id_t id);
// A touch on a parameter's row: focuses it and opens the menu that edits
// it; the output (106) and the burst polarity (54) toggle instead.
void ui_lib_deal_para_touch(ui_lib_para_id_t id);
// The parameter in the panel row: 1 when a touch may focus it; 0 for none,
// the length (22) and the phase (9) while the burst runs or the channels
// are independent.
int ui_lib_check_para_touch_focusable(uint16_t row, ui_lib_para_id_t* id);

// Permission tests: 1 for yes.
int ui_lib_check_menu_enable_show_focus(uint16_t menu_id);
int ui_lib_check_para_enable_change_value(ui_lib_para_id_t id);
int ui_lib_check_para_enable_get_focus(ui_lib_para_id_t id);
int ui_lib_check_menu_enable_deal_knob();
int ui_lib_check_enable_change_focus_para_value();
int ui_lib_check_focus_is_basic_wave_para();
int ui_lib_check_focus_is_harmonic_para();
int ui_lib_check_edit_cursor_shown();
int ui_lib_check_enable_update_para_from_cfg();
int ui_lib_check_focus_para_is(ui_lib_para_id_t id);
int ui_lib_check_focus_para_in_unit_menu(ui_lib_para_id_t id);
// The current channel's run mode re-read from the configuration (0 none,
// 1 Mod, 2 Burst, 3 Sweep).
int ui_lib_check_curr_mode_is(int mode);
int ui_lib_check_curr_mode_is_burst();
int ui_lib_check_curr_wave_is(uint16_t wave);
int ui_lib_check_curr_wave_is_noise();
int ui_lib_check_curr_wave_is_pulse();
int ui_lib_check_curr_wave_is_dc();
int ui_lib_check_curr_wave_is_square();
// 1 when the configuration's current channel's load is high impedance.
int ui_lib_check_curr_load_is_hiz();
int ui_lib_check_null(const void* p);
int ui_lib_check_track_off();
int ui_lib_check_not_message_dialog(uint16_t menu_id);
// 1 while a counter menu (58, 59) is open or the counter's value (focus 59
// or 60) is under the dialog.
int ui_lib_check_counter_active();
// 1 while a unit menu (18 to 30) is current.
int ui_lib_check_unit_menu_open();

// Shows the value-edit window where the focused value may be edited and
// the input field for the parameters typed there, both at the focused
// value's input position.
void ui_lib_update_input_windows();
void ui_lib_update_center_panel_by_menu();
void ui_lib_update_logo_windows(uint16_t menu_id);
// Run last by a menu switch: the harmonic spectrum, the mode windows, the
// logos.
void ui_lib_menu_switch_hook(uint16_t menu_id);
void ui_lib_update_mode_windows();
void ui_lib_update_phase_row_color();
int ui_lib_update_wave_sketch_map_pattern(uint16_t sketch_id);
// The name and value texts of panel row 0 to 5: 1; 0 for another row.
int ui_lib_set_para_row_color(uint16_t row, GUI_COLOR color);
void ui_lib_set_para_row4_white();
int ui_lib_set_para_row_grey(ui_lib_para_id_t id);
int ui_lib_set_para_row_white(ui_lib_para_id_t id);
ui_hwnd_t ui_lib_get_curr_menu_hwnd();
void ui_lib_redraw_window(ui_hwnd_t hwnd);
void ui_lib_show_window(ui_hwnd_t hwnd);
void ui_lib_hide_window(ui_hwnd_t hwnd);
// While menu 9 is current, the focus its selected key implies.
void ui_lib_update_sampex_menu_focus();

// Touch messages: 1 when the (child's) touch state's pressed byte is the
// state; the pressed tests sound the key click, the child's released test
// too, the window's released test prints "<<touch_release>>".
int ui_lib_check_touch_msg(const WM_MESSAGE* msg, const uint8_t* state);
int ui_lib_check_child_touch_msg(const WM_MESSAGE* msg, const uint8_t* state);
int ui_lib_check_touch_pressed_msg(const WM_MESSAGE* msg);
int ui_lib_check_child_touch_pressed_msg(const WM_MESSAGE* msg);
int ui_lib_check_touch_released_msg(const WM_MESSAGE* msg);
int ui_lib_check_child_touch_released_msg(const WM_MESSAGE* msg);

// The current channel: 1 with it; 0 and an error line when it cannot be
// read or is not 0 or 1.
int ui_lib_get_curr_ch_id(uint16_t* ch);
// Makes the UI channel current and the configuration's channel with it.
// 1; 0 for a channel of 2 or more or when the configuration refuses.
int ui_lib_set_curr_ch(uint16_t ch);
// The current channel's wave, and a channel's output (UI state 0 on, 1
// off), in the UI data and the configuration: 1; 0 when refused.
int ui_lib_set_curr_ch_wave(uint16_t wave);
int ui_lib_set_ch_output(uint16_t ch, uint16_t state);
// Inverts the channel's output, then re-reads both channels' outputs.
void ui_lib_toggle_ch_output(uint16_t ch);
// Whether the arbitrary wave picked in the wave menus is the basic wave's
// (flag 0) or the modulating wave's (1). The setter refuses another value
// (0); the check answers 1 for the basic wave's, 0 for the modulating
// wave's.
int ui_lib_set_arb_mode_flag(int flag);
void ui_lib_reset_arb_mode_flag();
int ui_lib_check_is_set_arb_mode();
// 1 when the configuration's current channel has the Sampex mode.
int ui_lib_check_sampex_support();
// Opens the current wave's menu (Arb: 9 in the configuration's Sampex
// mode, else 8): the switch's answer; 0 and an error line for another wave.
int ui_lib_change_menu_by_wave();
// The current run mode's menu, UI set-up and preview (none: the wave's),
// the run mode re-read from the configuration first.
int ui_lib_change_menu_by_function_mode();
void ui_lib_init_attr_by_function_mode();
void ui_lib_update_sketch_id_by_function_mode();
// The run mode's set-up, its menu and the channel bar; the refresh also
// redraws the wave windows and the output window.
void ui_lib_update_function_mode_ui();
void ui_lib_refresh_function_mode_ui();
// The panel rows, focus and preview of the basic wave and of the running
// mode, then the phase row's colour.
void ui_lib_update_mode_para_show();
// The Channel key's change to the other channel with the full refresh;
// refused with an INFO line while the channels track.
void ui_lib_do_change_ch();
// Arb as the current channel's wave, with its preview, channel bar and
// windows.
void ui_lib_switch_curr_ch_to_arb();
// The key LEDs of the current menu (a menu without its own leaves them).
void ui_lib_update_key_leds();
// A function key's screen pre-check: 0 drops the key (the message dialog
// is up, or a test screen takes it).
int ui_lib_function_key_pre_handlers(int key);
// Closes the special screen that is open before a function key acts: 1 go
// on, 0 stop.
int ui_lib_function_key_close_screens();
// Runs every special screen's exit, whatever each answers.
void ui_lib_exit_all_screens();
// A function key (31 to 38, 41, 42). From the shortcut menu's keys
// (from_shortcut_menu 1) without the pre-check and the closing refresh.
void ui_lib_deal_function_key(int key, int from_shortcut_menu = 0);

// For tests: how many times each ran.
int ui_lib_update_input_windows_runs();
int ui_lib_update_function_mode_ui_runs();
