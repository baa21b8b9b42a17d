/*
 * Makes text windows in two steps: a holder registered under its child id, then a text widget
 * inside it. The holder-only creators and the full creators both end in holder_wm, which refuses a
 * zero parent and reserves a record sized for the plain or the translated text. The full creators
 * then test the holder, font and text together, and report a failed test through creat_failed.
 * Plain texts all pass through pui_if_creat_text_placed, which also checks that the widget was
 * made.
 */
#include "ui/pui_if/pui_if_text.h"

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "ui/ui_if/ui_if_text_wm.h"

namespace {

// A holder as a registered child window, its record's room from the record.
ui_hwnd_t holder_wm(unsigned child_id, const pui_rect_t& r, ui_hwnd_t parent, WM_CALLBACK* cb, int flags,
                    int record_size)
{
    if (parent == 0) {
        err_lib_invalid_parameter("[PUI]parent_hwin invalid!");
        return 0;
    }
    return pui_if_creat_child_wm(child_id, r, parent, flags, cb, record_size);
}

constexpr int kHolderFlags = PUI_TEXT_HOLDER_FLAGS;

// The two failure lines of the creators.
int creat_failed(unsigned child_id, ui_hwnd_t parent, ui_hwnd_t holder, const GUI_FONT* font, const char* text,
                 const char* failure = "[PUI]create text fail !")
{
    // The caller's own failure line comes first, then the arguments. Font and text are printed as
    // addresses, so a null one can be reported too. The constant 0 lets a creator return this call
    // directly.
    err_lib_print_error(failure);
    console_line("window_id = %u; parent_hwnd = %d; hwnd = %d; p_font = %p; p_info = %p\n", child_id, parent, holder,
                 static_cast<const void*>(font), static_cast<const void*>(text));
    return 0;
}

}  // namespace

ui_hwnd_t pui_creat_child_text_wm(unsigned child_id, int x, int y, int xsize, int ysize, ui_hwnd_t parent,
                                  WM_CALLBACK* cb)
{
    return pui_creat_child_text_wm_flags(child_id, x, y, xsize, ysize, parent, cb, kHolderFlags);
}

ui_hwnd_t pui_creat_child_text_wm_flags(unsigned child_id, int x, int y, int xsize, int ysize, ui_hwnd_t parent,
                                        WM_CALLBACK* cb, int flags)
{
    return holder_wm(child_id, pui_rect_t{x, y, xsize, ysize}, parent, cb, flags, sizeof(ui_if_text_data_t));
}

ui_hwnd_t pui_creat_text_tr_holder_wm(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t& rect)
{
    // The record has the size of the translated text's data, unlike the plain holders above, so
    // the two kinds of holder are not interchangeable.
    return holder_wm(child_id, rect, parent, cb, kHolderFlags, sizeof(ui_if_text_tr_data_t));
}

int pui_if_creat_text(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect,
                      const GUI_FONT* font, GUI_COLOR color, int align, const char* text)
{
    return pui_if_creat_text_placed(parent, child_id, cb, rect, font, color, align, text, kHolderFlags, 0, 0,
                                    "[PUI]create text fail !");
}

int pui_if_creat_text_placed(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect,
                             const GUI_FONT* font, GUI_COLOR color, int align, const char* text, int flags,
                             int text_x, int text_y, const char* failure)
{
    // A null rect skips holder_wm and gives 0, which the next test turns into a failure. Past that
    // test rect is therefore known to be non-null and can be dereferenced.
    const ui_hwnd_t holder =
        rect != nullptr ? holder_wm(child_id, *rect, parent, cb, flags, sizeof(ui_if_text_data_t)) : 0;
    if (holder == 0 || font == nullptr || text == nullptr) {
        return creat_failed(child_id, parent, holder, font, text, failure);
    }
    // The offsets are taken off the size so that the widget ends at the holder's right and bottom
    // edges: a 480 x 24 holder with text_y 4 gets a 480 x 20 widget at (0, 4).
    if (ui_if_creat_text(text_x, text_y, rect->xsize - text_x, rect->ysize - text_y, WM_CF_SHOW, holder, text, font,
                         color, align, 0) == 0) {
        return creat_failed(child_id, parent, holder, font, text, failure);
    }
    return 1;
}

int pui_if_creat_text_tr(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect,
                         const GUI_FONT* font, GUI_COLOR color, int align, const char* text, uint32_t info_sum,
                         uint32_t curr_info, const char* key_word)
{
    const ui_hwnd_t holder = rect != nullptr ? pui_creat_text_tr_holder_wm(parent, child_id, cb, *rect) : 0;
    if (holder == 0 || font == nullptr || text == nullptr) {
        return creat_failed(child_id, parent, holder, font, text);
    }
    ui_if_creat_text_tr(0, 0, 0, 0, WM_CF_SHOW, holder, text, font, color, align, info_sum, curr_info, key_word);
    return 1;
}
