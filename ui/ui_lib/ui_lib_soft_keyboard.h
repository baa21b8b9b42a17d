// Stand-in: the on-screen keyboard's menu until it is built: its builder makes the menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void soft_keyboard_menu(unsigned menu_id);

// The keyboard's numeric (types '.', '+', '0' to '9') and arrow keys (move
// its cursor), taken (0) while menu 96 is current; not built: noted, 1.
int ui_lib_soft_keyboard_deal_num_key(int key);
int ui_lib_soft_keyboard_deal_arrow_key(int key);
