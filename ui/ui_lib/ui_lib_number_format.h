// The number format of the screen: which character is the decimal point and
// which, if any, splits long digit runs into groups of three. One instance,
// made at UI start-up; the number-format menu sets it from the
// configuration's stored choice.
#pragma once

#include <stdint.h>

#include <string>

class ui_lib_number_format_t {
public:
    // Point '.' and no separator (format 0).
    ui_lib_number_format_t();

    // 0 point '.', 1 point ','. Stored as given; a value other than 0 or 1
    // resets point and separator to 0.
    void set_point(int point);
    int get_point() const { return _point; }
    // 0 none, 1 the other mark (',' beside '.', '.' beside ','), 2 a space.
    // Stored as given; a value outside 0 to 2 resets the separator to 0.
    void set_separator(int separator);
    int get_separator() const { return _separator; }
    int get_format() const { return _format; }

    // The current format's characters (a separator of 0 for none). 1.
    int get_curr_chars(char* point, char* separator) const;
    // A plain number text (optional '-', digits, at most one '.', digits)
    // with the current point and the group separators. 1; 0 for a null
    // argument.
    int format_text(const char* in, std::string* out) const;
    // With a separator: its pixel width in the current font and 1;
    // otherwise 0 and 0.
    int get_separator_width(uint16_t* width) const;

    static int check_point(int point) { return point >= 0 && point <= 1 ? 1 : 0; }
    static int check_separator(int separator) { return separator >= 0 && separator <= 2 ? 1 : 0; }
    static int check_format(int format) { return format >= 0 && format < kFormats ? 1 : 0; }
    // One row of the format table; 0 for an index outside 0 to 5.
    int set_format_row(int format, char point, char separator);
    int get_format_row(int format, char* point, char* separator) const;

    void printf_self() const;

private:
    static const int kFormats = 6;
    void update_format();

    int32_t _point;
    int32_t _separator;
    int32_t _format;
    struct {
        char point;
        char separator;
    } _table[kFormats];
};

// The one instance (made on first use, kept until the process ends).
ui_lib_number_format_t* ui_lib_number_format_instance();

// The UI's facade: 1, or 0 when the instance cannot be had (or for a null
// output).
int ui_lib_if_set_number_format_point(int point);
int ui_lib_if_get_number_format_point(int* point);
int ui_lib_if_set_number_format_separator(int separator);
int ui_lib_if_get_number_format_separator(int* separator);
