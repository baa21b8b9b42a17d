// Stand-in: the parameter panel, the centred panel and the input field until they are built: plain
// windows of their ids and rectangles that paint nothing, with the value
// input frame and the rows' name and value texts; the parameter panel and
// its rows' texts clear their background, so that a rewritten row and the
// place of a closed dialog show what they hold now.
#pragma once

int pui_if_widget_parameter_initialize(int id);
int pui_if_widget_centered_para_window_initialize(int id);
int pui_if_widget_input_field_initialize(int id);

// A parameter name text (ids 5 to 51) or value text (28 to 74) of the
// panels; a null text writes four blanks. 1; 0 with an error line for an id
// outside its range.
int pui_if_set_parameter_name_text(unsigned text_id, const char* text);
int pui_if_set_parameter_value_text(unsigned text_id, const char* text);
