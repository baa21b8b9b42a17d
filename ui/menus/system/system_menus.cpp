// Stand-in: the system settings menus (system_menus.h).
#include "ui/menus/system/system_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

void utility_system_fst_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_system_fst_menu"); }
void utility_number_format_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_number_format_menu"); }
void utility_system_sec_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_system_sec_menu"); }
void utility_scrnsvr_fst_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_scrnsvr_fst_menu"); }
void utility_scrnsvr_sec_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_scrnsvr_sec_menu"); }

void number_format_ui_update_from_cfg() { ui_lib_stand_in_note("number_format_ui_update_from_cfg"); }
