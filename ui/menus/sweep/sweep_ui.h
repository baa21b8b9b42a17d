// Stand-in: the sweep menu logic until it is built. Its id maps stay empty.
#pragma once

// Fills the sweep menus' own id maps (none yet).
void sweep_ui_init_id_maps();
