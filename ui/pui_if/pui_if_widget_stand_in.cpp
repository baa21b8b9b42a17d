// Stand-in: the stood-in screens' common body (pui_if_widget_stand_in.h).
#include "ui/pui_if/pui_if_widget_stand_in.h"

#include "ui/pui_if/pui_if_layout.h"
#include "ui/pui_if/pui_if_text.h"

// Builds plain windows whose callback drops paint messages and leaves the rest to the default
// procedure, so they can be found by id without drawing anything. The window helpers return a
// handle, or 0 on failure, and a 0 can be passed straight on as a parent, because the child and
// text helpers refuse it.
void pui_widget_paint_nothing(WM_MESSAGE* msg)
{
    if (msg != nullptr && msg->MsgId != WM_PAINT) {
        WM_DefaultProc(msg);
    }
}

ui_hwnd_t pui_widget_stand_in(unsigned id, pui_rect_t rect, bool shown)
{
    return pui_if_creat_func_wm(id, rect, shown ? WM_CF_SHOW : 0, pui_widget_paint_nothing);
}

ui_hwnd_t pui_widget_child_stand_in(unsigned id, pui_rect_t rect, unsigned parent_id, bool shown)
{
    // The parent is looked up at the moment of the call, so its screen must have been created
    // earlier; otherwise no window is made.
    const ui_hwnd_t parent = pui_get_func_wm_hwnd(parent_id);
    if (parent == 0) {
        return 0;
    }
    return pui_if_creat_func_window_child_wm(id, rect, parent, shown ? WM_CF_SHOW : 0, pui_widget_paint_nothing, 0);
}

ui_hwnd_t pui_widget_child_window(unsigned child_id, pui_rect_t rect, ui_hwnd_t parent, bool shown)
{
    if (parent == 0) {
        return 0;
    }
    return pui_if_creat_child_wm(child_id, rect, parent, shown ? WM_CF_SHOW : 0, pui_widget_paint_nothing, 0);
}

int pui_widget_texts(ui_hwnd_t parent, const pui_widget_text_t* texts, int count)
{
    if (parent == 0) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const pui_widget_text_t& t = texts[i];
        const GUI_FONT* font = &pui_layout_font[t.font];
        const int made = t.entries == 0
                             ? pui_if_creat_text(parent, t.child_id, pui_widget_paint_nothing, &t.rect, font, t.color,
                                                 t.align, t.text)
                             : pui_if_creat_text_tr(parent, t.child_id, pui_widget_paint_nothing, &t.rect, font,
                                                    t.color, t.align, t.text, t.entries, t.current, t.key_word);
        if (!made) {
            // Stops at the first failure; the texts made before it are not taken back.
            return 0;
        }
    }
    return 1;
}
