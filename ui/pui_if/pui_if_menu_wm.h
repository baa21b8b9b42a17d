// The soft-key menus by id: the layout of the bar, the creation of a menu
// window with its id and the table of menu windows by id. The menu
// window's key routing stands in until the key dispatch is built: it only
// notes the keys it is given, which tests read.
#pragma once

#include <stdint.h>

#include <vector>

#include "ui/ui_if/ui_if_wm.h"

constexpr unsigned PUI_MENU_ID_COUNT = 98;  // menu ids 0 to 97

// Sets the bar's layout: the menu at (0, 232), 480 x 40; button i at
// (80 i, 0), 78 x 40, the last one 80 wide to reach the right edge.
void pui_init_menu_layout();

// Creates the menu's window (focused for menu 0) and enters it in the
// table; an id of 98 or more, or a window not made, is refused.
void pui_if_creat_menu(unsigned menu_id, uint8_t pitch_on_button, const char* title, const char* key_word);

// The menu's window; 0 for an id of 98 or more or a menu not made.
ui_hwnd_t pui_get_menu_hwnd_by_id(unsigned menu_id);

// The menu window's handling of a key that reached it.
void pui_menu_deal_key(ui_hwnd_t menu, int key, int pressed_cnt);

// For tests: the keys the menu windows were given, oldest first.
struct pui_menu_key_seen_t {
    ui_hwnd_t menu;
    int key, pressed_cnt;
};
const std::vector<pui_menu_key_seen_t>& pui_menu_keys_seen();
