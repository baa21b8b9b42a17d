// Stand-in: the common body of the screens' initialisers that are not
// built yet; it goes with the last of them. A stood-in screen is a plain
// window of its id and rectangle that paints nothing, with the text
// children that the UI framework and the value entry write into.
#pragma once

#include <stdint.h>

#include "ui/pui_if/pui_if_wm.h"

// Paints nothing; every other message goes to the kit's default procedure.
void pui_widget_paint_nothing(WM_MESSAGE* msg);

// A function window: top level, or a child of the function window parent_id.
ui_hwnd_t pui_widget_stand_in(unsigned id, pui_rect_t rect, bool shown);
ui_hwnd_t pui_widget_child_stand_in(unsigned id, pui_rect_t rect, unsigned parent_id, bool shown);
// A plain child window of the registry.
ui_hwnd_t pui_widget_child_window(unsigned child_id, pui_rect_t rect, ui_hwnd_t parent, bool shown);

// A text child: its id, rectangle, screen font, colour, alignment and
// text; a translated one also shows its entry of the key word's list.
struct pui_widget_text_t {
    unsigned child_id;
    pui_rect_t rect;
    int font;  // index of pui_layout_font
    GUI_COLOR color;
    int align;
    const char* text;
    uint32_t entries = 0;  // 0: a plain text
    uint32_t current = 0;
    const char* key_word = nullptr;
};
// 1 when every text was made.
int pui_widget_texts(ui_hwnd_t parent, const pui_widget_text_t* texts, int count);
