// Stand-in: the sweep menu logic (sweep_ui.h).
#include "ui/menus/sweep/sweep_ui.h"

void sweep_ui_init_id_maps() {}
