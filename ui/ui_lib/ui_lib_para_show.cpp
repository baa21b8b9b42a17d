// The analysis of a parameter's value, its panel row and its digit cursor
// (ui_lib_para_show.h).
#include "ui/ui_lib/ui_lib_para_show.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/console_line.h"
#include "platform/gui/GUI.h"
#include "ui/menus/channel/channel_menus.h"
#include "ui/pui_if/pui_if_layout.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_number_format.h"
#include "ui/ui_lib/ui_lib_para_setter.h"
#include "ui/ui_lib/ui_lib_para_table.h"

namespace {

const int kDigits = 18;

template <size_t N>
void copy_text(char (&dst)[N], const std::string& src)
{
    ui_lib_copy_text(dst, N, src.c_str());
}

bool zeros_and_point_only(const char* text)
{
    return text[std::strspn(text, "0.")] == '\0';
}

// The decimals of the unit the record shows (a unit id past the table
// counts as that many).
int decimals_of(const ui_lib_para_data_t& r)
{
    return r.unit_id < UNIT_ID_SUM ? r.decimal[r.unit_id] : r.unit_id;
}

// The units digit, or the last digit kept when the number has more integer
// digits than the string holds.
uint8_t units_digit(const ui_lib_para_data_t& r)
{
    return static_cast<uint8_t>(std::min(std::max(r.point - 1, 0), kDigits - 1));
}

// The right-most place of the cursor: one past the shown digits when that
// is the end of the digit string, else its last digit (the number's lower
// decimals did not fit).
int last_place(const ui_lib_para_data_t& r)
{
    const int past = r.point + decimals_of(r);
    return past <= kDigits ? past : kDigits - 1;
}

char digit_at(const ui_lib_para_data_t& r, int index)
{
    return index >= 0 && index < kDigits ? r.digit_str[index] : '\0';
}

// The power of ten, in base units, of the unit a cursor decade is counted
// in; false for the units the digits are never shown in.
bool cursor_unit_exponent(uint8_t unit_id, int* exponent)
{
    switch (unit_id) {
    case 11:
        *exponent = 9;
        return true;
    case 12:
        *exponent = 12;
        return true;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 14:
    case 15:
    case 16:
        *exponent = ui_lib_get_unit_exponent(unit_id);
        return true;
    default:
        return false;
    }
}

void update_cursor_exp(ui_lib_para_data_t* r)
{
    int exponent = 0;
    if (cursor_unit_exponent(r->unit_id, &exponent)) {
        r->cursor_exp = exponent + r->point - r->cursor - 1;
    }
}

void update_cursor_zone(ui_lib_para_data_t* r)
{
    r->cursor_zone = r->cursor < r->point ? 0 : r->cursor < r->point + decimals_of(*r) ? 1 : 2;
}

bool is_one_of(ui_lib_para_id_t id, std::initializer_list<ui_lib_para_id_t> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// High, low level, offset, DC offset and the counter's trigger level.
bool is_level(ui_lib_para_id_t id) { return is_one_of(id, {6, 7, 8, 20, 60}); }

// The 1-based place of the first decimal that is not '0'; 0 when all are.
int first_nonzero_decimal(const ui_lib_para_data_t& r)
{
    const int decimals = decimals_of(r);
    for (int j = 1; j <= decimals && r.point - 1 + j < kDigits; ++j) {
        if (digit_at(r, r.point - 1 + j) != '0') {
            return j;
        }
    }
    return 0;
}

// The focused parameter's record; null when none is focused.
ui_lib_para_data_t* focused()
{
    ui_lib_para_id_t id = PARA_NOTHING;
    return ui_lib_if_get_focus_para(&id) && id != PARA_NOTHING ? ui_lib_if_get_focus_para_data() : nullptr;
}

// The current menu is the channel-function page (or a unit menu opened
// from it).
bool channel_function_page(uint16_t* curr)
{
    uint16_t last = UI_LIB_MENU_SUM;
    *curr = UI_LIB_MENU_SUM;
    ui_lib_if_get_curr_menu_id(curr);
    ui_lib_if_get_last_menu_id(&last);
    return *curr == 62 || (*curr == 24 && last == 62);
}

// The fixed rows of the ids below 63 and from 99 on (104 aside).
int listed_row(ui_lib_para_id_t id)
{
    static const struct {
        uint8_t row;
        uint8_t ids[14];
    } rows[] = {
        {0, {1, 2, 21}},
        {1, {3, 4, 5, 6, 17}},
        {2, {7, 8, 18, 20}},
        {3, {9, 12, 13, 19}},
        {4, {10, 11, 14, 15, 22, 24}},
        {5, {16, 23}},
        {6, {25, 26, 105}},
        {7, {27, 106}},
        {8, {28, 31, 33, 35, 36, 37, 41, 44, 49}},
        {9, {29, 30, 32, 34, 38, 40, 42, 43, 45, 48, 51, 52, 53, 54}},
        {10, {39, 46, 47, 50}},
        {11, {55, 56}},
        {12, {57, 58}},
        {13, {61}},
        {14, {62}},
        {15, {59, 60}},
        {17, {99, 102}},
        {18, {108}},
        {19, {100, 103, 107}},
        {21, {101}},
    };
    for (const auto& r : rows) {
        for (uint8_t listed : r.ids) {
            if (listed != 0 && listed == id) {
                return r.row;
            }
        }
    }
    return -1;
}

// The row's value place in the panel; false for the rows of the counter's
// statistics, which have none.
bool value_place(uint16_t row, int* x, int* y)
{
    if (row <= 7) {
        *x = 340;
        *y = 10 + 24 * row;
    } else if (row <= 10) {
        *x = 106;
        *y = 10 + 24 * (row - 3);
    } else if (row <= 14) {
        *x = 340;
        *y = 10;
    } else if (row == 15) {
        *x = 145;
        *y = 170;
    } else if (row <= 22) {
        // The channel-function page centres the panel on one row.
        uint16_t curr = 0;
        const bool centred = channel_function_page(&curr) || (curr == 95 && channel_function_get_phase_dev_flag());
        *x = 280;
        *y = centred ? 85 : 10 + 25 * (row - 16);
    } else {
        return false;
    }
    return true;
}

int char_width(char c)
{
    const char text[2] = {c, '\0'};
    const char* p = text;
    return ui_lib_get_char_pixel_width(&p);
}

// The parameter display's fonts (the layout's font table): the counter's
// setup row in the counter panel's, every other row in the parameter
// panel's.
constexpr int kParaFont = 4;
constexpr int kCounterFont = 7;
constexpr uint16_t kCounterSetupRow = 15;

}  // namespace

int analyse_para_info(ui_lib_para_data_t* record)
{
    if (record == nullptr) {
        return 0;
    }
    if (record->func.get_option_str_if != nullptr) {
        std::string text;
        if (record->func.get_option_str_if(&text) == 1) {
            copy_text(record->show_str, text);
            if (record->para_id == 105) {
                record->unit_id = UI_UNIT_BASE;
            }
            return 1;
        }
    }
    if (record->func.get_value_unit_if == nullptr) {
        console_line("[WARNING]analyse_para_info() if(NULL == func.get_value_unit_if)\n");
        return 0;
    }
    const uint16_t id = record->para_id;
    ui_lib_show_value_t shown = record->func.get_value_unit_if(record->value);
    if (record->func.fix_value_unit_if != nullptr) {
        record->func.fix_value_unit_if(&shown);
    }
    if (id >= 93 && id <= 97) {  // the counter's deviation statistics stay in ppm
        shown = {UI_UNIT_BASE, record->value};
    }
    record->unit_id = shown.unit_id;
    const int decimals = decimals_of(*record);

    if (id == 22 || id == 51) {
        ui_lib_common_float_to_integer_string(record->value_str, sizeof record->value_str, shown.value);
    } else if (id >= 63 && id <= 67) {
        ui_lib_common_float_to_float_by_changed_precision(record->value_str, sizeof record->value_str, shown.value);
    } else {
        ui_lib_common_float_to_float_string_by_precision(record->value_str, sizeof record->value_str, shown.value,
                                                         decimals);
    }
    copy_text(record->unit_str, shown.unit_id < UNIT_ID_SUM ? record->unit_list[shown.unit_id] : std::string());

    std::string grouped = record->value_str;
    if (ui_lib_number_format_t* format = ui_lib_number_format_instance()) {
        format->format_text(record->value_str, &grouped);
    }
    copy_text(record->show_str, grouped + record->unit_str);

    const char* number = record->value_str;
    if (*number == '-') {
        ++number;  // the sign is kept apart from the digits
    }
    // A number of zeros and the point alone ("-0.0") shows '+'.
    record->sign = !zeros_and_point_only(number) && record->value <= -1e-12 ? '-' : '+';
    // The digits without the point; the 18 most significant when there are
    // more.
    std::string digits;
    int integer_digits = -1;
    for (const char* p = number; *p != '\0'; ++p) {
        if (*p == '.') {
            integer_digits = static_cast<int>(digits.size());
        } else if (*p != ' ') {  // the counter's readings are padded to nine characters
            digits += *p;
        }
    }
    if (integer_digits < 0) {
        integer_digits = static_cast<int>(digits.size());
    }
    if (digits.size() > static_cast<size_t>(kDigits)) {
        digits.resize(kDigits);
    }
    record->start = static_cast<uint8_t>(kDigits - digits.size());
    std::memset(record->digit_str, '0', kDigits);
    std::memcpy(record->digit_str + record->start, digits.data(), digits.size());
    // Past the string when integer digits were cut, so that each kept
    // digit keeps its decade.
    record->point = static_cast<uint8_t>(record->start + integer_digits);
    record->value = shown.value;
    record->len = kDigits;
    record->bits = static_cast<uint8_t>(decimals);
    record->cursor = units_digit(*record);
    return 1;
}

int ui_lib_if_set_para_show_value(ui_lib_para_id_t id, double value)
{
    ui_lib_para_data_t* record = ui_lib_data_instance()->para.instance(id);
    if (record == nullptr) {
        return 0;
    }
    record->value = value;
    return analyse_para_info(record);
}

int ui_lib_if_get_para_show_line(uint16_t* row, ui_lib_para_id_t id)
{
    if (row == nullptr || id < 1 || id > UI_LIB_PARA_LAST) {
        return 0;
    }
    int line = -1;
    if (id >= 63 && id <= 74) {  // frequency and period statistics share rows
        line = 23 + (id - 63) % 6;
    } else if (id >= 75 && id <= 86) {  // and so do the widths'
        line = 29 + (id - 75) % 6;
    } else if (id >= 87 && id <= 98) {
        line = 35 + (id - 87);
    } else if (id == 104) {
        uint16_t curr = 0;
        line = channel_function_page(&curr) ? 19 : 21;
    } else {
        line = listed_row(id);
    }
    if (line < 0) {
        return 0;
    }
    *row = static_cast<uint16_t>(line);
    return 1;
}

int ui_lib_if_set_para_show(ui_lib_para_id_t id)
{
    uint16_t row = 0;
    int ret = ui_lib_if_get_para_show_line(&row, id);
    if (ret == 0) {
        console_line(CONSOLE_WARN "ret = %d;line = %d;\n", __func__, __LINE__, ret, row);
        return 0;
    }
    ret = ui_lib_if_set_show_para(row, id);
    if (ret == 0) {
        console_line(CONSOLE_WARN "ret = %d; line = %d; para_id = %d;\n", __func__, __LINE__, ret, row, id);
        return 0;
    }
    return 1;
}

int ui_lib_if_check_num_input_row(uint16_t row)
{
    const ui_lib_para_data_t* r = focused();
    return ui_lib_if_check_num_input_active() && r != nullptr && row < UI_LIB_PARA_ID_SUM &&
                   ui_lib_if_get_show_para_id(row) == r->para_id
               ? 1
               : 0;
}

const char* ui_lib_if_get_show_value_str(uint16_t row)
{
    if (row >= UI_LIB_PARA_ID_SUM) {
        return nullptr;
    }
    if (ui_lib_if_check_num_input_row(row)) {
        return ui_lib_if_get_num_input_str();
    }
    ui_lib_if_update_para_from_cfg(ui_lib_if_get_show_para_id(row));
    return ui_lib_if_get_show_str(row);
}

int ui_lib_if_get_value_pos(ui_lib_para_id_t id, int* x, int* y)
{
    if (x == nullptr || y == nullptr) {
        UI_IF_ERROR("p_x=%p; p_y=%p", static_cast<void*>(x), static_cast<void*>(y));
        return 0;
    }
    uint16_t row = 0;
    if (ui_lib_if_get_para_show_line(&row, id) && value_place(row, x, y)) {
        return 1;
    }
    *x = 0;
    *y = 0;
    console_line(CONSOLE_INFO "get focus para show position fail. pos(0,0)\n", __func__, __LINE__);
    return 0;
}

int ui_lib_if_get_para_input_pos(ui_lib_para_id_t id, int* x, int* y)
{
    if (ui_lib_if_get_value_pos(id, x, y) == 0) {
        return 0;
    }
    // The panel lies 24 pixels below the top of the screen.
    *x -= 5;
    *y += 24;
    return 1;
}

int ui_lib_if_get_focus_value_pos(int* x, int* y)
{
    const ui_lib_para_data_t* r = focused();
    return r != nullptr ? ui_lib_if_get_value_pos(r->para_id, x, y) : 0;
}

int ui_lib_if_get_focus_input_pos(int* x, int* y)
{
    const ui_lib_para_data_t* r = focused();
    return r != nullptr ? ui_lib_if_get_para_input_pos(r->para_id, x, y) : 0;
}

int ui_lib_if_move_cursor(int key)
{
    ui_lib_para_data_t* r = focused();
    if (r == nullptr) {
        return 0;
    }
    const int decimals = decimals_of(*r);
    if (key == 39) {
        if (r->cursor > r->start) {
            --r->cursor;
        }
    } else if (key == 40) {
        // The cursor moves right while it is below the limit.
        int limit = r->point + decimals;  // one past the last shown digit
        if (is_one_of(r->para_id, {9, 10, 11, 13, 28, 32, 43, 49, 59, 60, 99, 100, 101, 107})) {
            limit = r->point + decimals - 1;  // the last shown digit
        } else if (r->para_id == 51) {
            limit = r->point - 1;  // the units digit: cycles are whole
        }
        if (r->cursor < kDigits && r->cursor < std::min(limit, last_place(*r))) {
            ++r->cursor;
        }
    } else {
        console_line("[ERROR][UI_LIB]%s(key=%d) UI Key ID error!\n", __func__, key);
        return 0;
    }
    update_cursor_zone(r);
    update_cursor_exp(r);
    return 1;
}

int ui_lib_if_reset_cursor()
{
    ui_lib_para_data_t* r = focused();
    if (r == nullptr) {
        return 0;
    }
    r->cursor = units_digit(*r);
    return 1;
}

int ui_lib_if_get_knob_value(int key, double* value)
{
    ui_lib_para_data_t* r = focused();
    if (r == nullptr || value == nullptr) {
        return 0;
    }
    const int point = r->point, start = r->start, decimals = decimals_of(*r);
    int cursor = r->cursor;
    int power = (point - 1) - cursor;
    const bool past = cursor >= point + decimals;
    update_cursor_zone(r);
    double v = r->value;
    if (key == 19 || key == 20) {
        const bool up = key == 19;
        bool step = true;
        // A leading '1' about to go: up on a negative value, down on another.
        if (digit_at(*r, cursor) == '1' && cursor <= point - 1 && (r->sign == '-') == up) {
            if (cursor == start && start == point - 1) {
                // The integer part is this '1' alone.
                const int nonzero = first_nonzero_decimal(*r);
                if (is_level(r->para_id) ? nonzero > 0 && r->unit_id >= UI_UNIT_BASE : !up && nonzero > 0) {
                    cursor += nonzero;
                }
                // Exactly 1 in the shown unit steps down only where the
                // parameter may go below 1 there.
                if (!up && nonzero == 0) {
                    step = is_one_of(r->para_id, {5, 6, 7, 8, 9, 11, 20, 25, 26, 27, 49, 60, 102, 103, 104});
                }
            } else if (cursor == start) {
                if (digit_at(*r, cursor + 1) == '0') {
                    --power;
                }
                ++cursor;
            }
            r->cursor = static_cast<uint8_t>(cursor);
            update_cursor_exp(r);
        }
        if (past) {
            v = up ? v * 10 : v / 10;
        } else if (step) {
            v = up ? v + std::pow(10.0, power) : v - std::pow(10.0, power);
        }
    }
    r->value = v;
    *value = ui_lib_value_to_base_unit(v, r->unit_id);
    return 1;
}

int ui_lib_if_save_cursor_exp()
{
    ui_lib_para_data_t* r = focused();
    if (r == nullptr) {
        return 0;
    }
    update_cursor_exp(r);
    return 1;
}

int ui_lib_if_restore_cursor(double value)
{
    ui_lib_para_data_t* r = focused();
    if (r == nullptr) {
        return 0;
    }
    const ui_lib_para_id_t id = r->para_id;
    // Cases whose cursor stays on the units digit the re-read put it on.
    if ((id == 16 && r->value > 0 && r->value < 1e-9) || ui_lib_get_delay_limit_flag() != 0 ||
        (id == 9 && value >= 360) || (id == 7 && ui_lib_get_offset_limit_flag() != 0)) {
        return 1;
    }
    int cursor = 0;
    if (r->cursor_zone == 2) {
        cursor = r->point + decimals_of(*r);
    } else {
        int exponent = 0;
        if (!cursor_unit_exponent(r->unit_id, &exponent)) {
            return 1;
        }
        cursor = r->point + exponent - r->cursor_exp - 1;
    }
    // A decade the new value does not show leaves the cursor on the units
    // digit.
    r->cursor = cursor >= r->start && cursor <= last_place(*r) ? static_cast<uint8_t>(cursor) : units_digit(*r);
    return 1;
}

int ui_lib_if_get_cursor_char(char* c)
{
    const ui_lib_para_data_t* r = focused();
    if (r == nullptr || c == nullptr) {
        return 0;
    }
    *c = r->cursor >= r->point + decimals_of(*r) || r->cursor >= kDigits ? r->unit_str[0] : r->digit_str[r->cursor];
    return 1;
}

int ui_lib_if_get_cursor_offset(uint16_t* px)
{
    ui_lib_para_data_t* r = focused();
    if (r == nullptr || px == nullptr) {
        return 0;
    }
    uint16_t row = 0;
    const bool counter_row = ui_lib_if_get_para_show_line(&row, r->para_id) && row == kCounterSetupRow;
    const GUI_FONT* before = GUI_SetFont(&pui_layout_font[counter_row ? kCounterFont : kParaFont]);

    const int decimals = decimals_of(*r);
    if (r->cursor > last_place(*r)) {
        r->cursor = static_cast<uint8_t>(last_place(*r));
    }
    const int cursor = r->cursor, point = r->point;
    int width = 0;
    if (r->sign == '-') {
        width += char_width('-');
    }
    if (cursor >= point && decimals > 0) {
        width += char_width('.');
    }
    for (int i = r->start; i < cursor; ++i) {
        width += char_width(r->digit_str[i]);
    }
    uint16_t separator = 0;
    const ui_lib_number_format_t* format = ui_lib_number_format_instance();
    if (format != nullptr && format->get_separator_width(&separator)) {
        int separators = 0;
        // In the integer part one before every third digit counted from the
        // point; in the decimals one after every third but the last.
        for (int i = r->start + 1; i <= std::min(cursor, point - 1); ++i) {
            separators += (point - i) % 3 == 0 ? 1 : 0;
        }
        for (int j = 3; j <= std::min(cursor - point, decimals - 1); j += 3) {
            ++separators;
        }
        width += separators * separator;
    }
    GUI_SetFont(before);
    *px = static_cast<uint16_t>(width);
    return 1;
}
