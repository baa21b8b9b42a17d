// The screens' layout data: the soft-key bar's geometry, two rectangles
// the screens share and the screen fonts. Set before the UI task starts and
// never changed.
#pragma once

#include "platform/gui/GUI.h"
#include "ui/pui_if/pui_if_wm.h"

// The six soft keys: button i starts at x0 + pitch * i.
int pui_get_menu_button_width();   // 78
int pui_get_menu_button_height();  // 40
int pui_get_menu_button_x0();      // 0
int pui_get_menu_button_y0();      // 0
int pui_get_menu_button_pitch();   // 80

// The text area inside a row of the file list, and the place of the help
// pages.
extern const pui_rect_t pui_rect_file_row_text;
extern const pui_rect_t pui_rect_help_page;

// The screen fonts 0 to 13 and the 24-pixel ASCII font: copies of the
// kit's faces with the GB2312 encoding of the UI's texts.
constexpr int PUI_LAYOUT_FONT_24 = 14;
constexpr int PUI_LAYOUT_FONT_COUNT = 15;
extern GUI_FONT pui_layout_font[PUI_LAYOUT_FONT_COUNT];
