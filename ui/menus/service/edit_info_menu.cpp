// Stand-in: the system information menu (edit_info_menu.h).
#include "ui/menus/service/edit_info_menu.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Builds the menu through the shared helper; the numeric key hook passes its key on to a second
// helper and returns that answer.
void utility_edit_info_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_edit_info_menu"); }

int service_key_ui_deal_num_key(int key) { return ui_lib_stand_in_pass_key("service_key_ui_deal_num_key", key); }
