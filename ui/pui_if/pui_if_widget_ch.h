// Stand-in: the channel bar until it is built: a plain window at the
// top of the screen that paints nothing, with its five texts (the two
// channels' information and run-mode texts, and the status text, hidden).
#pragma once

#include "ui/pui_if/pui_if_text.h"

int pui_if_widget_ch_initialize(int id);

// A child window with one text filling it; the shifted one starts its text
// 24 pixels in. Noted "creat_text <child id>"; no window is made yet (0).
int pui_creat_text(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect, const GUI_FONT* font,
                   GUI_COLOR color, int align, const char* text);
int pui_creat_text_shifted(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect,
                           const GUI_FONT* font, GUI_COLOR color, int align, const char* text);

// The output window's texts: the window is not made, so nothing to do.
void pui_update_output_window();
