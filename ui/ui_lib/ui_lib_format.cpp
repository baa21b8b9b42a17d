// Value formatting (ui_lib_format.h).
#include "ui/ui_lib/ui_lib_format.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/console_line.h"
#include "platform/gui/GUI.h"
#include "ui/ui_if/ui_if_wm.h"

// Turns numbers into the units and texts that screens show, and keypad text back into numbers. The
// prefix choice scales a base-unit value, and ui_lib_value_to_base_unit undoes such a scaling
// through the unit's power of ten. The width functions share one character step that moves the
// caller's pointer over two-byte characters. No state is kept here between calls. In the prefix
// choice, the extra unit keeps a value on a boundary from falling just below it: 0.001 gives
// 10000001, reaches 1e7 and becomes 1 in unit 7.
ui_lib_show_value_t ui_lib_common_value_change_show(double value)
{
    // The value in units of 1e-10, one more in magnitude, truncated.
    const double scaled = value * 1e10 + (value >= 0 ? 1.0 : -1.0);
    if (std::isnan(scaled)) {
        return {8, value};
    }
    const double n = std::trunc(scaled);
    const double magnitude = std::fabs(n);
    if (magnitude >= 1e16) {
        return {10, value / 1e6};
    }
    if (magnitude >= 1e13) {
        return {9, value / 1e3};
    }
    if (magnitude >= 1e10 || n == 1.0) {  // n = 1: zero and small positive values
        return {8, value};
    }
    if (magnitude >= 1e7) {
        return {7, value * 1e3};
    }
    if (magnitude >= 1e4) {
        return {6, value * 1e6};
    }
    if (magnitude >= 10) {
        return {5, value * 1e9};
    }
    console_line(CONSOLE_INFO "UI_UNIT_PICO\n", __func__, __LINE__);
    return {4, value * 1e12};
}

double ui_lib_common_string_to_double(const char* text)
{
    if (text == nullptr) {
        return 0.0;
    }
    bool negative = false;
    const char* p = text;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    double sum = 0.0;
    const char* point = nullptr;
    for (; (*p >= '0' && *p <= '9') || *p == '.'; ++p) {
        if (*p == '.') {
            point = p;
        } else if (point == nullptr) {
            sum = sum * 10 + (*p - '0');
        } else {
            // The distance from the point is the decimal place: in "12.5" the 5 stands one past
            // the point, so 5 / 10 is added to 12.
            sum += (*p - '0') / std::pow(10.0, static_cast<double>(p - point));
        }
    }
    return negative ? -sum : sum;
}

int ui_lib_common_float_to_integer_string(char* dest, size_t size, double value)
{
    if (dest == nullptr) {
        UI_IF_ERROR("dest = NULL");
        return 0;
    }
    std::snprintf(dest, size, "%.0f", value);
    return 1;
}

int ui_lib_common_float_to_float_string_by_precision(char* dest, size_t size, double value, uint8_t precision)
{
    if (dest == nullptr) {
        UI_IF_ERROR("dest = NULL");
        return 0;
    }
    std::snprintf(dest, size, "%.*f", precision, value);
    return 1;
}

int ui_lib_common_float_to_float_by_changed_precision(char* dest, size_t size, double value)
{
    if (dest == nullptr) {
        UI_IF_ERROR("dest = NULL");
        return 0;
    }
    // Large enough for the longest double: 309 digits before the point, a sign, the point and six
    // decimals.
    char plain[400];
    std::snprintf(plain, sizeof plain, "%Lf", static_cast<long double>(value));
    const char* point = std::strchr(plain, '.');
    const int before = static_cast<int>(point != nullptr ? point - plain : std::strlen(plain));
    // A minus sign counts as one of the eight places. 123.456 has three characters before the
    // point, so five decimals give "123.45600"; from eight places on there are no decimals.
    std::snprintf(dest, size, "%-9.*f", before < 8 ? 8 - before : 0, value);
    return 1;
}

int ui_lib_get_unit_exponent(uint8_t unit_id)
{
    switch (unit_id) {
    case 5:
        return -9;
    case 6:
        return -6;
    case 7:
    case 14:
        return -3;
    case 9:
        return 3;
    case 10:
        return 6;
    default:
        return 0;
    }
}

double ui_lib_value_to_base_unit(double value, uint8_t unit_id)
{
    return value * std::pow(10.0, ui_lib_get_unit_exponent(unit_id));
}

uint16_t ui_lib_get_char_pixel_width(const char** cursor)
{
    if (cursor == nullptr || *cursor == nullptr || **cursor == '\0') {
        return 0;
    }
    const unsigned char first = static_cast<unsigned char>(**cursor);
    uint16_t code = first;
    // A lead byte directly before the terminator is measured alone, so the cursor cannot step past
    // the end. Otherwise the pair forms one code: 0xB0 0xA1 gives 0xB0A1.
    if (first >= 0x80 && (*cursor)[1] != '\0') {
        ++*cursor;
        code = static_cast<uint16_t>(first * 256 + static_cast<unsigned char>(**cursor));
    }
    return static_cast<uint16_t>(GUI_GetCharDistX(code));
}

namespace {

// The width of the text's characters that start within its first limit bytes.
int text_width(uint16_t* width, const char* text, size_t limit)
{
    if (width == nullptr || text == nullptr) {
        return 0;
    }
    unsigned sum = 0;
    // The callee stops on the second byte of a pair and ++p then leaves it, so both steps together
    // move one whole character.
    for (const char* p = text; *p != '\0' && static_cast<size_t>(p - text) < limit; ++p) {
        sum += ui_lib_get_char_pixel_width(&p);
    }
    *width = static_cast<uint16_t>(sum);
    return 1;
}

}  // namespace

int ui_lib_get_string_pixel_width(uint16_t* width, const char* text)
{
    return text_width(width, text, static_cast<size_t>(-1));
}

int ui_lib_get_string_head_pixel_width(uint16_t* width, const char* text, int n)
{
    // n is the index of the last byte to count, hence the + 1; a negative n gives width 0 and
    // still returns 1.
    return text_width(width, text, n < 0 ? 0 : static_cast<size_t>(n) + 1);
}

void ui_lib_copy_text(char* dest, size_t size, const char* text)
{
    if (dest == nullptr || size == 0) {
        return;
    }
    // The length is bounded by size - 1, so the terminator below has a place even when the text is
    // longer than dest.
    const size_t n = text != nullptr ? strnlen(text, size - 1) : 0;
    if (n > 0) {
        std::memcpy(dest, text, n);
    }
    dest[n] = '\0';
}

int ui_lib_check_string_has_newline(const char* text)
{
    return text != nullptr && std::strchr(text, '\n') != nullptr ? 1 : 0;
}

int ui_lib_double_to_int(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    // The limits are tested before the cast because converting a double outside the int range is
    // undefined in C++.
    if (value >= 2147483647.0) {
        return INT_MAX;
    }
    if (value <= -2147483648.0) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}
