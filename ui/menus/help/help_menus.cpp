// Stand-in: the help menus (help_menus.h).
#include "ui/menus/help/help_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Two menu builders share one helper and differ in the starting button, 0 here and 5 for the
// select menu; the knob press is only noted.
void utility_help_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_help_menu"); }
void utility_help_select_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 5, "utility_help_select_menu"); }

void help_ui_knob_press() { ui_lib_stand_in_note("help_ui_knob_press"); }
