// The built-in wave list (screen 5): a grid of 7 rows of 5 name texts
// (children 93 to 127, list position k is child 93 + k) with one page of
// the current category of the built-in catalogue, and the focused name
// shown inverted in the focus text (child 92) over its cell. It lies in the
// parameter panel over the wave preview and the input frame, which it
// hides while it is shown. The knob and the arrow keys move the focus
// within the shown page; a touch on a name focuses it and applies it. The
// screen never writes the configuration itself. UI task only.
#pragma once

#include <stdint.h>

#include "platform/gui/WM.h"

// Creates screen 5, hidden, with its 36 texts: 1; 0 when the parameter
// panel is missing.
int pui_if_widget_built_in_initialize(int id);

// Page of the category made current with its first entry focused, the
// texts set, the list shown.
void ui_lib_built_in_show_list(uint8_t category, uint8_t page);
void ui_lib_built_in_hide_list();
// Screen 5 shown over the wave preview (screen 2) and the input frame
// (screen 4), which are hidden; hiding it shows them again.
void pui_show_built_in_list();
void pui_hide_built_in_list();
// Invalidates the list.
void ui_lib_built_in_redraw_list();

// The 35 names of the current category's page, four blanks where there is
// no entry.
void ui_lib_built_in_update_names();
// The focus text: the current category's focused name over its cell.
void ui_lib_built_in_update_focus_text();
// The text of list position k (0 to 34), or four blanks for null.
void pui_set_built_in_name_text(int k, const char* name);
void pui_set_built_in_focus_text(const char* name);
// Moves the focus text over the cell of a catalogue index (the cell of
// index mod 35: the pages share their cells).
void pui_if_set_built_in_focus_text_name_index(uint8_t index);

// The focus one entry on or back within the shown page, wrapping at its
// ends; left where it is while the category's count is 0.
void ui_lib_built_in_focus_next();
void ui_lib_built_in_focus_prev();
// While menu 11, 12 or 13 is current: knob turn 19 and arrow 40 move the
// focus on, knob turn 20 and arrow 39 back. Otherwise nothing.
void ui_lib_built_in_deal_knob(int key);
void ui_lib_built_in_deal_arrow_key(int key);

// A press on a name text: an entry there is focused and applied at once
// (the arbitrary-wave menus' apply); a blank cell only warns.
void pui_built_in_select_touched_name(const WM_MESSAGE* msg);
