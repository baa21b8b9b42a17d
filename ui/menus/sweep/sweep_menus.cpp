// Stand-in: the sweep menus (sweep_menus.h).
#include "ui/menus/sweep/sweep_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"

void sweep_fst_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "sweep_fst_menu"); }
void sweep_fst_edge_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "sweep_fst_edge_menu"); }
void sweep_sec_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "sweep_sec_menu"); }
void sweep_source_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "sweep_source_menu"); }
