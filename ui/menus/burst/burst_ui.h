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
