// Text windows: every text on the screens is a kit TEXT widget owned by a
// holder window. A text holder keeps up to 20 widgets in numbered slots; a
// translated-text holder keeps one widget and a table of strings (infos,
// each in every language), shows its current info in the current language
// and follows language switches. Both records live in the holder's extra
// bytes. Refusals print the UI error line and leave the holder as it was.
#pragma once

#include <stdint.h>

#include <map>
#include <string>

#include "ui/ui_if/ui_if_wm.h"

constexpr int MAX_WM_TEXT_NUM = 20;

// The text holder's record.
struct ui_if_text_data_t {
    ui_hwnd_t text_wnd[MAX_WM_TEXT_NUM];  // 0: an empty slot
};

// The strings of a translated text: info number -> language id -> GB2312.
typedef std::map<unsigned, std::map<int, std::string>> ui_if_text_tr_strings_t;

// The translated-text holder's record. It starts with a text holder's
// slots, the widget in slot 0, so the slot operations work on it too (and
// find its other slots empty).
struct ui_if_text_tr_data_t {
    ui_if_text_data_t slots;
    ui_if_text_tr_strings_t* strings;  // owned through the holder's handle
    uint32_t curr_info;
    uint32_t info_sum;
    const char* key_word;  // the node of its strings in the text files; null: not loaded from files
};

// Creates a TEXT widget (size 0: the parent's) in its font, colour and
// alignment and enters it in the slot of the parent, a text holder; the
// widget's handle, 0 when the kit made none. A slot above 19 leaves the
// widget unreachable by slot.
ui_hwnd_t ui_if_creat_text(int x0, int y0, int xsize, int ysize, int flags, ui_hwnd_t parent, const char* text,
                           const GUI_FONT* font, GUI_COLOR color, int align, int slot);
// The same as the one widget of a translated-text holder, with an empty
// table of strings, the info count, the current info and a copy of the key
// word; the holder joins the language list. The widget shows text until a
// string is shown.
ui_hwnd_t ui_if_creat_text_tr(int x0, int y0, int xsize, int ysize, int flags, ui_hwnd_t parent, const char* text,
                              const GUI_FONT* font, GUI_COLOR color, int align, uint32_t info_sum, uint32_t curr_info,
                              const char* key_word);

// Slot operations of a text holder (slot 0 of a translated-text holder).
void ui_if_text_set_info(ui_hwnd_t parent, int slot, const char* text);
void ui_if_text_set_color(ui_hwnd_t parent, int slot, GUI_COLOR color);
void ui_if_text_set_bkcolor(ui_hwnd_t parent, int slot, GUI_COLOR color);
void ui_if_text_set_font(ui_hwnd_t parent, int slot, const GUI_FONT* font);
void ui_if_text_set_align(ui_hwnd_t parent, int slot, int align);
// The widget's screen rectangle; all 0 on a refusal.
void ui_if_text_get_wm_rect(GUI_RECT* rect, ui_hwnd_t parent, int slot);
void ui_if_text_move_wm(ui_hwnd_t parent, int slot, int dx, int dy);
ui_hwnd_t ui_if_text_get_text_hwnd(ui_hwnd_t parent, int slot);

// Translated texts.
// Makes type the current info and shows it in the current language (no
// test against the info count; without that string the widget keeps its
// text).
void ui_if_text_tr_set_type_info(ui_hwnd_t holder, uint32_t type);
// Shows string [num][lang_id].
void ui_text_tr_set_info(ui_hwnd_t holder, uint32_t num, int lang_id);
// For a holder with a key word: its current info in that language.
void ui_if_text_tr_set_lang_info(ui_hwnd_t holder, int lang_id);
// Stores a copy as string [num][lang_id], replacing one stored before;
// nothing is shown.
void ui_if_save_text_tr_str(ui_hwnd_t holder, uint32_t num, int lang_id, const char* text);
// Copies string [num][lang_id] into out, which holds size bytes: at most
// size - 1 bytes, never half of a two-byte character, always terminated.
// 1, or 0 with out unchanged.
int ui_if_get_text_tr_info(ui_hwnd_t holder, uint32_t num, int lang_id, char* out, size_t size);
const char* ui_if_get_text_check_key_word(ui_hwnd_t holder);
uint32_t ui_if_get_text_tr_info_sum(ui_hwnd_t holder);
// Ends a translated text without a key word: its widget, its strings and
// the holder window go and it leaves the language list. One with a key word
// stays as it is.
void ui_if_text_tr_clear(ui_hwnd_t holder);
