// A model's settings keys as data: a table of rows {key, type, domain,
// default}, and one loader that writes and reads a whole table below the
// model's key prefix ("ch_0:sweep:", "coupling:", ...), each row with the
// model's field beside it.
// A save writes every row in the table's order, in the row's text form.
// A load reads every row (but those marked not read) in that order; a value
// it takes lands in the model's field. A value that cannot be read (a
// missing key, a text that is no number) or that lies outside its domain
// leaves the value in force; an out-of-domain value is logged with its key
// (a text that is no number is logged by the reader), and the current
// settings file is marked for repair: rewritten after the whole load from
// the values in force. A load reaches no hardware.
// The defaults are the values a model's init gives its keyed fields.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "core/unit_value.h"

enum class cfg_key_type_t {
    INTEGER,  // decimal (with `digits` set: as a number of that many significant digits); in [lowest, highest]
    FIXED,    // a finite number with six decimals ("%Lf"); in [lowest, highest]
    DIGITS,   // a finite number with `digits` significant digits; in [lowest, highest]
    ENUM,     // one of the row's words; the field holds the word's index
    WORD,     // a text for which the row's check holds
};

struct cfg_key_row_t {
    const char* item;  // the key below the prefix, e.g. "sweep_time:"
    cfg_key_type_t type;
    double lowest;
    double highest;
    double default_value;  // numbers and enumerations (the index)
    int digits;            // DIGITS, and INTEGER when not 0
    const char* const* words;  // ENUM: the words, `word_count` of them
    int word_count;
    bool (*check)(const std::string&);  // WORD
    const char* default_word;           // WORD
    unsigned flags;                     // CFG_KEY_*
    bool (*listed)(int);                // INTEGER, when set: the values besides the range test
};

// A key that is written but never read (its value follows other keys).
constexpr unsigned CFG_KEY_NOT_READ = 1;
// A key whose field the model's defaults leave as it is.
constexpr unsigned CFG_KEY_NO_DEFAULT = 2;

constexpr cfg_key_row_t cfg_key_flagged(cfg_key_row_t row, unsigned flags)
{
    row.flags |= flags;
    return row;
}

constexpr double CFG_KEY_ANY_LOW = -std::numeric_limits<double>::infinity();
constexpr double CFG_KEY_ANY_HIGH = std::numeric_limits<double>::infinity();
// The smallest number above 0: a domain of "above 0".
constexpr double CFG_KEY_ABOVE_ZERO = std::numeric_limits<double>::denorm_min();

constexpr cfg_key_row_t cfg_key_int(const char* item, int lowest, int highest, int default_value)
{
    return {item, cfg_key_type_t::INTEGER, double(lowest), double(highest), double(default_value), 0, nullptr, 0,
            nullptr, nullptr, 0, nullptr};
}

// Any integer, written as a number of nine significant digits.
constexpr cfg_key_row_t cfg_key_int_digits9(const char* item, int default_value)
{
    cfg_key_row_t row = cfg_key_int(item, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                    default_value);
    row.digits = 9;
    return row;
}

// An integer among the values for which listed() holds.
constexpr cfg_key_row_t cfg_key_int_listed(const char* item, bool (*listed)(int), int default_value)
{
    cfg_key_row_t row = cfg_key_int(item, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(),
                                    default_value);
    row.listed = listed;
    return row;
}

constexpr cfg_key_row_t cfg_key_fixed(const char* item, double default_value, double lowest = CFG_KEY_ANY_LOW,
                                      double highest = CFG_KEY_ANY_HIGH)
{
    return {item, cfg_key_type_t::FIXED, lowest, highest, default_value, 0, nullptr, 0, nullptr, nullptr, 0, nullptr};
}

constexpr cfg_key_row_t cfg_key_digits(const char* item, int digits, double default_value,
                                       double lowest = CFG_KEY_ANY_LOW, double highest = CFG_KEY_ANY_HIGH)
{
    return {item,    cfg_key_type_t::DIGITS, lowest, highest, default_value, digits,
            nullptr, 0,                      nullptr, nullptr, 0,             nullptr};
}

template <size_t N>
constexpr cfg_key_row_t cfg_key_enum(const char* item, const char* const (&words)[N], int default_index)
{
    return {item,  cfg_key_type_t::ENUM, 0,       double(N - 1), double(default_index), 0,
            words, int(N),               nullptr, nullptr,       0,                     nullptr};
}

constexpr cfg_key_row_t cfg_key_word(const char* item, bool (*check)(const std::string&), const char* default_word)
{
    return {item, cfg_key_type_t::WORD, 0, 0, 0, 0, nullptr, 0, check, default_word, 0, nullptr};
}

// Where a row's value lives in the model: a plain field, or a holder's
// accessors. An INTEGER or ENUM row takes an int, a FIXED or DIGITS row a
// double or a unit value (read in base units), a WORD row a string.
class cfg_key_field_t {
public:
    // No field: reads 0 or nothing, takes nothing.
    cfg_key_field_t() = default;
    cfg_key_field_t(int* v) : int_field(v) {}
    cfg_key_field_t(double* v) : double_field(v) {}
    cfg_key_field_t(unit_value_t* v) : unit_field(v) {}
    cfg_key_field_t(std::string* v) : string_field(v) {}
    static cfg_key_field_t of_int(std::function<int()> get, std::function<void(int)> set);
    static cfg_key_field_t of_number(std::function<double()> get, std::function<void(double)> set);
    static cfg_key_field_t of_string(std::function<std::string()> get, std::function<void(const std::string&)> set);

    int get_int() const;
    double get_number() const;
    std::string get_string() const;
    void set_int(int v) const;
    void set_number(double v) const;
    void set_string(const std::string& v) const;

private:
    int* int_field = nullptr;
    double* double_field = nullptr;
    unit_value_t* unit_field = nullptr;
    std::string* string_field = nullptr;
    std::function<int()> int_get;
    std::function<void(int)> int_set;
    std::function<double()> number_get;
    std::function<void(double)> number_set;
    std::function<std::string()> string_get;
    std::function<void(const std::string&)> string_set;
};

// Which rows a load took, one bit a row in the table's order (the first 64).
using cfg_keys_taken_t = uint64_t;

inline bool cfg_keys_took(cfg_keys_taken_t taken, size_t row) { return (taken >> row & 1u) != 0; }

void cfg_keys_save(const std::string& path, const std::string& prefix, const cfg_key_row_t* rows,
                   const cfg_key_field_t* fields, size_t count);
cfg_keys_taken_t cfg_keys_load(const std::string& path, const std::string& prefix, const cfg_key_row_t* rows,
                               const cfg_key_field_t* fields, size_t count);
// Every field to its row's default, but those of rows marked CFG_KEY_NO_DEFAULT.
void cfg_keys_set_defaults(const cfg_key_row_t* rows, const cfg_key_field_t* fields, size_t count);

// The same over a table and its fields of one length.
template <size_t N, typename Fields>
void cfg_keys_save(const std::string& path, const std::string& prefix, const cfg_key_row_t (&rows)[N],
                   const Fields& fields)
{
    static_assert(std::tuple_size<Fields>::value == N, "one field per row");
    cfg_keys_save(path, prefix, rows, fields.data(), N);
}

template <size_t N, typename Fields>
cfg_keys_taken_t cfg_keys_load(const std::string& path, const std::string& prefix, const cfg_key_row_t (&rows)[N],
                               const Fields& fields)
{
    static_assert(std::tuple_size<Fields>::value == N, "one field per row");
    static_assert(N <= 64, "one bit a row");
    return cfg_keys_load(path, prefix, rows, fields.data(), N);
}

template <size_t N, typename Fields>
void cfg_keys_set_defaults(const cfg_key_row_t (&rows)[N], const Fields& fields)
{
    static_assert(std::tuple_size<Fields>::value == N, "one field per row");
    cfg_keys_set_defaults(rows, fields.data(), N);
}

// A model's table of N rows below its key prefix: the base of a model's key
// holder, which sets the prefix for its channel.
template <size_t N>
class cfg_key_table_t {
public:
    using fields_t = std::array<cfg_key_field_t, N>;

    explicit cfg_key_table_t(const cfg_key_row_t (&rows)[N]) : rows(rows) {}

    void set_prefix(const std::string& p) { prefix = p; }
    // The whole key path of a row.
    std::string key(size_t row) const { return prefix + rows[row].item; }

    void save(const std::string& path, const fields_t& fields) const
    {
        cfg_keys_save(path, prefix, rows, fields.data(), N);
    }
    cfg_keys_taken_t load(const std::string& path, const fields_t& fields) const
    {
        static_assert(N <= 64, "one bit a row");
        return cfg_keys_load(path, prefix, rows, fields.data(), N);
    }
    void set_defaults(const fields_t& fields) const { cfg_keys_set_defaults(rows, fields.data(), N); }

private:
    const cfg_key_row_t* rows;
    std::string prefix;
};

