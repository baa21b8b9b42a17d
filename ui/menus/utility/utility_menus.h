// Stand-in: the utility menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void utility_fst_menu(unsigned menu_id);
void utility_sec_menu(unsigned menu_id);
void utility_voltage_overload_menu(unsigned menu_id);
