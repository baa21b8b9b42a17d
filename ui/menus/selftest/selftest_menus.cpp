// Stand-in: the self-test menus (selftest_menus.h).
#include "ui/menus/selftest/selftest_menus.h"

#include <string>

#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Builds the seven self-test menus, all starting on button 0, and offers the hooks that a key goes
// through for the test screens. The plain hooks keep no state: each passes its key and own name to
// one helper and returns its answer. The LED and screen tests' function-key hooks use a second
// helper that also takes a menu number.
void utility_test_cal_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_test_cal_menu"); }
void utility_selftest_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_selftest_menu"); }
void utility_srctest_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_srctest_menu"); }
void utility_keytest_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_keytest_menu"); }
void utility_ledtest_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_ledtest_menu"); }
void utility_touch_adjust_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_touch_adjust_menu"); }
void utility_board_test_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_board_test_menu"); }

int keytest_ui_deal_soft_key(int key) { return ui_lib_stand_in_pass_key("keytest_ui_deal_soft_key", key); }
int keytest_ui_deal_num_key(int key) { return ui_lib_stand_in_pass_key("keytest_ui_deal_num_key", key); }
int keytest_ui_deal_arrow_key(int key) { return ui_lib_stand_in_pass_key("keytest_ui_deal_arrow_key", key); }
// Despite its name this goes through the same helper as the deal hooks; only the function-key
// version below passes menu 56.
int ledtest_ui_block_soft_key(int key) { return ui_lib_stand_in_pass_key("ledtest_ui_block_soft_key", key); }
int ledtest_ui_deal_num_key(int key) { return ui_lib_stand_in_pass_key("ledtest_ui_deal_num_key", key); }
int scrtest_ui_deal_num_key(int key) { return ui_lib_stand_in_pass_key("scrtest_ui_deal_num_key", key); }
int touch_adjust_ui_deal_soft_key(int key) { return ui_lib_stand_in_pass_key("touch_adjust_ui_deal_soft_key", key); }
int touch_adjust_ui_deal_num_key(int key) { return ui_lib_stand_in_pass_key("touch_adjust_ui_deal_num_key", key); }
int touch_adjust_ui_deal_arrow_key(int key) { return ui_lib_stand_in_pass_key("touch_adjust_ui_deal_arrow_key", key); }
int board_test_ui_get_flag() { return 0; }
int keytest_ui_deal_function_key(int key) { return ui_lib_stand_in_pass_key("keytest_ui_deal_function_key", key); }
// The LED test (menu 56) and the screen test (menu 54) drop function keys.
int ledtest_ui_block_function_key(int key)
{
    // The key is joined into the note text because this helper is given no separate key argument:
    // key 3 gives "ledtest_ui_block_function_key 3".
    return ui_lib_stand_in_block_in_menu("ledtest_ui_block_function_key " + std::to_string(key), 56);
}
int scrtest_ui_block_function_key(int key)
{
    return ui_lib_stand_in_block_in_menu("scrtest_ui_block_function_key " + std::to_string(key), 54);
}
int touch_adjust_ui_deal_function_key(int key) { return ui_lib_stand_in_pass_key("touch_adjust_ui_deal_function_key", key); }
