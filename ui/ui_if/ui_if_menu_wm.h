// The soft-key bar's menu and button windows and their records: a menu
// window (top level) carries the menu's key word, id, button map, selected
// button and its title and help per language; each button window (a child
// of its menu) carries its id, state and its title, option texts and help
// per language. The records live in the windows' extra bytes; their texts
// are GB2312 and are written by the resource-file reader for every
// language. Also the menus' selection, the buttons' current options and
// states, and the registry of the menus' builders that the start-up runs.
// Refusals print the UI error line; to repaint is to invalidate (painted at
// the next execution step).
#pragma once

#include <stdint.h>

#include <map>
#include <string>

#include "ui/ui_if/ui_if_wm.h"

// The geometry every menu and button creation copies.
struct ui_if_menu_layout_t {
    ui_if_wm_rect_t menu_rect;
    int menu_flags;
    std::map<int, ui_if_wm_rect_t> button_rects;  // by button id, relative to the menu window
    int button_flags;
};

typedef std::map<int, std::string> ui_if_lang_str_t;  // language id -> text

// Owned through the window's handle (see ui_if_owned_store_t).
struct ui_if_menu_owned_t;
struct ui_if_button_owned_t;

struct ui_if_menu_data_t {
    const char* key_word;  // the menu's node in the menu and help files; null: none
    int menu_id;
    ui_if_lang_str_t* main_help;
    std::map<int, ui_hwnd_t>* buttons;  // button id -> button window
    ui_if_lang_str_t* titles;
    uint8_t pitch_on_button;  // no key of buttons: none selected
    ui_if_menu_owned_t* owned;
};

typedef int (*ui_if_button_key_fn)(uint16_t menu_id, ui_if_key_info_t key, uint16_t button_id);

struct ui_if_button_data_t {
    int button_id;
    int active;
    uint8_t pressed;
    ui_if_button_key_fn key_handler;
    ui_if_lang_str_t* titles;
    std::map<int, ui_if_lang_str_t>* options;  // option index -> language -> text
    uint8_t option_num;
    uint8_t curr_option;
    ui_if_lang_str_t* help;
    ui_if_button_owned_t* owned;
};

// What a button is made from: its texts are the language-0 texts.
struct ui_if_button_creat_t {
    ui_hwnd_t menu = 0;
    int button_id = 0;
    int active = 1;
    WM_CALLBACK* cb = nullptr;
    const char* title = nullptr;
    uint8_t curr_option = 0;
    std::map<int, std::string> options;
};

void ui_if_set_menu_layout(const ui_if_menu_layout_t& layout);

// Windows with room for a record plus the extra bytes; 0 for negative
// extra bytes.
ui_hwnd_t ui_creat_menu(int x, int y, int xsize, int ysize, int flags, WM_CALLBACK* cb, int extra_bytes);
ui_hwnd_t ui_create_button(int x, int y, int xsize, int ysize, ui_hwnd_t parent, int flags, WM_CALLBACK* cb,
                           int extra_bytes);
// A menu window at the layout's place with its record: the key word (a
// copy), the title as the language-0 title, the selected button id (one
// that names no button means none).
ui_hwnd_t ui_if_creat_menu(const char* title, WM_CALLBACK* cb, const char* key_word, uint8_t pitch_on_button,
                           int extra_bytes);
// A button window in its menu at the layout's place for its id, entered in
// the menu's button map; the option count is the number of option texts.
ui_hwnd_t ui_if_create_button(const ui_if_button_creat_t& creat);

// Menu records (argument: the menu window).
ui_if_menu_data_t* ui_if_get_menu_data(ui_hwnd_t menu);
const char* ui_if_get_menu_check_key_word(ui_hwnd_t menu);
// A copy of the button map (a missing id reads as handle 0).
std::map<int, ui_hwnd_t> ui_if_get_button_hwnd(ui_hwnd_t menu);
const char* ui_if_get_menu_title_str(ui_hwnd_t menu, int lang_id);
void ui_if_save_menu_titles_str(ui_hwnd_t menu, int lang_id, const char* s);
void ui_if_set_main_help(ui_hwnd_t menu, int lang_id, const char* s);
const char* ui_if_get_main_help(ui_hwnd_t menu, int lang_id);
void ui_if_save_button_titles_str(ui_hwnd_t menu, int button_id, int lang_id, const char* s);
// Only for an option index below the button's option count.
void ui_if_save_button_options_str(ui_hwnd_t menu, int button_id, int lang_id, int option, const char* s);
void ui_if_set_button_help(ui_hwnd_t menu, int button_id, int lang_id, const char* s);

// Raises the menu window to the top and gives it the focus.
void ui_if_set_menu_active(ui_hwnd_t menu);
// The selected button's id (one that names no button means none); 255 on
// refusal.
uint8_t ui_if_get_pitch_on_button_id(ui_hwnd_t menu);
// When a button is selected: repaints it and leaves none selected (the
// number of buttons); otherwise nothing.
void ui_if_clear_pitch_on_button(ui_hwnd_t menu);

// Button records (argument: the button window).
ui_if_button_data_t* ui_if_get_button_data(ui_hwnd_t button);
int ui_if_get_button_id_from_hwnd(ui_hwnd_t button);  // 0 on refusal
const char* ui_if_get_button_title_str(ui_hwnd_t button, int lang_id);
uint8_t ui_if_get_button_option_num(ui_hwnd_t button);
const char* ui_if_get_button_option_str(ui_hwnd_t button, int option, int lang_id);
const char* ui_if_get_button_help(ui_hwnd_t button, int lang_id);
// An option below the count becomes current, another is reported and
// changes nothing; the button is repainted either way.
void ui_if_set_button_curr_option(ui_hwnd_t button, int option);
// The current option, or 255 when it is not below the count or on refusal.
uint8_t ui_if_get_button_curr_option(ui_hwnd_t button);
// A button that is not active takes no soft key and is never drawn
// selected. Each setter stores and repaints; the getters give 0 on refusal.
void ui_if_set_button_active(ui_hwnd_t button, int active);
int ui_if_get_button_active(ui_hwnd_t button);
// The pressed mark.
void ui_if_set_button_paint_state(ui_hwnd_t button, int pressed);
int ui_if_get_button_paint_state(ui_hwnd_t button);
// Makes the button its menu's selected one and repaints it (the button
// selected before is left as it is).
void ui_if_set_pitch_on_button(ui_hwnd_t button);
// 1 when the button is its menu's selected one.
int ui_if_get_button_pitch_on_status(ui_hwnd_t button);

// The menus' builders by menu id (a second builder of an id replaces the
// first).
typedef void (*ui_if_menu_creat_fn)(unsigned menu_id);
void ui_if_register_menu_creat_func(unsigned menu_id, ui_if_menu_creat_fn builder);
// Builds every registered menu, each followed by the menu-string hook with
// its id: ascending ids, the lowest last; first creates "config/ui_data/"
// through the device services when it is missing. Without a menu-string
// hook nothing is built.
void ui_if_menu_wm_creat_init();
