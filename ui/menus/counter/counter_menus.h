// Stand-in: the frequency counter menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void utility_counter_menu(unsigned menu_id);
void utility_counter_setup_menu(unsigned menu_id);
