// The channel bar (screen 0): the 24-pixel strip at the top with each
// channel's information text (children 0 and 1) and run-mode text (2 and
// 3) on the channel's colour, and the status text over the whole bar
// (child 4, hidden until the refresh shows it). A touch on a channel's
// texts opens the shortcut menu or makes that channel current; a touch on
// the bar itself ends a keypad entry. Also the text-window creators other
// screens use. UI task only.
#pragma once

#include "ui/pui_if/pui_if_text.h"

// Creates screen 0 and its five children: 1; 0 with the failure line.
int pui_if_widget_ch_initialize(int id);

// The texts of children 0 (CH1 information), 1 (CH2 information), 2 (CH1
// run mode), 3 (CH2 run mode) and 4 (the status text): 1; a null text is
// refused (0).
int pui_ch_set_ch1_info_text(const char* text);
int pui_ch_set_ch2_info_text(const char* text);
int pui_ch_set_ch1_mode_text(const char* text);
int pui_ch_set_ch2_mode_text(const char* text);
int pui_ch_set_middle_text(const char* text);
// Shows or hides the status text.
void pui_ch_show_middle_text();
void pui_ch_hide_middle_text();
// Invalidates the bar (nothing before it exists).
void pui_ch_redraw();

// A child window of the parent holding one text widget: shown and
// see-through with the text filling it; or with the window flags given
// (0: hidden) and the text starting text_top pixels below its top edge.
// 1; 0 with "[PUI]create text fail !" and the ids when it cannot be made.
int pui_creat_text(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect, const GUI_FONT* font,
                   GUI_COLOR color, int align, const char* text, int flags = WM_CF_HASTRANS | WM_CF_SHOW,
                   int text_top = 0);
// The first form with the text starting 24 pixels from the left edge (room
// for an icon).
int pui_creat_text_shifted(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect,
                           const GUI_FONT* font, GUI_COLOR color, int align, const char* text);
// For a text window's callback: 1 for a press on the window itself or on
// its text (which the window hears as its child's touch), else 0.
int pui_check_text_touch_pressed(const WM_MESSAGE* msg);

// The output window's texts: the window is not made, so nothing to do.
void pui_update_output_window();
