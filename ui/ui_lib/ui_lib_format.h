// Stand-in: the value formatting until it is built. Only the newline check
// that the soft keys' painter uses is here, doing what it says.
#pragma once

// 1 when the text holds a line feed; 0 for none or a null text.
int ui_lib_check_string_has_newline(const char* text);
