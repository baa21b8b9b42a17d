// Stand-in: the built-in wave list until it is built: a plain window of
// its id and rectangle in the parameter panel that paints nothing.
#pragma once

int pui_if_widget_built_in_initialize(int id);

// Moves the built-in list's selection (39 and 40 in opposite directions)
// while menu 11, 12 or 13 is current; not built: noted.
void ui_lib_built_in_deal_arrow_key(int key);

// Hides the built-in list (screen 5) and shows the wave preview (screen 2);
// invalidates the list.
void ui_lib_built_in_hide_list();
void ui_lib_built_in_redraw_list();
