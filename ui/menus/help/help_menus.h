// Stand-in: the help menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void utility_help_menu(unsigned menu_id);
void utility_help_select_menu(unsigned menu_id);

// Opens the focused help topic while the topic list (menu 39) is current;
// not built: noted.
void help_ui_knob_press();
