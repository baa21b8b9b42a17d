// The on-screen keyboard's text model and menu 96: a name picked from a
// 39-character alphabet with the Up and Down keys or the knob, typed on
// the numeric keys, edited at a text cursor moved by the arrow keys, and
// saved as the current settings under that name in the browser's folder.
// Mode 1, the file-name entry, is the one the store/recall menu opens; it
// keeps its name (at most 14 characters, "STATE01" at first) for the whole
// run. UI task only.
#pragma once

#include <stdint.h>

constexpr int UI_LIB_SOFT_KEYBOARD_CHARS = 39;
constexpr int UI_LIB_SOFT_KEYBOARD_FILE_NAME = 1;

// Menu 96: Up, Down, Select, Delete, Save, Return, with its callbacks.
void soft_keyboard_menu(unsigned menu_id);

void ui_lib_soft_keyboard_set_mode(int mode);
int ui_lib_soft_keyboard_get_mode();
// The current mode's text (a copy, terminated; empty for a mode without
// one); storing keeps at most 15 characters of the given text.
const char* ui_lib_soft_keyboard_get_text();
void ui_lib_soft_keyboard_store_text(const char* text);
// The text cursor, kept within the text.
void ui_lib_soft_keyboard_set_cursor(int pos);
int ui_lib_soft_keyboard_get_cursor();
// The highlighted key cell, 0 to 38; another index is ignored.
void ui_lib_soft_keyboard_set_char_index(int index);
int ui_lib_soft_keyboard_get_char_index();
// The alphabet's character of the highlighted cell, of a cell; "" for an
// index outside the alphabet.
const char* ui_lib_soft_keyboard_get_selected_char();
const char* ui_lib_soft_keyboard_get_char_by_index(int index);
// The key cell being painted, for the key grid's painter.
void ui_lib_soft_keyboard_set_paint_key(int index);
int ui_lib_soft_keyboard_get_paint_key();
// The pixel width of the character in the text line, to place the cursor;
// 4 for a null pointer.
int ui_lib_soft_keyboard_get_char_width(const char* c);
// Inserts at the cursor and moves it on: a full name (14 characters) is
// refused with the store/recall message (9, 17).
void ui_lib_soft_keyboard_insert_char(char c);
void ui_lib_soft_keyboard_insert_selected();
// Removes the character at the cursor, or the last one with the cursor at
// the end (the cursor moving back).
void ui_lib_soft_keyboard_delete_char();
// The top text and the label of the current mode ("" without one).
const char* ui_lib_soft_keyboard_get_prompt();
const char* ui_lib_soft_keyboard_get_label();
// Mode 1: hides the keyboard, switches to the store/recall menu (43) and
// shows the browser (screens 16 and 17).
void ui_lib_soft_keyboard_close();
// Mode 1: saves the current settings as "<browser folder>/<name>.xml",
// shows the result's message and lists the browser again. An empty name
// is refused: 0, nothing saved. Otherwise 1.
int ui_lib_soft_keyboard_save();

// The keyboard's numeric (key 7 '.', 8 '+', 9 to 18 '0' to '9') and arrow
// keys (39 and 40 move the cursor), taken (0) while menu 96 is current;
// otherwise 1, the key goes on.
int ui_lib_soft_keyboard_deal_num_key(int key);
int ui_lib_soft_keyboard_deal_arrow_key(int key);
