// Stand-in: the system settings menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void utility_system_fst_menu(unsigned menu_id);
void utility_number_format_menu(unsigned menu_id);
void utility_system_sec_menu(unsigned menu_id);
void utility_scrnsvr_fst_menu(unsigned menu_id);
void utility_scrnsvr_sec_menu(unsigned menu_id);

// Reads the decimal mark and the group separator from the configuration
// into the number format; noted (ui/ui_lib/ui_lib_stand_in.h), as the
// format menu's options are not set yet.
void number_format_ui_update_from_cfg();
