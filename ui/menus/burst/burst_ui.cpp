// Stand-in: the burst menu logic (burst_ui.h).
#include "ui/menus/burst/burst_ui.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

void burst_ui_init_id_maps() {}

int burst_ui_get_para_polarity_string(std::string*) { return 0; }

int burst_ui_get_menu_by_focus_para(uint16_t*) { return 0; }
void burst_ui_switch_polarity() { ui_lib_stand_in_note("burst_ui_switch_polarity"); }
