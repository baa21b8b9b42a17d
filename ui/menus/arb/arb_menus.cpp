// Stand-in: the arbitrary-wave selection menus (arb_menus.h).
#include "ui/menus/arb/arb_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Gives each arbitrary-wave menu a builder that forwards the caller's id to one shared routine,
// adding the menu's name and its selected button: 1 for arb_type_menu, 0 for the others.
void sampex_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "sampex_menu"); }
void arb_type_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 1, "arb_type_menu"); }
void built_in_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "built_in_menu"); }
void built_in_sec_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "built_in_sec_menu"); }
void built_in_third_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "built_in_third_menu"); }
void stored_arb_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "stored_arb_menu"); }
void shortcut_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "shortcut_menu"); }

// Only notes the call; no wave is changed here.
VEK_STAND_IN void built_in_ui_apply_focus_wave() { ui_lib_stand_in_note("built_in_ui_apply_focus_wave"); }
