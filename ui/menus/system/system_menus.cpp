// Stand-in: the system settings menus (system_menus.h).
#include "ui/menus/system/system_menus.h"

#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_id_map.h"
#include "ui/ui_lib/ui_lib_number_format.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

void utility_system_fst_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_system_fst_menu"); }
void utility_number_format_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_number_format_menu"); }
void utility_system_sec_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_system_sec_menu"); }
void utility_scrnsvr_fst_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_scrnsvr_fst_menu"); }
void utility_scrnsvr_sec_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_scrnsvr_sec_menu"); }

// The configuration's decimal point and separator become the UI's number
// format; a failed read (a negative code) keeps the UI's. The format
// menu's options are left to that menu (noted).
void number_format_ui_update_from_cfg()
{
    int ui = 0;
    const int point = cfg_if_get_number_format_point();
    if (point >= 0 && ui_lib_point_cfg_to_ui(&point, &ui) == 1) {
        ui_lib_if_set_number_format_point(ui);
    }
    const int separator = cfg_if_get_number_format_seperator();
    if (separator >= 0 && ui_lib_separator_cfg_to_ui(&separator, &ui) == 1) {
        ui_lib_if_set_number_format_separator(ui);
    }
    ui_lib_stand_in_note("number_format_ui_update_from_cfg");
}
