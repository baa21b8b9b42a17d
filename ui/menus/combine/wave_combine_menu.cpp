// Stand-in: the wave combine menu (wave_combine_menu.h).
#include "ui/menus/combine/wave_combine_menu.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"

void utility_wave_combine_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_wave_combine_menu"); }
