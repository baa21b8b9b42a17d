// Stand-in: the sweep menu logic until it is built. Its id maps stay empty
// and it edits no parameter.
#pragma once

#include <stdint.h>

// Fills the sweep menus' own id maps (none yet).
void sweep_ui_init_id_maps();

// The menu that edits the focused parameter when it is one of this mode's:
// 0, none (the menus are not built).
int sweep_ui_get_menu_id_by_para(uint16_t* menu_id);

// Not built yet: reading the sweep settings into the UI copy (noted, 0), the
// panel rows, the focus the open menu implies and the preview (noted).
int sweep_ui_init_attr();
void sweep_ui_update_para_show();
void sweep_ui_update_focus_para();
void sweep_ui_update_wave_sketch_map_id();
// Opens the first sweep menu: 83 with the external source, else 82.
void sweep_ui_change_menu_by_source();
