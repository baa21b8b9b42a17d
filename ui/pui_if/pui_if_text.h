// Text windows as registered child windows: the holder window made under
// its child id (shown and see-through unless flags are given), and the
// holder together with its text. A parent of 0 is refused.
#pragma once

#include <stdint.h>

#include "ui/pui_if/pui_if_wm.h"

// A text-holder child window.
ui_hwnd_t pui_creat_child_text_wm(unsigned child_id, int x, int y, int xsize, int ysize, ui_hwnd_t parent,
                                  WM_CALLBACK* cb);
ui_hwnd_t pui_creat_child_text_wm_flags(unsigned child_id, int x, int y, int xsize, int ysize, ui_hwnd_t parent,
                                        WM_CALLBACK* cb, int flags);
// A translated-text holder child window.
ui_hwnd_t pui_creat_text_tr_holder_wm(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t& rect);

// The holders' window flags: shown and see-through.
constexpr int PUI_TEXT_HOLDER_FLAGS = WM_CF_HASTRANS | WM_CF_SHOW;

// The holder with a text widget filling it in slot 0: 1; 0 with the
// failure lines when the holder, the font or the text is missing (the
// holder may then exist without a text).
int pui_if_creat_text(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect,
                      const GUI_FONT* font, GUI_COLOR color, int align, const char* text);
// The same with the holder's window flags given and the text widget at
// (text_x, text_y) in it, filling the rest; the first failure line is the
// failure text, also when the text widget could not be made.
int pui_if_creat_text_placed(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect,
                             const GUI_FONT* font, GUI_COLOR color, int align, const char* text, int flags,
                             int text_x, int text_y, const char* failure);
// The same with a translated text of info_sum infos showing curr_info,
// under the key word of its strings in the text files.
int pui_if_creat_text_tr(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect,
                         const GUI_FONT* font, GUI_COLOR color, int align, const char* text, uint32_t info_sum,
                         uint32_t curr_info, const char* key_word);
