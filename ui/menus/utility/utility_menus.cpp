// Stand-in: the utility menus (utility_menus.h).
#include "ui/menus/utility/utility_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"

// The menu table holds these three under ids 31, 32 and 41; the id received is passed on
// unchanged.
void utility_fst_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_fst_menu"); }
void utility_sec_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_sec_menu"); }
void utility_voltage_overload_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_voltage_overload_menu"); }
