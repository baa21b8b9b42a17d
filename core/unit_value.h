// Values with a unit prefix code, and running measurement statistics.
//
// A unit code c scales the number by 1000^(c - 14): 10 pico, 11 nano,
// 12 micro, 13 milli, 14 the base unit (hertz, volt, second, ...), 15 kilo,
// 16 mega, 17 giga, 18 tera, 19 peta. The code says only the scale, never the
// quantity. Conversions span at most five codes.
#pragma once

#include <stdint.h>

enum {
    UNIT_CODE_PICO = 10,
    UNIT_CODE_NANO = 11,
    UNIT_CODE_MICRO = 12,
    UNIT_CODE_MILLI = 13,
    UNIT_CODE_BASE = 14,
    UNIT_CODE_KILO = 15,
    UNIT_CODE_MEGA = 16,
    UNIT_CODE_GIGA = 17,
    UNIT_CODE_TERA = 18,
    UNIT_CODE_PETA = 19,
};

struct unit_value_t {
    double value;
    int unit;
};

// Converts src into dst with code dst_unit: the value is multiplied by
// factors[|d|] when src is d > 0 codes above the target, divided when below.
// A span of size codes or more is refused: it prints the span on standard
// output, reports "unit error", leaves dst unchanged and returns -13;
// otherwise 0. src and dst may be the same object.
int unit_value_scale(const unit_value_t& src, unit_value_t& dst, int dst_unit,
                     const double* factors, int size);

// unit_value_scale with a factor of 1000 per code (at most five codes apart).
// Returns 1 even when the span was refused.
int unit_value_convert(const unit_value_t& src, unit_value_t& dst, int dst_unit);

// Converts src to code 14 into dst and returns dst.
unit_value_t& unit_value_to_base(unit_value_t& dst, const unit_value_t& src);

// Converts a bare double in place from src_unit to dst_unit (1000 per code).
void unit_value_convert_double(int src_unit, double* value, int dst_unit);

// As unit_value_convert with a factor of a million per code: the scale of a
// squared quantity.
int unit_value_convert_1e6(const unit_value_t& src, unit_value_t& dst, int dst_unit);

// Re-expresses v in the code of the largest prefix strictly below |v|
// (pico to tera; values at or below 1e-12 in pico, above 1e12 in tera), so
// the number shown lies above 1 and at most 1000. Zero gives 0 in code 10.
// Returns 1.
int unit_value_normalise(unit_value_t& v);

double value_reciprocal(double x);
double value_reciprocal_alt(double x);
// p percent of the period of frequency f.
double percent_of_period(double p, double f);
double value_divide(double x, unsigned n);
// The angle with its whole-degree part reduced modulo 360, keeping the sign
// and the fraction: 370.5 -> 10.5, -370 -> -10; the result is in (-360, 360).
double phase_wrap_360(double degrees);

// What the statistics hand out as one record.
struct measure_stats_result_t {
    unit_value_t min;
    unit_value_t max;
    unit_value_t mean;
    unit_value_t std_dev;
    unit_value_t range;
    int64_t count;
};

// Running statistics over samples: minimum, maximum, mean, population
// standard deviation, range and count. Not locked; one thread at a time.
class measure_stats_t {
public:
    measure_stats_t();

    // Every value 0 in code 14, the count 0; the next sample sets min and max.
    void clear();
    // Takes one sample; returns 1. A sample more than five codes away from
    // the units it is summed with or compared with is refused: -13, nothing
    // changes.
    int add(unit_value_t sample);

    void get_result(measure_stats_result_t& out) const;
    unit_value_t get_min() const { return min; }
    unit_value_t get_max() const { return max; }
    unit_value_t get_mean() const { return mean; }
    unit_value_t get_std_dev() const { return std_dev; }
    unit_value_t get_range() const { return range; }
    int64_t get_count() const { return count; }

private:
    void reset(const unit_value_t& value);

    unit_value_t min;
    unit_value_t max;
    unit_value_t mean;
    unit_value_t std_dev;
    unit_value_t range;
    int64_t count;
    unit_value_t sum;
    // Sum of the squared sample values, in the unit of the last sample: its
    // real scale is that unit's factor squared.
    unit_value_t sum_squares;
    bool first_sample;
};
