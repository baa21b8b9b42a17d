/*
 * Carries a model's settings between its fields and the XML file by walking two parallel arrays,
 * where rows[i] describes fields[i]. Saving turns a field into text by its row's type. Loading
 * reads, checks and then stores, so a refused value never reaches the field, and one bad row does
 * not stop those after it. Rereading and repair are left to the XML class underneath.
 */
#include "cfg/root/cfg_settings_keys.h"

#include <cmath>
#include <sstream>

#include "cfg/root/cfg_helpers.h"
#include "cfg/root/cfg_lib_xml.h"
#include "core/lib_xml_common.h"

// The plain pointers stay null, which is what makes the accessors fall through to these functions.
// Either may be empty: a missing getter reads as 0 and a missing setter drops the value.
cfg_key_field_t cfg_key_field_t::of_int(std::function<int()> get, std::function<void(int)> set)
{
    cfg_key_field_t f;
    f.int_get = std::move(get);
    f.int_set = std::move(set);
    return f;
}

cfg_key_field_t cfg_key_field_t::of_number(std::function<double()> get, std::function<void(double)> set)
{
    cfg_key_field_t f;
    f.number_get = std::move(get);
    f.number_set = std::move(set);
    return f;
}

cfg_key_field_t cfg_key_field_t::of_string(std::function<std::string()> get,
                                           std::function<void(const std::string&)> set)
{
    cfg_key_field_t f;
    f.string_get = std::move(get);
    f.string_set = std::move(set);
    return f;
}

int cfg_key_field_t::get_int() const
{
    // The row's type must suit the field: one bound to a double has neither an int pointer nor an
    // int getter and would read 0 here.
    return int_field != nullptr ? *int_field : int_get ? int_get() : 0;
}

double cfg_key_field_t::get_number() const
{
    if (double_field != nullptr) {
        return *double_field;
    }
    // A unit value's number is taken without conversion, so the field must already be in the base
    // unit when it is saved.
    return unit_field != nullptr ? unit_field->value : number_get ? number_get() : 0;
}

std::string cfg_key_field_t::get_string() const
{
    return string_field != nullptr ? *string_field : string_get ? string_get() : std::string();
}

void cfg_key_field_t::set_int(int v) const
{
    if (int_field != nullptr) {
        *int_field = v;
    } else if (int_set) {
        int_set(v);
    }
}

// A unit value is replaced whole, number and unit code, so the unit it had before is lost.
void cfg_key_field_t::set_number(double v) const
{
    if (double_field != nullptr) {
        *double_field = v;
    } else if (unit_field != nullptr) {
        *unit_field = cfg_base(v);
    } else if (number_set) {
        number_set(v);
    }
}

void cfg_key_field_t::set_string(const std::string& v) const
{
    if (string_field != nullptr) {
        *string_field = v;
    } else if (string_set) {
        string_set(v);
    }
}

namespace {

std::string digits_text(int digits, double value)
{
    // Precision counts significant digits, not decimals, and large numbers turn to exponent form:
    // with 9 digits, 1234567890 becomes 1.23456789e+09.
    std::ostringstream text;
    text.precision(digits);
    text << value;
    return text.str();
}

std::string text_of(const cfg_key_row_t& row, const cfg_key_field_t& field)
{
    switch (row.type) {
    case cfg_key_type_t::INTEGER:
        return row.digits != 0 ? digits_text(row.digits, field.get_int()) : std::to_string(field.get_int());
    case cfg_key_type_t::FIXED:
        return cfg_lib_xml_fixed_text(field.get_number());
    case cfg_key_type_t::DIGITS:
        return digits_text(row.digits, field.get_number());
    case cfg_key_type_t::ENUM: {
        const int i = field.get_int();
        // A model never holds an index outside its words; the first stands in.
        return row.words[i >= 0 && i < row.word_count ? i : 0];
    }
    case cfg_key_type_t::WORD:
        return field.get_string();
    }
    return std::string();
}

bool in_range(const cfg_key_row_t& row, double v)
{
    // The finite test matters for rows without bounds: their limits are infinities, which an
    // infinite value would otherwise satisfy.
    return std::isfinite(v) && v >= row.lowest && v <= row.highest;
}

// Reads one row into its field; false when the value read lies outside
// its domain. A value that cannot be read leaves the field and answers
// true: the reader has logged it and marked the repair.
bool load_row(cfg_lib_xml_t& xml, const std::string& key, const cfg_key_row_t& row, const cfg_key_field_t& field,
              bool* taken, std::string* refused)
{
    switch (row.type) {
    case cfg_key_type_t::INTEGER: {
        int v = 0;
        // Zero counts as not read, just like a negative code; taken stays false and the field is
        // untouched.
        if (xml.get_int(key, v) <= 0) {
            return true;
        }
        // The range is tested first, so listed() sees just the values within it.
        if (!in_range(row, v) || (row.listed != nullptr && !row.listed(v))) {
            *refused = std::to_string(v);
            return false;
        }
        field.set_int(v);
        break;
    }
    case cfg_key_type_t::FIXED:
    case cfg_key_type_t::DIGITS: {
        double v = 0;
        if (xml.get_double(key, v) <= 0) {
            return true;
        }
        if (!in_range(row, v)) {
            *refused = lib_xml_format_double(v);
            return false;
        }
        field.set_number(v);
        break;
    }
    case cfg_key_type_t::ENUM:
    case cfg_key_type_t::WORD: {
        std::string v;
        if (xml.get_string(key, v) <= 0) {
            return true;
        }
        if (row.type == cfg_key_type_t::WORD) {
            // A row without a check accepts any text that could be read.
            if (row.check != nullptr && !row.check(v)) {
                *refused = "\"" + v + "\"";
                return false;
            }
            field.set_string(v);
            break;
        }
        int index = 0;
        // The match is exact, case included. With the words OFF and ON, "ON" stops at 1, while
        // "on" runs to 2, the word count, and is refused.
        while (index < row.word_count && v != row.words[index]) {
            ++index;
        }
        if (index == row.word_count) {
            *refused = "\"" + v + "\"";
            return false;
        }
        field.set_int(index);
        break;
    }
    }
    *taken = true;
    return true;
}

}  // namespace

void cfg_keys_save(const std::string& path, const std::string& prefix, const cfg_key_row_t* rows,
                   const cfg_key_field_t* fields, size_t count)
{
    cfg_lib_xml_t xml(path, "");
    for (size_t i = 0; i < count; ++i) {
        // Flags are not looked at here, so keys marked as not read are written too.
        xml.set_node_and_content(prefix + rows[i].item, text_of(rows[i], fields[i]));
    }
}

cfg_keys_taken_t cfg_keys_load(const std::string& path, const std::string& prefix, const cfg_key_row_t* rows,
                               const cfg_key_field_t* fields, size_t count)
{
    cfg_lib_xml_t xml(path, "");
    cfg_keys_taken_t taken = 0;
    for (size_t i = 0; i < count; ++i) {
        // A skipped row keeps its bit clear, so the caller sees it as not taken.
        if ((rows[i].flags & CFG_KEY_NOT_READ) != 0) {
            continue;
        }
        const std::string key = prefix + rows[i].item;
        bool took = false;
        std::string refused;
        if (!load_row(xml, key, rows[i], fields[i], &took, &refused)) {
            // The loop goes on after a refusal; the remaining rows still load.
            cfg_refuse_loaded(path, key, refused);
        }
        // Shifting a 64-bit value by 64 or more is undefined, so later rows load without a bit.
        // Taking rows 0 and 2 alone gives 5.
        if (took && i < 64) {
            taken |= cfg_keys_taken_t{1} << i;
        }
    }
    return taken;
}

// Defaults pass through the same setters as loaded values but are not checked against the row's
// domain, so the table itself must hold valid ones.
void cfg_keys_set_defaults(const cfg_key_row_t* rows, const cfg_key_field_t* fields, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const cfg_key_row_t& row = rows[i];
        if ((row.flags & CFG_KEY_NO_DEFAULT) != 0) {
            continue;
        }
        switch (row.type) {
        case cfg_key_type_t::INTEGER:
        case cfg_key_type_t::ENUM:
            // The table keeps defaults as doubles, which hold an int exactly; for ENUM this is the
            // word's index.
            fields[i].set_int(static_cast<int>(row.default_value));
            break;
        case cfg_key_type_t::FIXED:
        case cfg_key_type_t::DIGITS:
            fields[i].set_number(row.default_value);
            break;
        case cfg_key_type_t::WORD:
            // A std::string must not be built from a null pointer, so a row without a default word
            // gives an empty text.
            fields[i].set_string(row.default_word != nullptr ? row.default_word : "");
            break;
        }
    }
}
