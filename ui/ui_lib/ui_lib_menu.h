// Stand-in: the menu switching of the parameter model until it is built.
// The current menu is the start state's (menu 2 of channel 1); the first
// synchronisation from the configuration does nothing; the menus'
// callbacks are kept as registered, the on_enter run at once; no number
// entry is ever active, so ending one changes nothing, and there is no
// keypad key map to set. The runs are counted for tests.
#pragma once

#include <stdint.h>

// The current channel's current menu: 1.
int ui_lib_if_get_curr_menu_id(uint16_t* menu_id);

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

// Switches to the menu; noted (ui_lib_stand_in.h), the current menu stays.
void ui_lib_if_switch_menu(uint16_t menu_id);

// Ends the number entry in progress (the keypad's facade).
void ui_lib_if_clear_num_input();
// Sets the keypad's key map: the digit keys, the point and the sign.
void ui_lib_init_num_input_key_map();

// For tests: how many times the synchronisation ran, the callbacks kept for
// a menu (all null when none), and how many times an entry was ended.
int ui_lib_sync_ui_from_cfg_runs();
ui_lib_menu_ops_t ui_lib_menu_ops_of(uint16_t menu_id);
int ui_lib_if_clear_num_input_runs();
