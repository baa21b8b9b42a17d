// Stand-in: the interface menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void utility_interface_menu(unsigned menu_id);
void utility_USBSetup_menu(unsigned menu_id);
void utility_GPIBSetup_menu(unsigned menu_id);
void utility_LANSetup_menu(unsigned menu_id);

// Reloads and redraws the LAN page's addresses while menu 37 is current;
// noted (ui/ui_lib/ui_lib_stand_in.h).
void eth_ui_update_ip_information();

// The address editors' keys: the LAN fields (menu 37, DHCP off) and the
// GPIB field (menu 36) take their keys (0); not built: noted, 1.
int eth_ui_deal_num_key(int key);
int eth_ui_deal_arrow_key(int key);
int gpib_ui_deal_num_key(int key);
int gpib_ui_move_cursor(int key);
// 1 when the model has no LAN interface; 0, the LAN is there.
int eth_ui_get_vxi11_unsupported();
