// The progress bar, which closes on its own 3 seconds after it reached
// 100 % (the UI task goes on meanwhile), and the panel texts. Stand-in for
// the panel texts until they are built: the panel rewrite writes nothing
// and only counts its runs, which tests read; the redraws the messages ask
// for are noted (ui_lib_stand_in.h).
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
// Rewrites the parameter panel's rows.
void ui_lib_update_para_panel();

// The progress bar shown on top with the title of a text type; its percent
// (above 100 taken as 100), shown and painted at once; its title text.
void ui_lib_show_progress_bar(int title_type);
void ui_lib_set_progress_bar_percent(unsigned percent);
void ui_lib_set_progress_bar_title(const char* text);

// Redraws the wave previews; redraws every window of the screen.
void ui_lib_redraw_wave_windows();
void ui_lib_update_all_windows();
// Refreshes the current menu's buttons.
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
// Redraws the value-edit window (screen 4) and the input field (38).
void ui_lib_redraw_para_edit_window();
void ui_lib_redraw_input_window();
// Shows or hides the centred panel (screen 37).
void ui_lib_show_center_panel();
void ui_lib_hide_center_panel();
// Puts the counter's parameters, and the centred panel's (the time-base
// calibration's or the coupling's), into their rows; noted.
void ui_lib_update_counter_para_rows();
void ui_lib_update_center_para_rows();

// For tests: how many times each ran.
int ui_lib_check_progress_bar_done_runs();
int ui_lib_update_para_panel_runs();
