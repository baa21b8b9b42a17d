// The soft keys' painters: each button is painted in its style from its
// records, in the current language, inside its window's paint. Faces:
// ordinary 0x748187, current option 0xB5CCD2, selected 0xDC9700, the
// channel's colour for a channel-coloured key; texts black, centred on
// their points, in the keys' face; "PWM", and "PhaseDev" while the
// channels are independent, greyed (0x404040). Also the panel elements
// that screens may draw.
#pragma once

#include <stdint.h>

#include "platform/gui/GUI.h"
#include "ui/ui_if/ui_if_wm.h"

constexpr GUI_COLOR PUI_FACE_ORDINARY = 0x748187;
constexpr GUI_COLOR PUI_FACE_CURRENT = 0xB5CCD2;
constexpr GUI_COLOR PUI_FACE_SELECTED = 0xDC9700;
constexpr GUI_COLOR PUI_TITLE_GREYED = 0x404040;

// The keys' face with the GB2312 encoding of the UI's texts, filled again
// at each paint.
extern GUI_FONT gb16_hz_button;

// Styles 1 to 7 run their painter; another style is reported and paints
// nothing.
void pui_draw_button_by_style(ui_hwnd_t button, uint16_t style);

// A panel of w x h at (x, y): shaded edges around an inner area from x + 5
// to x + w - 6 filled black, with 0x101010, or with a darker form of the
// colour. A width of 10 or less or a height of 3 or less draws nothing and
// is reported.
void pui_if_draw_black_element_module(int x, int y, int w, int h);
void pui_if_draw_gray0x10_element_module(int x, int y, int w, int h);
void pui_if_draw_colour_element_module(int x, int y, int w, int h, GUI_COLOR colour);
