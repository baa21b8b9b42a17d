// The UI function library. Built: which parameter has the focus and which
// soft key shows it, which menus and parameters take the knob and the
// keypad, where the value-edit window and the input field sit, which side
// windows a menu shows, the rows' colours, the touch-message tests and the
// runners of the menus' callbacks. Stand-ins still (noted, see
// ui_lib_stand_in.h): the run modes' menus and previews, the function-key
// actions, the key LEDs, the mode
// panels, the output toggle and closing every special screen; the run
// mode's UI refresh only counts its runs. UI task only.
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

// The first half, not built yet.
// Re-initialises the current run mode's UI and opens its menu (counted).
void ui_lib_update_function_mode_ui();
// Makes the UI channel current and the configuration's channel with it.
// 1; 0 for a channel of 2 or more or when the configuration refuses.
int ui_lib_set_curr_ch(uint16_t ch);
// Opens the current wave's menu (Arb: 9 in the configuration's Sampex
// mode, else 8): the switch's answer; 0 and an error line for another wave.
int ui_lib_change_menu_by_wave();
// Opens the menu of the current run mode: with none, the wave's menu; the
// other modes' menus are noted, answer 0.
int ui_lib_change_menu_by_function_mode();
// Noted: the wave preview of the current run mode.
void ui_lib_update_sketch_id_by_function_mode();
// Noted: closing every special screen, a function key's action, the key
// LEDs, the mode panels and toggling a channel's output.
void ui_lib_exit_all_screens();
void ui_lib_deal_function_key(int key);
void ui_lib_update_key_leds();
void ui_lib_update_mode_para_show();
void ui_lib_toggle_ch_output(uint16_t ch);
// The Channel key's change to the other channel: noted, and the other
// channel made current (ui_lib_set_curr_ch).
void ui_lib_do_change_ch();

// For tests: how many times each ran.
int ui_lib_update_input_windows_runs();
int ui_lib_update_function_mode_ui_runs();
