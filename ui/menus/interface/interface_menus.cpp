// Stand-in: the interface menus (interface_menus.h).
#include "ui/menus/interface/interface_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Builds the four interface menus through a shared helper and offers key hooks for the address
// editors. The hooks keep no cursor or text of their own: each hands its key and its own name to
// one helper and returns that helper's answer unchanged.
void utility_interface_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_interface_menu"); }
void utility_USBSetup_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_USBSetup_menu"); }
// The GPIB menu is the one of the four that starts on button 4.
void utility_GPIBSetup_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 4, "utility_GPIBSetup_menu"); }
void utility_LANSetup_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_LANSetup_menu"); }

void eth_ui_update_ip_information() { ui_lib_stand_in_note("eth_ui_update_ip_information"); }

int eth_ui_deal_num_key(int key) { return ui_lib_stand_in_pass_key("eth_ui_deal_num_key", key); }
int eth_ui_deal_arrow_key(int key) { return ui_lib_stand_in_pass_key("eth_ui_deal_arrow_key", key); }
int gpib_ui_deal_num_key(int key) { return ui_lib_stand_in_pass_key("gpib_ui_deal_num_key", key); }
int gpib_ui_move_cursor(int key) { return ui_lib_stand_in_pass_key("gpib_ui_move_cursor", key); }
int eth_ui_get_vxi11_unsupported() { return 0; }
