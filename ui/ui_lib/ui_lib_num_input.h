// The keypad's number entry: the digits, point and sign typed since the
// entry began, its display text with a trailing '_' as cursor and the value
// that text parses to, and which key ids type what. One object for the
// whole program; UI task only.
#pragma once

#include <stdint.h>

class ui_lib_num_input_data {
public:
    static constexpr int kMaxLen = 12;     // digits and the point
    static constexpr int kKeyMapSize = 12;  // '0'..'9', the point, the sign

    ui_lib_num_input_data();

    // Ends the entry: nothing typed, inactive, value 0; the key map stays.
    void clear();
    // Makes the entry active and applies the key: a mapped digit or a first
    // point while fewer than 12 characters are typed is appended; the sign
    // key toggles the sign ('-' first); any other key changes no text.
    void add_key(int key);
    // Removes the last typed digit or point; a sign alone stays.
    void delete_last();
    int is_active() const { return active_ != 0 ? 1 : 0; }
    const char* show_text() const { return show_str_; }
    double value() const { return value_; }
    // An index above 11 is ignored.
    void set_key_map(int index, int key);
    // The display text, the value and the object's address on the console.
    void dump() const;

private:
    void rebuild();

    uint8_t active_ = 0;
    uint8_t point_flag_ = 0;
    uint8_t sign_count_ = 0;
    uint8_t len_ = 0;
    char sign_ = 0;
    char digits_[kMaxLen + 1] = {};
    char show_str_[kMaxLen + 3] = {};
    double value_ = 0;
    int32_t key_map_[kKeyMapSize] = {};
};

// The keypad's one entry object, made on first use and kept to the end.
ui_lib_num_input_data* ui_lib_num_input_instance();
