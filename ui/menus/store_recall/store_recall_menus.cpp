// Stand-in: the store/recall menus (store_recall_menus.h).
#include "ui/menus/store_recall/store_recall_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"

void store_recall_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "store_recall_menu"); }
void store_recall_delete_state_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 4, "store_recall_delete_state_menu"); }
void store_recall_copy_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "store_recall_copy_menu"); }
