/*
 * Converts between SCPI parameter text and numbers with units, in two families that share the
 * constant suffix table. The lenient one rests on strtol and strtod and feeds
 * scpi_read_value_with_unit, so it takes whatever C number forms those take. The strict one starts
 * at scpi_scan_number, which checks the text itself before converting; the two checked readers add
 * trimming, suffix or range rules, and return either SCPI_READ_OK or the error number to queue.
 * The writers go the other way, cut their text to the buffer and terminate it.
 */
#include "remote/scpi_units.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/hex_digit.h"
#include "remote/scpi_parser.h"

// The prefix M depends on the unit: MV, MA, MS and MW are milli, but MOHM and MHZ are mega, so a
// suffix must be looked up whole and cannot be split into prefix and unit. The row with the null
// name ends every scan of the table.
const scpi_unit_def_t scpi_units_def[] = {
    {"UV", SCPI_UNIT_VOLT, 1e-6},     {"MV", SCPI_UNIT_VOLT, 1e-3},
    {"V", SCPI_UNIT_VOLT, 1},         {"KV", SCPI_UNIT_VOLT, 1e3},
    {"UA", SCPI_UNIT_AMPER, 1e-6},    {"MA", SCPI_UNIT_AMPER, 1e-3},
    {"A", SCPI_UNIT_AMPER, 1},        {"KA", SCPI_UNIT_AMPER, 1e3},
    {"OHM", SCPI_UNIT_OHM, 1},        {"KOHM", SCPI_UNIT_OHM, 1e3},
    {"MOHM", SCPI_UNIT_OHM, 1e6},     {"HZ", SCPI_UNIT_HERTZ, 1},
    {"KHZ", SCPI_UNIT_HERTZ, 1e3},    {"MHZ", SCPI_UNIT_HERTZ, 1e6},
    {"GHZ", SCPI_UNIT_HERTZ, 1e9},    {"CEL", SCPI_UNIT_CELSIUS, 1},
    {"PS", SCPI_UNIT_SECOND, 1e-12},  {"NS", SCPI_UNIT_SECOND, 1e-9},
    {"US", SCPI_UNIT_SECOND, 1e-6},   {"MS", SCPI_UNIT_SECOND, 1e-3},
    {"S", SCPI_UNIT_SECOND, 1},       {"KS", SCPI_UNIT_SECOND, 1e3},
    {"UW", SCPI_UNIT_WATT, 1e-6},     {"MW", SCPI_UNIT_WATT, 1e-3},
    {"W", SCPI_UNIT_WATT, 1},         {"KW", SCPI_UNIT_WATT, 1e3},
    {"DB", SCPI_UNIT_DB, 1},          {"DBM", SCPI_UNIT_DBM, 1},
    {"DBUV", SCPI_UNIT_DBUV, 3},      {"DBMV", SCPI_UNIT_DBUV, 1},
    {nullptr, SCPI_UNIT_NONE, 0},
};

// Capitals mark the short form by SCPI convention, so the case of these names matters to the node
// matching and must be kept. The last row ends the table.
const scpi_special_number_def_t scpi_special_numbers_def[] = {
    {"MINimum", SCPI_NUM_MIN}, {"MAXimum", SCPI_NUM_MAX}, {"DEFault", SCPI_NUM_DEF},
    {"UP", SCPI_NUM_UP},       {"DOWN", SCPI_NUM_DOWN},   {"NAN", SCPI_NUM_NAN},
    {"INF", SCPI_NUM_INF},     {"NINF", SCPI_NUM_NINF},   {nullptr, SCPI_NUM_NUMBER},
};

namespace {

// A zero-terminated copy of a bounded text, on the stack when it is short.
class terminated_copy_t {
public:
    // Exists because strtol and strtod need a terminator that a slice of a message does not have.
    // Up to 63 characters fit in small_ with their terminator; 64 or more go to the heap string.
    // data_ points into the object itself, so use it in place as a local and do not copy it.
    terminated_copy_t(const char* text, size_t len)
    {
        if (len < sizeof(small_)) {
            std::memcpy(small_, text, len);
            small_[len] = '\0';
            data_ = small_;
        } else {
            large_.assign(text, len);
            data_ = large_.c_str();
        }
    }
    const char* c_str() const { return data_; }

private:
    char small_[64];
    std::string large_;
    const char* data_;
};

}  // namespace

// Compares whole names, so "V" cannot match the end of "MV" and row order does not matter for
// distinct names. A null table finds nothing.
const scpi_unit_def_t* scpi_unit_find(const scpi_unit_def_t* units, const char* text, size_t len)
{
    for (const scpi_unit_def_t* u = units; u != nullptr && u->name != nullptr; ++u) {
        if (scpi_compare_nocase(u->name, std::strlen(u->name), text, len)) {
            return u;
        }
    }
    return nullptr;
}

// The first matching row wins, and a null table answers SCPI_NUM_NUMBER, the same as text that is
// no keyword.
int scpi_special_number_find(const scpi_special_number_def_t* specials, const char* text, size_t len)
{
    for (const scpi_special_number_def_t* s = specials; s != nullptr && s->name != nullptr; ++s) {
        if (scpi_match_node(s->name, std::strlen(s->name), text, len)) {
            return s->tag;
        }
    }
    return SCPI_NUM_NUMBER;
}

// Base 0 makes "0x20" read as 32 and "010" as 8, unlike the strict readers, where "010" is ten.
// Returns 0 when no number was found, with the value then 0.
int scpi_str_to_long(const char* text, int32_t* value)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 0);
    *value = static_cast<int32_t>(v);
    return static_cast<int>(end - text);
}

int scpi_str_to_double(const char* text, double* value)
{
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return static_cast<int>(end - text);
}

int scpi_str_to_long_n(const char* text, size_t len, int32_t* value)
{
    terminated_copy_t copy(text, len);
    return scpi_str_to_long(copy.c_str(), value);
}

int scpi_str_to_double_n(const char* text, size_t len, double* value)
{
    terminated_copy_t copy(text, len);
    return scpi_str_to_double(copy.c_str(), value);
}

namespace {

// Gives letters their hexadecimal value whatever the base; the caller's comparison with the base
// rejects digits that are too large.
int digit_value(char c)
{
    // 99 is above every radix, so a non-digit ends a number of any base.
    const int v = hex_digit_value(c);
    return v < 0 ? 99 : v;
}

// Digits of base from text[i] on: the index after the last one.
size_t scan_digits(const char* text, size_t len, size_t i, int base, double* value)
{
    // Accumulating in a double means that a very long digit string loses low digits and at last
    // becomes infinity, but does not wrap round to a small number.
    double v = 0;
    for (; i < len && digit_value(text[i]) < base; ++i) {
        v = v * base + digit_value(text[i]);
    }
    *value = v;
    return i;
}

bool is_decimal(const char* text, size_t len, size_t i) { return i < len && text[i] >= '0' && text[i] <= '9'; }

// Blank, tab, line feed, vertical tab, form feed and carriage return, independent of the locale.
inline bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Narrows the caller's pointer and length without touching the text; text of blanks alone ends
// with length 0.
void trim(const char*& text, size_t& len)
{
    while (len > 0 && is_blank(text[0])) {
        ++text;
        --len;
    }
    while (len > 0 && is_blank(text[len - 1])) {
        --len;
    }
}

}  // namespace

size_t scpi_scan_number(const char* text, size_t len, double* value)
{
    if (text == nullptr || value == nullptr) {
        return 0;
    }
    // "#H1F" scans from index 2: 1 * 16 + 15 = 31, and 4 characters are used. "#Q18" stops at the
    // 8, giving 1 with 3 used.
    if (len >= 2 && text[0] == '#') {
        char form = static_cast<char>(std::toupper(static_cast<unsigned char>(text[1])));
        int base = form == 'H' ? 16 : form == 'Q' ? 8 : form == 'B' ? 2 : 0;
        if (base == 0) {
            return 0;
        }
        size_t end = scan_digits(text, len, 2, base, value);
        // A prefix without a digit, such as "#H", does not count as a number.
        return end > 2 ? end : 0;
    }
    size_t i = 0;
    if (i < len && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    size_t digits = 0;
    for (; is_decimal(text, len, i); ++i) {
        ++digits;
    }
    if (i < len && text[i] == '.') {
        ++i;
        for (; is_decimal(text, len, i); ++i) {
            ++digits;
        }
    }
    // At least one digit is needed on either side of the point: "5." and ".5" pass, while "." and
    // "+" do not.
    if (digits == 0) {
        return 0;
    }
    if (i < len && (text[i] == 'E' || text[i] == 'e')) {
        // The exponent is taken only if a digit follows. In "2E" the scan ends after the 2 and
        // leaves the "E" for the caller to judge as a suffix.
        size_t j = i + 1;
        if (j < len && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        if (is_decimal(text, len, j)) {
            for (; is_decimal(text, len, j); ++j) {
            }
            i = j;
        }
    }
    // strtod sees only the checked decimal text, so "010" stays ten.
    std::string copy(text, i);
    *value = std::strtod(copy.c_str(), nullptr);
    return i;
}

// " 500 MV " is trimmed, the scan uses 3 characters, the rest trims to "MV", and 500 * 1e-3 stores
// 0.5 with SCPI_UNIT_VOLT. A null table means the standard one, and unit may be null.
int scpi_read_checked_number(const scpi_unit_def_t* units, const char* text, size_t len, double* value,
                             int* unit)
{
    if (text == nullptr) {
        return SCPI_READ_NOT_NUMBER;
    }
    trim(text, len);
    double number = 0;
    size_t used = scpi_scan_number(text, len, &number);
    if (used == 0) {
        return SCPI_READ_NOT_NUMBER;
    }
    const char* rest = text + used;
    size_t rest_len = len - used;
    trim(rest, rest_len);
    int code = SCPI_UNIT_NONE;
    if (rest_len > 0) {
        const scpi_unit_def_t* u = scpi_unit_find(units != nullptr ? units : scpi_units_def, rest, rest_len);
        if (u == nullptr) {
            return SCPI_READ_SUFFIX;
        }
        number *= u->mult;
        code = u->unit;
    }
    // Tested after scaling, because a finite number can overflow through its multiplier, as 1E308
    // with "KV" does.
    if (!std::isfinite(number)) {
        return SCPI_READ_OUT_OF_RANGE;
    }
    // "-0" is zero: a negative zero would be stored and shown as "-0".
    *value = number == 0 ? 0.0 : number;
    if (unit != nullptr) {
        *unit = code;
    }
    return SCPI_READ_OK;
}

int scpi_read_checked_integer(const char* text, size_t len, int64_t min, int64_t max, int64_t* value)
{
    if (text == nullptr) {
        return SCPI_READ_NOT_NUMBER;
    }
    trim(text, len);
    double number = 0;
    size_t used = 0;
    // Needs a real hexadecimal digit after the "0x"; otherwise "0xG" goes to the decimal scan,
    // which reads the 0 and leaves "xG" as trailing characters.
    if (len > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && digit_value(text[2]) < 16) {
        used = scan_digits(text, len, 2, 16, &number);  // the status registers' "0x20"
    } else {
        used = scpi_scan_number(text, len, &number);
    }
    if (used == 0) {
        // "#" and a decimal digit is how an IEEE 488.2 block begins, so "#15HELLO" gets the data
        // type error and "#H" alone the illegal value.
        bool block = len >= 2 && text[0] == '#' && text[1] >= '0' && text[1] <= '9';
        return block ? SCPI_READ_DATA_TYPE : SCPI_READ_NOT_NUMBER;
    }
    if (used != len) {
        return SCPI_READ_TRAILING;
    }
    if (!std::isfinite(number)) {
        return SCPI_READ_OUT_OF_RANGE;
    }
    // Halves round away from zero, and the range is checked after rounding: with max 255, 255.4 is
    // accepted as 255 and 255.5 is refused as 256.
    double rounded = std::round(number);
    if (rounded < static_cast<double>(min) || rounded > static_cast<double>(max)) {
        return SCPI_READ_OUT_OF_RANGE;
    }
    *value = static_cast<int64_t>(rounded);
    return SCPI_READ_OK;
}

int scpi_long_to_str(int32_t value, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    char digits[12];
    size_t n = 0;
    // Widened to 64 bits because the lowest int32_t has no positive counterpart in 32 bits.
    int64_t v = value;
    bool negative = v < 0;
    if (negative) {
        v = -v;
    }
    // Digits come out lowest first, and the loop runs once even for 0. Ten digits and a sign make
    // 11 characters at most, within digits.
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v > 0);
    if (negative) {
        digits[n++] = '-';
    }
    size_t out = 0;
    // Copies back to front and keeps one byte for the terminator; -123 in a buffer of 3 becomes
    // "-1".
    while (n > 0 && out + 1 < size) {
        buffer[out++] = digits[--n];
    }
    buffer[out] = '\0';
    return static_cast<int>(out);
}

int scpi_double_to_str(double value, char* buffer, size_t size)
{
    if (buffer == nullptr || size == 0) {
        return 0;
    }
    int n = std::snprintf(buffer, size, "%lf", value);
    if (n < 0) {
        buffer[0] = '\0';
        return 0;
    }
    // snprintf returns the length it wanted, so a cut text is reported as size - 1, the length
    // really stored.
    return static_cast<size_t>(n) < size ? n : static_cast<int>(size - 1);
}

// With no number at the start, the value is 0 and number_len 0, so only number_len tells "MV" from
// "0MV". It is stored even when the suffix fails. A null table refuses every suffix, and
// number->special is not written.
int scpi_read_value_with_unit(const scpi_unit_def_t* units, const char* text, size_t len,
                              scpi_number_t* number, size_t* number_len)
{
    double value = 0;
    size_t used = static_cast<size_t>(scpi_str_to_double_n(text, len, &value));
    if (number_len != nullptr) {
        *number_len = used;
    }
    const char* rest = text + used;
    size_t rest_len = len - used;
    size_t blanks = scpi_skip_whitespace(rest, rest_len);
    rest += blanks;
    rest_len -= blanks;
    while (rest_len > 0 && std::isspace(static_cast<unsigned char>(rest[rest_len - 1]))) {
        --rest_len;
    }
    if (rest_len == 0) {
        number->value = value;
        number->unit = SCPI_UNIT_NONE;
        return 1;
    }
    const scpi_unit_def_t* unit = scpi_unit_find(units, rest, rest_len);
    if (unit == nullptr) {
        return 0;
    }
    number->value = value * unit->mult;
    number->unit = unit->unit;
    return 1;
}

int scpi_number_to_text(const scpi_context_t* ctx, const scpi_number_t* number, char* buffer,
                        size_t size)
{
    if (number == nullptr || buffer == nullptr || size == 0) {
        return 0;
    }
    const scpi_special_number_def_t* specials =
        ctx != nullptr && ctx->special_numbers != nullptr ? ctx->special_numbers : scpi_special_numbers_def;
    const scpi_unit_def_t* units = ctx != nullptr && ctx->units != nullptr ? ctx->units : scpi_units_def;

    // The special tag takes precedence over value and unit; a tag that the table lacks gives empty
    // text.
    if (number->special != SCPI_NUM_NUMBER) {
        for (const scpi_special_number_def_t* s = specials; s->name != nullptr; ++s) {
            if (s->tag == number->special) {
                size_t n = std::strlen(s->name);
                if (n > size - 1) {
                    n = size - 1;
                }
                std::memcpy(buffer, s->name, n);
                buffer[n] = '\0';
                return static_cast<int>(n);
            }
        }
        buffer[0] = '\0';
        return 0;
    }

    int n = scpi_double_to_str(number->value, buffer, size);
    for (const scpi_unit_def_t* u = units; u->name != nullptr; ++u) {
        // The value is held in base units, so only a row with multiplier 1 fits: 0.5 volt becomes
        // "0.500000 V". SCPI_UNIT_NONE matches no named row and gets no suffix.
        if (u->unit == number->unit && u->mult == 1) {
            int m = std::snprintf(buffer + n, size - static_cast<size_t>(n), " %s", u->name);
            if (m > 0) {
                // When the suffix is cut, n ends at size - 1, the length really stored.
                n += static_cast<size_t>(m) < size - static_cast<size_t>(n) ? m
                                                                             : static_cast<int>(size - 1) - n;
            }
            break;
        }
    }
    return n;
}
