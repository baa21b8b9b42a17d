// The progress bar, which closes on its own 3 seconds after it reached
// 100 % (the UI task goes on meanwhile), the channel bar, the parameter
// panel's rows and the side windows: the value-edit window, the input
// field, the counter window, the centred panel and the output window. The
// full redraw and the counter's and centred panel's rows are noted
// (ui_lib_stand_in.h) until they are built.
#pragma once

#include <stdint.h>

#include <string>

// After each key the menus route, and after each percent: a progress bar
// at 100 % starts its 3-second countdown, unless it runs already.
void ui_lib_check_progress_bar_done();
// The countdown ended: a bar still at 100 % closes.
void ui_lib_progress_bar_timer_done();
// Percent 0 and the bar hidden.
void ui_lib_close_progress_bar();
// Registers the bar's countdown with the Timer task.
void ui_lib_progress_bar_timer_register();
// A row below 47: its parameter's name into name text row + 5 and its
// value, read again from the configuration (or the keypad's text while an
// entry is active on the focused row), into value text row + 28.
void ui_lib_update_para_row(uint16_t row);
// Rows 0 to 22; the panel rewrite is the same and counts its runs.
void ui_lib_update_para_rows();
void ui_lib_update_para_panel();
// The counter menus' rows: the names of rows 11 to 15 and the values of
// rows 23 to 46.
void ui_lib_update_para_extra_rows();
// Redraws the panel (screen 1) with the value-edit window.
void ui_lib_redraw_para_panel();

// The progress bar shown on top with the title of a text type; its percent
// (above 100 taken as 100), shown and painted at once; its title text.
void ui_lib_show_progress_bar(int title_type);
void ui_lib_set_progress_bar_percent(unsigned percent);
void ui_lib_set_progress_bar_title(const char* text);

// Redraws the wave preview (screen 2) and the harmonic spectrum (screen 3).
void ui_lib_redraw_wave_windows();
// Redraws every window of the screen: the current wave's menu with every
// mode's panel rows, the channel bar, the parameter panel, the wave windows
// and the input windows; the built-in list is redrawn and hidden and the
// wave preview takes its normal colours.
void ui_lib_update_all_windows();
// Redraws the current menu's six buttons; in the system menu the language
// is first read again from the device services (Chinese stays, any other
// becomes English) and becomes the UI's and the language key's option.
void ui_lib_update_menu_buttons();
// A channel's part of the channel bar: "*" for the current channel, its
// name, ":", its wave, ".", its output, ".", and its load ("50" ohm, "HiZ",
// or "Var" for any other); empty for a channel above 1.
std::string ui_lib_get_ch_info_text(uint16_t ch);
// The bar's middle text by precedence: the time-base calibration, the
// counter, coupling, wave combine, the channel mode; hidden when none.
void ui_lib_update_ch_bar_middle_text();
// The bar's colours (a channel that follows the tracking base channel has
// grey texts), its channels re-read from the configuration, its middle and
// channel texts, and its redraw with the lock logo's.
void ui_lib_update_ch_bar();
// A touch on a channel's texts: ignored in the counter menus; the current
// channel's opens the shortcut menu, the other's makes it current; then the
// key LEDs, and the keypad entry ends.
void ui_lib_deal_ch_info_touch(uint16_t ch);
// The value-edit window (screen 4): redraw, show, hide, move to (x, y).
void ui_lib_redraw_para_edit_window();
void ui_lib_show_para_edit_window();
void ui_lib_hide_para_edit_window();
void ui_lib_move_para_edit_window(int x, int y);
// The input field (screen 38): show, hide, raise, redraw, move to (x, y).
void ui_lib_show_input_window();
void ui_lib_hide_input_window();
void ui_lib_bring_input_window_to_top();
void ui_lib_redraw_input_window();
void ui_lib_move_input_window(int x, int y);
// The input field shown while the focus takes typed text (the counter's
// 59 and 60, 99 to 104, 107), else hidden; 1 when shown.
int ui_lib_update_input_window_by_focus();
// The counter window (screen 18): show, hide, redraw; shown and redrawn
// with the input field.
void ui_lib_show_counter_window();
void ui_lib_hide_counter_window();
void ui_lib_redraw_counter_window();
void ui_lib_show_and_redraw_counter_window();
// The centred panel (screen 37): show, hide, raise, redraw.
void ui_lib_show_center_panel();
void ui_lib_hide_center_panel();
void ui_lib_bring_center_panel_to_top();
void ui_lib_redraw_center_panel();
// While the counter is active, rewrites the counter screen's texts from
// their rows (names of 11 to 15, values of 15 and 23 to 46), the values read
// again from the configuration.
// While the time-base calibration is shown, puts its parameters (108, 107)
// into their rows, and then, as while coupling is active, rewrites the
// centred panel's rows 16 to 22.
void ui_lib_update_counter_para_rows();
void ui_lib_update_center_para_rows();
// The output window (screen 6), each with its info line; its texts
// refreshed.
void ui_lib_show_output_window();
void ui_lib_hide_output_window();
void ui_lib_update_output_window();

// For tests: how many times each ran.
int ui_lib_check_progress_bar_done_runs();
int ui_lib_update_para_panel_runs();
int ui_lib_update_counter_para_rows_runs();
int ui_lib_update_center_para_rows_runs();
int ui_lib_redraw_wave_windows_runs();
int ui_lib_update_menu_buttons_runs();
