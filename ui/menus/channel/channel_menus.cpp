// Stand-in: the channel function, channel copy, load and output setup menus (channel_menus.h).
#include "ui/menus/channel/channel_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"

void utility_output_setup_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_output_setup_menu"); }
void utility_channel_copy_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_channel_copy_menu"); }
void utility_load_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_load_menu"); }
void channel_function_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "channel_function_menu"); }
