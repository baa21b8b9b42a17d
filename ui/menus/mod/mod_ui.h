// Stand-in: the modulation menu logic until it is built. Its id maps stay
// empty, it has no polarity to name and edits no parameter.
#pragma once

#include <stdint.h>

#include <string>

// Fills the modulation menus' own id maps (none yet).
void mod_ui_init_id_maps();
// The text of the modulation polarity, "Positive" or "Negative": 1 with the
// text; 0 and the text unchanged while there is no polarity to read.
int mod_ui_get_para_polarity_string(std::string* text);

// The menu that edits the focused parameter when it is one of this mode's:
// 0, none (the menus are not built).
int mod_ui_get_menu_id_by_para(uint16_t* menu_id);

// Not built yet: reading the mod settings into the UI copy (noted, 0), the
// panel rows, the focus the open menu implies and the preview (noted).
int mod_ui_init_attr();
void mod_ui_update_para_show();
void mod_ui_update_focus_para();
void mod_ui_update_wave_sketch_map_id();
// Opens the menu of the configuration's modulation type (AM 73, FM 74,
// PM 75, FSK 76, ASK 77, PSK 78, DSB-AM 79, PWM 80): 1; 0 for another type.
int mod_ui_change_menu_by_mod_type();
// Not built yet: making the UI shape the modulating shape of the current
// type (noted, 0), and selecting its key in the current shape menu (noted).
int mod_ui_switch_mod_shape(int shape);
void mod_ui_update_menu_shape_focus_button();
