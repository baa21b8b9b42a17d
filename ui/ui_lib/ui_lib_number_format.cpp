// The number format (ui_lib_number_format.h).
#include "ui/ui_lib/ui_lib_number_format.h"

#include <new>

#include "core/console_line.h"
#include "ui/ui_lib/ui_lib_format.h"

namespace {

// The digits with a separator before each group of three counted from the
// right (from_left false) or after each full group of three counted from
// the left, never at either end.
std::string group(const std::string& digits, char separator, bool from_left)
{
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // Counting from the right uses the digits still to come: "1234567" gets separators at i =
        // 1 and i = 4, giving "1,234,567". Counting from the left uses the digits already written:
        // "5678" becomes "567,8".
        const size_t left = from_left ? i : n - i;
        // Without the test on i, a run of six digits counted from the right would begin with a
        // separator.
        if (i > 0 && left % 3 == 0) {
            out += separator;
        }
        out += digits[i];
    }
    return out;
}

}  // namespace

// Row index is point * 3 + separator: rows 0 to 2 use '.', rows 3 to 5 use ','. The fields start
// at 0 so that update_format() settles on row 0.
ui_lib_number_format_t::ui_lib_number_format_t() : _point(0), _separator(0), _format(0)
{
    const char points[] = {'.', ','};
    for (int p = 0; p < 2; ++p) {
        // The second choice is the mark not used as the point, so a built row never has the same
        // character for both.
        const char separators[] = {0, p == 0 ? ',' : '.', ' '};
        for (int s = 0; s < 3; ++s) {
            _table[p * 3 + s] = {points[p], separators[s]};
        }
    }
    update_format();
}

void ui_lib_number_format_t::update_format()
{
    // A bad point resets the separator too, while a bad separator resets only itself. Either way
    // _format ends between 0 and 5, which lets the other methods index _table without a check.
    if (!check_point(_point)) {
        _point = 0;
        _separator = 0;
        _format = 0;
        return;
    }
    if (!check_separator(_separator)) {
        _separator = 0;
    }
    // Point 1 with separator 2 gives row 5: ',' as the point and a space between groups.
    _format = _point * 3 + _separator;
}

void ui_lib_number_format_t::set_point(int point)
{
    // The separator choice is kept, but its character depends on the point: with separator 1,
    // changing point 0 to 1 turns the grouping mark from ',' into '.'.
    _point = point;
    update_format();
}

void ui_lib_number_format_t::set_separator(int separator)
{
    _separator = separator;
    update_format();
}

int ui_lib_number_format_t::get_curr_chars(char* point, char* separator) const
{
    return get_format_row(_format, point, separator);
}

int ui_lib_number_format_t::format_text(const char* in, std::string* out) const
{
    if (in == nullptr || out == nullptr) {
        return 0;
    }
    const std::string text(in);
    // The input uses '.' whatever the current point is. Without one, find gives npos and the whole
    // text becomes the integer part.
    const size_t dot = text.find('.');
    std::string integer = text.substr(0, dot);
    std::string fraction = dot == std::string::npos ? "" : text.substr(dot + 1);
    const char separator = _table[_format].separator;
    if (separator != 0) {
        // The minus is taken off before grouping, since counting it as a digit would turn "-123"
        // into "-,123".
        const bool negative = !integer.empty() && integer[0] == '-';
        integer = (negative ? "-" : "") + group(integer.substr(negative ? 1 : 0), separator, false);
        fraction = group(fraction, separator, true);
    }
    *out = integer;
    // The test is on the point and not on the fraction, so a trailing point as in "5." is kept.
    if (dot != std::string::npos) {
        *out += _table[_format].point;
        *out += fraction;
    }
    return 1;
}

int ui_lib_number_format_t::get_separator_width(uint16_t* width) const
{
    if (width == nullptr) {
        return 0;
    }
    const char text[2] = {_table[_format].separator, 0};
    if (text[0] == 0) {
        *width = 0;
        return 0;
    }
    // The width routine takes the address of a text pointer, so it needs a pointer variable in
    // place of the array.
    const char* cursor = text;
    *width = ui_lib_get_char_pixel_width(&cursor);
    return 1;
}

int ui_lib_number_format_t::set_format_row(int format, char point, char separator)
{
    if (!check_format(format)) {
        return 0;
    }
    // A change to the row in use shows in the next formatted text, as the characters are looked up
    // on each call.
    _table[format] = {point, separator};
    return 1;
}

int ui_lib_number_format_t::get_format_row(int format, char* point, char* separator) const
{
    if (!check_format(format) || point == nullptr || separator == nullptr) {
        return 0;
    }
    *point = _table[format].point;
    *separator = _table[format].separator;
    return 1;
}

void ui_lib_number_format_t::printf_self() const
{
    console_line(CONSOLE_INFO "_point = %d;\n", "printf_self", __LINE__, _point);
    console_line(CONSOLE_INFO "_separator = %d;\n", "printf_self", __LINE__, _separator);
    console_line(CONSOLE_INFO "_format = %d;\n", "printf_self", __LINE__, _format);
    for (int i = 0; i < kFormats; ++i) {
        console_line(CONSOLE_INFO "_format = %d; point = \"%c\"; separator = \"%c\";\n", "printf_self", __LINE__, i,
                     _table[i].point, _table[i].separator);
    }
}

ui_lib_number_format_t* ui_lib_number_format_instance()
{
    // The allocation gives null on failure rather than throwing. The static is initialised once,
    // so a null result stays, and both facade helpers below test for it.
    static ui_lib_number_format_t* instance = new (std::nothrow) ui_lib_number_format_t;
    return instance;
}

namespace {

// The answer 1 means the instance was reached, not that the value was accepted: an out-of-range
// choice is reset by update_format() and still answers 1.
int set_with(void (ui_lib_number_format_t::*set)(int), int value)
{
    ui_lib_number_format_t* format = ui_lib_number_format_instance();
    if (format == nullptr) {
        return 0;
    }
    (format->*set)(value);
    return 1;
}

int get_with(int (ui_lib_number_format_t::*get)() const, int* value)
{
    ui_lib_number_format_t* format = ui_lib_number_format_instance();
    if (format == nullptr || value == nullptr) {
        return 0;
    }
    *value = (format->*get)();
    return 1;
}

}  // namespace

int ui_lib_if_set_number_format_point(int point) { return set_with(&ui_lib_number_format_t::set_point, point); }

int ui_lib_if_get_number_format_point(int* point) { return get_with(&ui_lib_number_format_t::get_point, point); }

int ui_lib_if_set_number_format_separator(int separator)
{
    return set_with(&ui_lib_number_format_t::set_separator, separator);
}

int ui_lib_if_get_number_format_separator(int* separator)
{
    return get_with(&ui_lib_number_format_t::get_separator, separator);
}
