// A parameter's value analysed into what the panel shows: the display
// unit, the number with that unit's decimals through the number format,
// the unit text, and the digits laid out in 18 places with the point, the
// sign and the cursor on the units digit. The panel row of every parameter
// and where its value lies on the screen; the digit cursor that the arrow
// keys move and the knob step on the focused parameter, with the cursor
// put back on its decade after the value was set and read again.
#pragma once

#include <stdint.h>

#include "ui/ui_lib/ui_lib_data.h"

// Rebuilds the record's texts and digits from its value in base units (or
// shows its replacement text). 1; 0 for a null record or one without a
// value-to-unit function. A number of more than 18 digits keeps its 18 most
// significant ones, and the cursor stays inside them.
int analyse_para_info(ui_lib_para_data_t* record);
// Stores the value (base units) in the parameter's record and analyses it.
// 0 when the id has no record.
int ui_lib_if_set_para_show_value(ui_lib_para_id_t id, double value);

// The parameter's fixed panel row (ids 1 to 108; id 104 by the current
// menu). 0 for another id or a null output.
int ui_lib_if_get_para_show_line(uint16_t* row, ui_lib_para_id_t id);
// Puts the parameter into its fixed panel row; 0 with a warning line when it
// has none.
int ui_lib_if_set_para_show(ui_lib_para_id_t id);
// 1 while a keypad entry is active and the row holds the focused parameter.
int ui_lib_if_check_num_input_row(uint16_t row);
// The text of the row's value: the keypad's text while an entry is active
// there; else the row's parameter read again from the configuration and
// shown. Null for a row of 47 or more or a parameter without a record.
const char* ui_lib_if_get_show_value_str(uint16_t row);

// Where the parameter's value lies in the parameter panel, and where its
// input field goes on the screen (5 left of it and 24 down). 1; 0 for a
// parameter without a place (0, 0) or a null output.
int ui_lib_if_get_value_pos(ui_lib_para_id_t id, int* x, int* y);
int ui_lib_if_get_para_input_pos(ui_lib_para_id_t id, int* x, int* y);
// The same for the focused parameter; 0 when none is focused.
int ui_lib_if_get_focus_value_pos(int* x, int* y);
int ui_lib_if_get_focus_input_pos(int* x, int* y);

// The digit cursor of the focused parameter; each answers 0 when no
// parameter is focused. Key 39 moves it left, 40 right, within the
// parameter's limits.
int ui_lib_if_move_cursor(int key);
// The cursor on the units digit.
int ui_lib_if_reset_cursor();
// One knob step, key 19 up or 20 down, of the digit under the cursor: the
// new value in base units (a cursor past the digits multiplies or divides
// by ten).
int ui_lib_if_get_knob_value(int key, double* value);
// Keeps the cursor's decade for the restore after the value was set.
int ui_lib_if_save_cursor_exp();
// Puts the cursor back on the kept decade once the new value (base units)
// was read again; it stays on the units digit after a clamped offset or
// delay, a delay below a nanosecond, a phase of 360 or more, or when the
// decade is not shown.
int ui_lib_if_restore_cursor(double value);
// The character under the cursor: its digit, or the unit's first
// character past the digits.
int ui_lib_if_get_cursor_char(char* c);
// The width in pixels of what the row shows left of the cursor, in the font
// that paints the row.
int ui_lib_if_get_cursor_offset(uint16_t* px);
