// Value formatting of the parameter model: the prefix a value is shown in,
// number texts with fixed or computed decimals, the keypad's entry text, the
// exponents of the UI units, pixel widths of screen texts (GB2312 bytes) in
// the kit's current font, and the newline check of the soft keys' painter.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A value with the UI unit id it is expressed in (8 the base unit, steps of
// 1000: 5 nano ... 10 mega).
struct ui_lib_show_value_t {
    uint8_t unit_id;
    double value;
};

// The prefix that puts the value between 1 and 1000 (pico to mega), zero
// and values below 1e-10 in the base unit. Pico is reported with a blue
// INFO line.
ui_lib_show_value_t ui_lib_common_value_change_show(double value);

// The value of a keypad entry text: an optional sign, then digits and
// points up to the first other character (the entry cursor, the end).
double ui_lib_common_string_to_double(const char* text);

// The value written into dest (size bytes, always terminated): to the
// nearest integer; with the given decimals; left-justified in nine
// characters with as many decimals as fit in eight digits. 1; 0 for a null
// dest, with the UI error line.
int ui_lib_common_float_to_integer_string(char* dest, size_t size, double value);
int ui_lib_common_float_to_float_string_by_precision(char* dest, size_t size, double value, uint8_t precision);
int ui_lib_common_float_to_float_by_changed_precision(char* dest, size_t size, double value);

// The power of ten of a UI unit id: 5 -9, 6 -6, 7 and 14 -3, 9 3, 10 6,
// any other 0.
int ui_lib_get_unit_exponent(uint8_t unit_id);
// The value in that unit converted to the base unit.
double ui_lib_value_to_base_unit(double value, uint8_t unit_id);

// The pixel width in the current font of the character at *cursor (0 at
// the terminator); a two-byte character leaves *cursor on its second byte.
uint16_t ui_lib_get_char_pixel_width(const char** cursor);
// The width of the whole text, or of its first n + 1 bytes at most. 1; 0
// for a null argument.
int ui_lib_get_string_pixel_width(uint16_t* width, const char* text);
int ui_lib_get_string_head_pixel_width(uint16_t* width, const char* text, int n);

// Copies at most size - 1 bytes of the text into dest and terminates it.
void ui_lib_copy_text(char* dest, size_t size, const char* text);
// A value as a whole number for the configuration's integer setters, cut
// toward zero and held within int (NaN gives 0): a typed 12-digit value
// reaches the setter as the largest int, which it clamps as too large.
int ui_lib_double_to_int(double value);

// 1 when the text holds a line feed; 0 for none or a null text.
int ui_lib_check_string_has_newline(const char* text);
