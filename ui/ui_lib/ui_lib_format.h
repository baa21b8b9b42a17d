// Stand-in: the value formatting until it is built. Only the newline check
// that the soft keys' painter uses is here, doing what it says, and the
// SCPI menu map, which holds no code yet.
#pragma once

#include <stdint.h>

// 1 when the text holds a line feed; 0 for none or a null text.
int ui_lib_check_string_has_newline(const char* text);
// The UI menu of a SCPI menu code: 1 and the menu when the map has it; 0.
int ui_lib_scpi_ui_menu_find(uint16_t scpi_menu, uint16_t* ui_menu);
