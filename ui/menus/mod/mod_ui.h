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
