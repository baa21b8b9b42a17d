// Stand-in: the sweep menu logic until it is built. Its id maps stay empty
// and it edits no parameter.
#pragma once

#include <stdint.h>

// Fills the sweep menus' own id maps (none yet).
void sweep_ui_init_id_maps();

// The menu that edits the focused parameter when it is one of this mode's:
// 0, none (the menus are not built).
int sweep_ui_get_menu_id_by_para(uint16_t* menu_id);
