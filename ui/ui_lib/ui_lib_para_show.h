// A parameter's value analysed into what the panel shows: the display
// unit, the number with that unit's decimals through the number format,
// the unit text, and the digits laid out in 18 places with the point, the
// sign and the cursor on the units digit. Only the analysis is here so far.
#pragma once

#include "ui/ui_lib/ui_lib_data.h"

// Rebuilds the record's texts and digits from its value in base units (or
// shows its replacement text). 1; 0 for a null record or one without a
// value-to-unit function.
int analyse_para_info(ui_lib_para_data_t* record);
// Stores the value (base units) in the parameter's record and analyses it.
// 0 when the id has no record.
int ui_lib_if_set_para_show_value(ui_lib_para_id_t id, double value);
