// Stand-in: the menu switching of the parameter model until it is built.
// The current menu is the UI data's and nothing switches it yet; the first
// synchronisation from the configuration does nothing; the menus'
// callbacks are kept as registered, the on_enter run at once; no number
// entry is ever active, so ending one changes nothing, a typed key is only
// noted (ui_lib_stand_in.h), and there is no keypad key map to set. The
// runs are counted for tests. Setting the focus is built.
#pragma once

#include <stdint.h>

typedef uint16_t ui_lib_para_id_t;

// The current channel's current menu, as the UI data holds it.
int ui_lib_if_get_curr_menu_id(uint16_t* menu_id);

// Focuses the parameter (0: none); 0 for an id of 112 or more. While the
// channels are independent the phase (9) cannot take the focus: the focus
// stays and the answer is 1.
int ui_lib_if_set_focus_para(ui_lib_para_id_t id);

// The first synchronisation after start-up; 0, since nothing is
// synchronised yet.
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

// Switches to the menu; noted (ui_lib_stand_in.h), the current menu stays.
void ui_lib_if_switch_menu(uint16_t menu_id);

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

// For tests: how many times the synchronisation ran, the callbacks kept for
// a menu (all null when none), and how many times an entry was ended.
int ui_lib_sync_ui_from_cfg_runs();
ui_lib_menu_ops_t ui_lib_menu_ops_of(uint16_t menu_id);
int ui_lib_if_clear_num_input_runs();
