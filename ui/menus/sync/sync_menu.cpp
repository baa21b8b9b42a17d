// Stand-in: the sync output menu (sync_menu.h).
#include "ui/menus/sync/sync_menu.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"

void utility_sync_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_sync_menu"); }
