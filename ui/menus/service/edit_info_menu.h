// Stand-in: the system information menu until it is built: its builder makes the menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void utility_edit_info_menu(unsigned menu_id);

// Takes every numeric key (0) for the hidden service entry while the
// system-information page (menu 52) is current; not built: noted, 1.
int service_key_ui_deal_num_key(int key);
