// Stand-in: the arbitrary-wave selection menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void sampex_menu(unsigned menu_id);
void arb_type_menu(unsigned menu_id);
void built_in_menu(unsigned menu_id);
void built_in_sec_menu(unsigned menu_id);
void built_in_third_menu(unsigned menu_id);
void stored_arb_menu(unsigned menu_id);
void shortcut_menu(unsigned menu_id);

// Not built yet: applying the built-in list's focused wave (noted).
void built_in_ui_apply_focus_wave();
