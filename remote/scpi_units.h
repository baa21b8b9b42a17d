// Numbers of SCPI parameters: the unit-suffix table, the special numbers
// (MINimum, MAXimum ...) and the text conversions the readers and writers use.
// The length-bounded forms (`_n`) read at most the given bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct scpi_context_t;

// Unit codes.
enum scpi_unit_t {
    SCPI_UNIT_NONE = 0,
    SCPI_UNIT_VOLT = 1,
    SCPI_UNIT_AMPER = 2,
    SCPI_UNIT_OHM = 3,
    SCPI_UNIT_HERTZ = 4,
    SCPI_UNIT_CELSIUS = 5,
    SCPI_UNIT_SECOND = 6,
    SCPI_UNIT_WATT = 7,
    SCPI_UNIT_DB = 8,
    SCPI_UNIT_DBM = 9,
    SCPI_UNIT_DBUV = 10,
};

// Special-number tags; 0 is a plain number.
enum scpi_special_number_t {
    SCPI_NUM_NUMBER = 0,
    SCPI_NUM_MIN = 1,
    SCPI_NUM_MAX = 2,
    SCPI_NUM_DEF = 3,
    SCPI_NUM_UP = 4,
    SCPI_NUM_DOWN = 5,
    SCPI_NUM_NAN = 6,
    SCPI_NUM_INF = 7,
    SCPI_NUM_NINF = 8,
};

struct scpi_number_t {
    double value;
    int unit;
    int special;
};

struct scpi_unit_def_t {
    const char* name;
    int unit;
    double mult;
};

struct scpi_special_number_def_t {
    const char* name;
    int tag;
};

// The standard tables, each ended by a row with a null name.
extern const scpi_unit_def_t scpi_units_def[];
extern const scpi_special_number_def_t scpi_special_numbers_def[];

// The row whose suffix equals text (full length, ignoring case), or null.
const scpi_unit_def_t* scpi_unit_find(const scpi_unit_def_t* units, const char* text, size_t len);
// The tag of the special-number keyword that text matches (node rule), or 0.
int scpi_special_number_find(const scpi_special_number_def_t* specials, const char* text, size_t len);

// A number followed by an optional unit suffix ("500MV", "10 KHZ", "2.5"):
// value scaled by the suffix's multiplier and its unit code stored. 1, or 0
// when what follows the number is not a suffix of the table (number left
// unchanged). number_len, when given, receives the characters of the number.
int scpi_read_value_with_unit(const scpi_unit_def_t* units, const char* text, size_t len,
                              scpi_number_t* number, size_t* number_len);

// strtol (base 0) and strtod over a zero-terminated text; the count of
// characters used. The value is cut to int32.
int scpi_str_to_long(const char* text, int32_t* value);
int scpi_str_to_double(const char* text, double* value);
// The same over len bytes of text.
int scpi_str_to_long_n(const char* text, size_t len, int32_t* value);
int scpi_str_to_double_n(const char* text, size_t len, double* value);

// Numbers as IEEE 488.2 reads them. A decimal number (sign, digits, point,
// exponent; leading zeros are decimal, and C's "0x" is no number form: "0X10"
// reads 0 and leaves "X10"), or an integer in the forms "#H1F", "#Q17",
// "#B101" at the start of text. The characters used, 0 when text does not start with a number; an
// overflow reads as an infinity.
size_t scpi_scan_number(const char* text, size_t len, double* value);

// Results of the checked readers below: a value, or the error to queue.
enum scpi_read_result_t {
    SCPI_READ_OK = 1,
    SCPI_READ_NOT_NUMBER = -224,   // nothing readable: Illegal parameter value
    SCPI_READ_OUT_OF_RANGE = -222, // infinite, or outside the asked range
    SCPI_READ_SUFFIX = -131,       // characters after the number that are no unit suffix
    SCPI_READ_TRAILING = -138,     // characters after an integer
    SCPI_READ_DATA_TYPE = -104,    // a block where a number belongs
};
// The whole text (blanks around it aside) as a finite number with an
// optional unit suffix of the table: SCPI_READ_OK, value scaled, unit code
// stored (SCPI_UNIT_NONE without a suffix); otherwise the error and nothing
// written.
int scpi_read_checked_number(const scpi_unit_def_t* units, const char* text, size_t len, double* value,
                             int* unit);
// The whole text as an integer in [min, max]: a real is rounded to the
// nearest integer; C's hexadecimal "0x20" is read too, as controllers write
// the status registers' masks that way; a block ("#" and a digit) is a data type error. SCPI_READ_OK and value; otherwise the error and nothing
// written.
int scpi_read_checked_integer(const char* text, size_t len, int64_t min, int64_t max, int64_t* value);

// Decimal text and "%lf" text; the length written (cut to size - 1).
int scpi_long_to_str(int32_t value, char* buffer, size_t size);
int scpi_double_to_str(double value, char* buffer, size_t size);

// A number as text: a special number as its keyword ("MINimum"), otherwise
// "%lf" followed by " " and the base suffix of its unit. The length written.
int scpi_number_to_text(const scpi_context_t* ctx, const scpi_number_t* number, char* buffer,
                        size_t size);
