// Stand-in: the sweep menu logic (sweep_ui.h).
#include "ui/menus/sweep/sweep_ui.h"

void sweep_ui_init_id_maps() {}

int sweep_ui_get_menu_id_by_para(uint16_t*) { return 0; }
