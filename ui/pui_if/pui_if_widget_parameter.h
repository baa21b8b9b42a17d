// The parameter panel (screen 1) with its rows 0 to 10 (names 5 to 15,
// values 28 to 38) and the input frame around the focused value (window
// 4); the centred panel (screen 37, hidden) with rows 16 to 22 (names 21
// to 27, values 44 to 50); the input field of a keypad entry (screen 38,
// hidden). A touch on a row's texts focuses its parameter; a touch on the
// input frame while the load has the focus opens the load menu. UI task
// only.
#pragma once

#include "ui/pui_if/pui_if_text.h"

int pui_if_widget_parameter_initialize(int id);
int pui_if_widget_centered_para_window_initialize(int id);
int pui_if_widget_input_field_initialize(int id);

// A parameter name text (ids 5 to 86) or value text (28 to 74) of the
// panels; a null name writes four blanks, a null value eight. 1; 0 with an
// error line for an id outside its range.
int pui_if_set_parameter_name_text(unsigned text_id, const char* text);
int pui_if_set_parameter_value_text(unsigned text_id, const char* text);

// A shown, see-through child window holding one text widget of its size:
// 1; 0 with "[PUI]create parameter text fail !" and the ids, handles, font
// and text when it cannot be made.
int pui_creat_para_text(ui_hwnd_t parent, unsigned child_id, WM_CALLBACK* cb, const pui_rect_t* rect,
                        const GUI_FONT* font, GUI_COLOR color, int align, const char* text);

// The panel with its input frame, or the input frame alone, invalidated.
void pui_redraw_para_panel();
void pui_redraw_input_frame();
// The input frame (window 4): moved to the screen position, hidden, shown.
void pui_move_input_frame(int x, int y);
void pui_hide_input_frame();
void pui_show_input_frame();
// The input field (screen 38): each 1.
int pui_show_input_field();
int pui_hide_input_field();
int pui_raise_input_field();
int pui_redraw_input_field();
void pui_move_input_field(int x, int y);
// The centred panel (screen 37): each 1.
int pui_show_centered_panel();
int pui_hide_centered_panel();
int pui_raise_centered_panel();
int pui_redraw_centered_panel();

// The panel row (0 to 22) of a name (5 to 27) or value (28 to 50) text: 1;
// 0 with a warning for another id.
int pui_get_para_line_by_child_window_id(unsigned child_id, uint16_t* row);
// A touch press on a row's name or value text (the message's window): an
// empty row is only logged. Otherwise its parameter is focused when it may
// be (not the Sampex length, nor the phase while burst runs or the channels
// are independent), then the panel is rewritten, the wave windows
// redrawn, a keypad entry ended and an open unit menu left.
void pui_do_touch_on_para_text(const WM_MESSAGE* msg);
