// Stand-in: the unit menus of the value entry until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void freq_units_menu(unsigned menu_id);
void time_units_menu(unsigned menu_id);
void ampl_units_menu(unsigned menu_id);
void level_units_menu(unsigned menu_id);
void trig_level_units_menu(unsigned menu_id);
void offset_units_menu(unsigned menu_id);
void phase_units_menu(unsigned menu_id);
void rate_units_menu(unsigned menu_id);
void cycle_units_menu(unsigned menu_id);
void srate_units_menu(unsigned menu_id);
void load_units_menu(unsigned menu_id);
void ampl_and_dbc_units_menu(unsigned menu_id);
void no_units_menu(unsigned menu_id);

// Opens the unit menu of the focused parameter; 1 lets the key go on into
// the number entry. Not built: noted, 1.
int ui_lib_if_show_unit_menu();
