// Menu switching of the parameter model: each channel's current and last
// soft-key menu, the switch with its callbacks and the windows around the
// menu bar, the menus' callbacks, the focus, the first synchronisation
// from the configuration and a window move, and the facade of the keypad's
// number entry (ui_lib_num_input.h). UI task only.
#pragma once

#include <stdint.h>

#include "ui/ui_if/ui_if_wm.h"

typedef uint16_t ui_lib_para_id_t;

// The current channel's current and last menus: 1; 0 for a null output.
int ui_lib_if_get_curr_menu_id(uint16_t* menu_id);
int ui_lib_if_get_last_menu_id(uint16_t* menu_id);
// Makes the menu the current channel's (or the channel's) current menu:
// the menu left becomes the last one unless either is the message dialog
// (95); the same menu changes nothing. 1; 0 for a menu of 98 or more or a
// channel of 2 or more, nothing changed.
int ui_lib_if_set_curr_menu_id(uint16_t menu_id);
int ui_lib_set_ch_curr_menu_id(uint16_t ch, uint16_t menu_id);
// Makes the menu of the channel's wave (2 + wave) its current menu, drawing
// nothing: 1; 0 for a wave above 6.
int ui_lib_set_ch_menu_by_wave(uint16_t ch);

// Focuses the parameter (0: none); 0 for an id of 112 or more. While the
// channels are independent the phase (9) cannot take the focus: the focus
// stays and the answer is 1.
int ui_lib_if_set_focus_para(ui_lib_para_id_t id);

// The first synchronisation after start-up: the UI data, panel rows and
// focus from the configuration, then the menu of the current run mode
// (its answer).
int ui_lib_sync_ui_from_cfg();

// The four callbacks of one soft-key menu, each may be null: on entering it
// (before it becomes current), after it became current, and on a knob turn
// (key 19 or 20) or press (21) while it is current (1: taken).
struct ui_lib_menu_ops_t {
    void (*on_enter)(uint16_t menu_id) = nullptr;
    void (*on_refresh)() = nullptr;
    int (*on_knob_turn)(uint16_t menu_id, int key) = nullptr;
    int (*on_knob_press)(uint16_t menu_id, int key) = nullptr;
};
// For an id of 97 or less: on_enter runs at once, then the callbacks are
// kept for the id; 1. 0 for a larger id, nothing kept.
int ui_lib_if_register_menu_ops(uint16_t menu_id, ui_lib_menu_ops_t ops);

// The menu's callbacks: 1; 0 for an id of 98 or more or a null output.
int ui_lib_if_get_menu_ops(uint16_t menu_id, ui_lib_menu_ops_t* ops);
// Keeps the callbacks without running on_enter: 1; 0 for an id above 97.
int ui_lib_if_store_menu_ops(uint16_t menu_id, ui_lib_menu_ops_t ops);

// Opens the menu: the Store/Recall LED when coming from menu 10, the
// menu's on_enter, the menu made current and its window active, its
// on_refresh, then the mode windows (not for a unit menu), the channel
// bar, the input windows and the menu switch hook. A menu of 98 or more
// runs no callbacks and is not made current; the windows are refreshed all
// the same. Always 1.
int ui_lib_if_switch_menu(uint16_t menu_id);
// Switches to the current channel's last menu: 1; 0 and a warning when it
// cannot be read. Two in a row go back and forth between two menus.
int ui_lib_if_rebound_last_menu();

// Moves the window to the screen position: 1; 0 for handle 0.
int ui_lib_if_move_window_to(ui_hwnd_t hwnd, int x, int y);

// The keypad's facade over its one entry (ui_lib_num_input.h): ends the
// entry; 1 while one is active; its display text and value; adds a key;
// sets one of the key map's 12 entries. A cursor key with an entry active:
// the left arrow (39) deletes the last typed character, the others do
// nothing; with none, the focused value's digit cursor moves. The key map:
// keys 9 to 18 type '0' to '9', key 7 the point, key 8 the sign.
void ui_lib_if_clear_num_input();
int ui_lib_if_check_num_input_active();
const char* ui_lib_if_get_num_input_str();
double ui_lib_if_get_num_input_value();
void ui_lib_if_add_num_input_key(int key);
void ui_lib_if_set_num_input_key_map(int index, int key);
int ui_lib_if_deal_cursor_key(int key);
void ui_lib_init_num_input_key_map();

// For tests: how many times the synchronisation ran, and how many times an
// entry was ended.
int ui_lib_sync_ui_from_cfg_runs();
int ui_lib_if_clear_num_input_runs();
