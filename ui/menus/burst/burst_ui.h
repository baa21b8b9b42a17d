// Stand-in: the burst menu logic until it is built. Its id maps stay empty,
// it has no gate polarity to name and edits no parameter.
#pragma once

#include <stdint.h>

#include <string>

// Fills the burst menus' own id maps (none yet).
void burst_ui_init_id_maps();
// The text of the burst gate polarity, "Positive" or "Negative": 1 with the
// text; 0 and the text unchanged while there is no polarity to read.
int burst_ui_get_para_polarity_string(std::string* text);

// The menu that edits the focused parameter when it is a burst one: 0,
// none (the menus are not built).
int burst_ui_get_menu_by_focus_para(uint16_t* menu_id);
// Switches the gated burst's polarity; noted.
void burst_ui_switch_polarity();

// Not built yet: reading the burst settings into the UI copy (noted, 0), the
// panel rows, the focus the open menu implies and the preview (noted).
int burst_ui_init_attr();
void burst_ui_update_para_show();
void burst_ui_update_focus_para();
void burst_ui_update_wave_sketch_map_id();
// Opens the first burst menu of the wave: noise 88, pulse 89 (90 gated),
// DC 7, the other waves 86 (87 gated).
void burst_ui_change_menu_by_wave();
