// Stand-in: the unit menus of the value entry (ui_lib_unit_menus.h).
#include "ui/ui_lib/ui_lib_unit_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

void freq_units_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "freq_units_menu"); }
void time_units_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "time_units_menu"); }
void ampl_units_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "ampl_units_menu"); }
void level_units_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "level_units_menu"); }
void trig_level_units_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "trig_level_units_menu"); }
void offset_units_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "offset_units_menu"); }
void phase_units_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 3, "phase_units_menu"); }
void rate_units_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 3, "rate_units_menu"); }
void cycle_units_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 3, "cycle_units_menu"); }
void srate_units_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "srate_units_menu"); }
void load_units_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 1, "load_units_menu"); }
void ampl_and_dbc_units_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "ampl_and_dbc_units_menu"); }
void no_units_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 3, "no_units_menu"); }

int ui_lib_if_show_unit_menu()
{
    ui_lib_stand_in_note("show_unit_menu");
    return 1;
}
