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
