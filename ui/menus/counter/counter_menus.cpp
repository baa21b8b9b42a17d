// Stand-in: the frequency counter menus (counter_menus.h).
#include "ui/menus/counter/counter_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"

void utility_counter_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_counter_menu"); }
void utility_counter_setup_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_counter_setup_menu"); }
