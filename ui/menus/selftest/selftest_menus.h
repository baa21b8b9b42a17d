// Stand-in: the self-test menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void utility_test_cal_menu(unsigned menu_id);
void utility_selftest_menu(unsigned menu_id);
void utility_srctest_menu(unsigned menu_id);
void utility_keytest_menu(unsigned menu_id);
void utility_ledtest_menu(unsigned menu_id);
void utility_touch_adjust_menu(unsigned menu_id);
void utility_board_test_menu(unsigned menu_id);

// The test screens' key hooks: each takes the key (0) only while its menu
// is current (key test 55, LED test 56, screen test 54, touch adjustment
// 57); no test screen is built, so each notes the key and passes it on (1).
int keytest_ui_deal_soft_key(int key);
int keytest_ui_deal_num_key(int key);
int keytest_ui_deal_arrow_key(int key);
int ledtest_ui_block_soft_key(int key);
int ledtest_ui_deal_num_key(int key);
int scrtest_ui_deal_num_key(int key);
int touch_adjust_ui_deal_soft_key(int key);
int touch_adjust_ui_deal_num_key(int key);
int touch_adjust_ui_deal_arrow_key(int key);
// The board-test flag of menu 51: 0, no board test runs.
int board_test_ui_get_flag();

// The test screens' function-key hooks (menus 54 to 57): noted, 1 (pass
// on).
int keytest_ui_deal_function_key(int key);
int ledtest_ui_block_function_key(int key);
int scrtest_ui_block_function_key(int key);
int touch_adjust_ui_deal_function_key(int key);
