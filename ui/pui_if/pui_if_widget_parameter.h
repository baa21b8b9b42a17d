// Stand-in: the parameter panel, the centred panel and the input field until they are built: plain
// windows of their ids and rectangles that paint nothing, with the value
// input frame and the rows' name and value texts.
#pragma once

int pui_if_widget_parameter_initialize(int id);
int pui_if_widget_centered_para_window_initialize(int id);
int pui_if_widget_input_field_initialize(int id);
