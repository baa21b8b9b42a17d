// Stand-in: the burst menu logic until it is built. Its id maps stay empty
// and it has no gate polarity to name.
#pragma once

#include <string>

// Fills the burst menus' own id maps (none yet).
void burst_ui_init_id_maps();
// The text of the burst gate polarity, "Positive" or "Negative": 1 with the
// text; 0 and the text unchanged while there is no polarity to read.
int burst_ui_get_para_polarity_string(std::string* text);
