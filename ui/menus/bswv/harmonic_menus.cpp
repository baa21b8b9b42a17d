// Stand-in: the harmonic menus (harmonic_menus.h).
#include "ui/menus/bswv/harmonic_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"

// Both builders hand the caller's menu id unchanged to one shared helper, with button 0 selected.
void harmonic_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "harmonic_menu"); }
void harmonic_type_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "harmonic_type_menu"); }
