// The keypad's number entry (ui_lib_num_input.h).
#include "ui/ui_lib/ui_lib_num_input.h"

#include <cstring>

#include "core/console_line.h"
#include "ui/ui_lib/ui_lib_format.h"

// The key map is filled here and not in clear(), so ending an entry keeps the keys that
// set_key_map assigned.
ui_lib_num_input_data::ui_lib_num_input_data()
{
    // No key types anything until the map is set.
    for (int32_t& key : key_map_) {
        key = -1;
    }
    clear();
}

void ui_lib_num_input_data::clear()
{
    active_ = 0;
    point_flag_ = 0;
    sign_count_ = 0;
    len_ = 0;
    sign_ = 0;
    value_ = 0;
    std::memset(digits_, 0, sizeof digits_);
    std::memset(show_str_, 0, sizeof show_str_);
}

void ui_lib_num_input_data::add_key(int key)
{
    // Any key makes the entry active, even one that types nothing.
    active_ = 1;
    int digit = -1;
    // The map index is the digit itself, so a key found at index 3 types '3'.
    for (int i = 0; i < 10; ++i) {
        if (key_map_[i] == key) {
            digit = i;
            break;
        }
    }
    if (digit >= 0) {
        // Stopping at 12 characters leaves the last byte of digits_ for the terminator written
        // below.
        if (len_ < kMaxLen) {
            digits_[len_++] = static_cast<char>('0' + digit);
        }
    } else if (key == key_map_[10]) {
        if (point_flag_ == 0 && len_ < kMaxLen) {
            digits_[len_++] = '.';
            point_flag_ = 1;
        }
    } else if (key == key_map_[11]) {
        sign_ = sign_count_ % 2 == 0 ? '-' : '+';
        ++sign_count_;
    }
    digits_[len_] = '\0';
    rebuild();
}

void ui_lib_num_input_data::delete_last()
{
    if (len_ == 0) {
        return;
    }
    --len_;
    // Removing the point clears its flag, so that a new point can be typed later.
    if (digits_[len_] == '.') {
        point_flag_ = 0;
    }
    digits_[len_] = '\0';
    rebuild();
}

// The sign once pressed, the typed characters, the value they give, '_'.
void ui_lib_num_input_data::rebuild()
{
    // The buffer just fits the longest text: one sign, 12 characters, the cursor and the
    // terminator make 15, which is kMaxLen + 3.
    char* out = show_str_;
    if (sign_count_ != 0) {
        *out++ = sign_;
    }
    std::memcpy(out, digits_, len_);
    out[len_] = '\0';
    // The text is parsed before the cursor is added, so the parser never sees '_'. Typing 1,
    // point, 5 and the sign parses "-1.5" and then shows "-1.5_".
    value_ = ui_lib_common_string_to_double(show_str_);
    out[len_] = '_';
    out[len_ + 1] = '\0';
}

void ui_lib_num_input_data::set_key_map(int index, int key)
{
    if (index >= 0 && index < kKeyMapSize) {
        key_map_[index] = key;
    }
}

void ui_lib_num_input_data::dump() const
{
    console_line("\nclass ui_lib_num_input_data:");
    console_line("show_str = '%s'\n", show_str_);
    console_line("value = %f\n", value_);
    console_line("p_instance = %p\n\n", static_cast<const void*>(this));
}

ui_lib_num_input_data* ui_lib_num_input_instance()
{
    // Used by the UI task until the process ends: never destroyed.
    static ui_lib_num_input_data* instance = new ui_lib_num_input_data;
    return instance;
}
