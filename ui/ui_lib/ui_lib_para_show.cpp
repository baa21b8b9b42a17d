// The analysis of a parameter's value (ui_lib_para_show.h).
#include "ui/ui_lib/ui_lib_para_show.h"

#include <cstring>
#include <string>

#include "core/console_line.h"
#include "ui/ui_lib/ui_lib_number_format.h"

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
    const uint8_t decimals = shown.unit_id < UNIT_ID_SUM ? record->decimal[shown.unit_id] : shown.unit_id;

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
    record->sign = !zeros_and_point_only(number) && record->value <= -1e-12 ? '-' : '+';
    if (*number == '-') {
        ++number;  // the sign is kept apart from the digits
    }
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
    const int point = record->start + integer_digits;
    record->point = static_cast<uint8_t>(point > kDigits ? kDigits : point);
    record->value = shown.value;
    record->len = kDigits;
    record->bits = decimals;
    record->cursor = static_cast<uint8_t>(record->point > 0 ? record->point - 1 : 0);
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
