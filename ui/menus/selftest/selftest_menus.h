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
