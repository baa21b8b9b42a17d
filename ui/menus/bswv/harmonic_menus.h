// Stand-in: the harmonic menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void harmonic_menu(unsigned menu_id);
void harmonic_type_menu(unsigned menu_id);
