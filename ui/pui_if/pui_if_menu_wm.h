// The soft-key menus by id: the bar's layout, the menu windows by menu id
// with the style and hide state of each of their six buttons, the buttons
// in their seven styles, the selection, current options and hidden
// buttons, the function-key hooks, and the two window procedures: a menu
// window routes the keys that reach it by key type, a button window paints
// itself in its style and hands soft keys and touches to its key handler.
// The ui_lib_if_ facade below is what the menus' builders and the mode
// logic call. UI task only.
#pragma once

#include <stdint.h>

#include <map>
#include <string>

#include "ui/ui_if/ui_if_menu_wm.h"

constexpr unsigned PUI_MENU_ID_COUNT = 98;  // menu ids 0 to 97
constexpr unsigned PUI_BUTTON_COUNT = 6;    // button ids 0 to 5
constexpr unsigned PUI_MESSAGE_DIALOG_MENU = 95;

// Key types, the top byte of a UI key code.
enum {
    PUI_KEY_FUNCTION = 1,
    PUI_KEY_SOFT = 2,
    PUI_KEY_NUMERIC = 3,
    PUI_KEY_ARROW = 4,
    PUI_KEY_KNOB = 5,
};

// What a button shows, painted by pui_draw_button_by_style.
enum {
    PUI_STYLE_TOGGLE = 1,     // two alternative texts (options 0 and 1), the current one marked
    PUI_STYLE_TITLE = 2,      // one title
    PUI_STYLE_OPTION = 3,     // a title and the current one of its option texts
    PUI_STYLE_NONE = 4,       // nothing
    PUI_STYLE_VALUE = 5,      // a title, a second line (option 0) and an arrow
    PUI_STYLE_SKETCH = 6,     // a title over the icon of the wave it names
    PUI_STYLE_CH_COLOUR = 7,  // one title on the current channel's colour
};

int pui_check_menu_id(unsigned menu_id);      // 1 below 98
int pui_check_button_id(unsigned button_id);  // 1 below 6
int pui_get_key_type(int key);

// What a button is made from.
struct pui_button_desc_t {
    unsigned menu_id = 0;
    unsigned button_id = 0;
    int active = 1;
    ui_if_button_key_fn key_handler = nullptr;
    const char* title = nullptr;
    uint8_t curr_option = 0;  // taken only with two or more option texts
    std::map<int, std::string> options;
    uint16_t style = PUI_STYLE_TITLE;
    uint8_t hide_state = 0;
};

// Sets the bar's layout: the menu at (0, 232), 480 x 40; button i at
// (80 i, 0), 78 x 40, the last one 80 wide to reach the right edge.
void pui_init_menu_layout();

// Creates the menu's window (focused for menu 0) and enters it in the
// table; an id of 98 or more, or a window not made, is refused.
void pui_if_creat_menu(unsigned menu_id, uint8_t pitch_on_button, const char* title, const char* key_word);
// The menu's window; 0 for an id of 98 or more or a menu not made.
ui_hwnd_t pui_get_menu_hwnd_by_id(unsigned menu_id);
// The menu's window on top with the focus.
void pui_if_set_curr_menu(unsigned menu_id);

// A button of a made menu in its style and hide state, pressed when it is
// its menu's selected button; its window, or 0 with the refusal.
ui_hwnd_t pui_if_create_button(const pui_button_desc_t& desc);

// Repaints the button: 1, or 0 with the refusal.
int pui_if_redraw_menu_button(unsigned menu_id, unsigned button_id);
// Selects the button: the one selected before loses its pressed mark and
// is repainted, the new one is repainted; 1 when done.
int pui_if_set_menu_select_button(unsigned menu_id, unsigned button_id);
int pui_if_clear_menu_select_button(unsigned menu_id);
// 1 when the button is its menu's selected one.
int pui_if_get_button_pitch_on_state(unsigned menu_id, unsigned button_id);
// An option below the button's option count becomes current (and the
// button is repainted); anything else does nothing.
void pui_if_set_button_curr_option(unsigned menu_id, unsigned button_id, int option);
// The current option of a button with options: 1; else 0, nothing written.
int pui_if_get_button_curr_option(unsigned menu_id, unsigned button_id, uint8_t* option);
// Hides (any non-zero value) or shows the button and repaints it: 1, or 0.
int pui_set_menu_button_show_or_hide(unsigned menu_id, unsigned button_id, int hide);

// A button window's state record: 1, or 0 with the refusal.
int pui_set_button_style(ui_hwnd_t button, uint16_t style);
int pui_get_button_style(ui_hwnd_t button, uint16_t* style);
int pui_set_button_hide_state(ui_hwnd_t button, uint8_t hide_state);
int pui_get_button_hide_state(ui_hwnd_t button, uint8_t* hide_state);
int pui_check_button_hidden(ui_hwnd_t button);
// 1 when the button is active and its menu's selected one: its selected
// look.
int pui_check_button_selected(ui_hwnd_t button);
// The id of the button's menu, and the button's place in it: 1, or 0.
int pui_get_menu_id_by_button_hwnd(ui_hwnd_t button, uint16_t* menu_id);
int pui_get_button_id_by_hwnd(ui_hwnd_t button, uint16_t* button_id);
// Soft keys 1 to 6 are buttons 0 to 5: 1; other key ids 0.
int pui_key_to_button_id(int key_id, uint16_t* button_id);

// A soft key's press of a button: an active button shows the press and its
// window gets the key (from the menu window), which calls the handler.
void pui_deal_button_press(ui_hwnd_t button, int key, int pressed_cnt);

// Up to ten hooks of whole function-key codes, looked at first when a
// function key reaches a menu with pressed count 1; more are ignored.
void pui_register_fkey_hook(uint32_t key, void (*handler)());

// The routing of a key that reached a menu window: nothing for the message
// dialog's menu; otherwise the handler of the key's type, then the
// progress bar's completion check.
void pui_menu_deal_key(ui_hwnd_t menu, int key, int pressed_cnt);
// The button's key handler, for a button of a menu.
void pui_button_deal_key(ui_hwnd_t button, int key, int pressed_cnt);

// The facade. Creators answer 1, or 0 when refused (button id above 5 or a
// text missing; the value and sketch keys also want a menu id of 97 or
// less); each button id must be 0 to 5.
void ui_lib_if_creat_menu(unsigned menu_id, uint8_t pitch_on_button, const char* title, const char* key_word);
int ui_lib_if_create_button(unsigned menu_id, unsigned button_id, const char* title, ui_if_button_key_fn handler);
int ui_lib_if_create_toggle_button(unsigned menu_id, unsigned button_id, const char* first, const char* second,
                                   ui_if_button_key_fn handler);
// The option texts are taken in order while below the count and not null.
int ui_lib_if_create_option_button(unsigned menu_id, unsigned button_id, const char* title,
                                   const char* const* options, int count, ui_if_button_key_fn handler);
int ui_lib_if_create_value_button(unsigned menu_id, unsigned button_id, const char* title, const char* value,
                                  ui_if_button_key_fn handler);
int ui_lib_if_create_sketch_button(unsigned menu_id, unsigned button_id, const char* title,
                                   ui_if_button_key_fn handler);
int ui_lib_if_create_ch_colour_button(unsigned menu_id, unsigned button_id, const char* title,
                                      ui_if_button_key_fn handler);
// A plain button titled " " whose handler does nothing.
int ui_lib_if_create_blank_button(unsigned menu_id, unsigned button_id);
int ui_lib_if_blank_button_cb(uint16_t menu_id, ui_if_key_info_t key, uint16_t button_id);
int ui_lib_if_set_button_curr_option(unsigned menu_id, unsigned button_id, int option);
int ui_lib_if_get_button_curr_option(unsigned menu_id, unsigned button_id, uint8_t* option);
// Selects and repaints.
int ui_lib_if_set_menu_select_button(unsigned menu_id, unsigned button_id);
int ui_lib_if_clear_menu_select_button(unsigned menu_id);
int ui_lib_if_hide_menu_button(unsigned menu_id, unsigned button_id);
int ui_lib_if_show_menu_button(unsigned menu_id, unsigned button_id);
