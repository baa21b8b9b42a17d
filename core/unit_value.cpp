/*
 * Moves numbers between unit prefix codes and keeps running statistics over samples that may
 * arrive in different codes. The conversions all go through unit_value_scale, which picks a factor
 * by the distance between two codes, and the normaliser picks a target code and converts to it.
 * measure_stats_t::add checks the distances first, because the conversion wrappers drop the
 * refusal code, then updates the totals and derives mean, deviation and range from them. The
 * remaining functions are plain arithmetic on doubles.
 */
#include "core/unit_value.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <sstream>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "core/result.h"

namespace {

// Factors by number of codes apart.
constexpr int kFactorCount = 6;
constexpr double kFactors1e3[kFactorCount] = {1, 1e3, 1e6, 1e9, 1e12, 1e15};
constexpr double kFactors1e6[kFactorCount] = {1, 1e6, 1e12, 1e18, 1e24, 1e30};

// Prefix scales and their codes, ascending, for the normaliser.
constexpr double kScales[] = {1e-12, 1e-9, 1e-6, 1e-3, 1, 1e3, 1e6, 1e9, 1e12};
// Ties the two together: index i of kScales belongs to code 10 + i.
constexpr int kScaleFirstCode = UNIT_CODE_PICO;

// Must accept exactly the spans that unit_value_scale accepts with kFactorCount factors, since add
// relies on it to rule out a refused conversion halfway through.
bool span_ok(int a, int b)
{
    return std::abs(a - b) < kFactorCount;
}

}  // namespace

int unit_value_scale(const unit_value_t& src, unit_value_t& dst, int dst_unit,
                     const double* factors, int size)
{
    const int d = src.unit - dst_unit;
    const int a = std::abs(d);
    if (a >= size) {
        std::ostringstream lines;
        lines << "amplify_index = " << a << "\n"
              << "size = " << size << ",data.data = " << src.value << ",data.unit = " << src.unit << "\n";
        console_line("%s", lines.str().c_str());
        err_lib_print_error("unit error");
        return RESULT_INVALID_PARAM;
    }
    double v = src.value;
    if (d > 0) {
        v *= factors[a];
    } else if (d < 0) {
        // Dividing by 1e3 avoids the rounding of a stored 0.001, which a double cannot hold
        // exactly.
        v /= factors[a];
    }
    dst.value = v;
    dst.unit = dst_unit;
    return 0;
}

// A refused span leaves dst as it was, so an uninitialised dst stays uninitialised; callers that
// need certainty check the span beforehand.
int unit_value_convert(const unit_value_t& src, unit_value_t& dst, int dst_unit)
{
    unit_value_scale(src, dst, dst_unit, kFactors1e3, kFactorCount);
    return RESULT_OK;
}

unit_value_t& unit_value_to_base(unit_value_t& dst, const unit_value_t& src)
{
    unit_value_convert(src, dst, UNIT_CODE_BASE);
    return dst;
}

void unit_value_convert_double(int src_unit, double* value, int dst_unit)
{
    unit_value_t v{*value, src_unit};
    unit_value_convert(v, v, dst_unit);
    *value = v.value;
}

int unit_value_convert_1e6(const unit_value_t& src, unit_value_t& dst, int dst_unit)
{
    unit_value_scale(src, dst, dst_unit, kFactors1e6, kFactorCount);
    return RESULT_OK;
}

int unit_value_normalise(unit_value_t& v)
{
    if (v.unit != UNIT_CODE_BASE) {
        unit_value_convert(v, v, UNIT_CODE_BASE);
    }
    const double magnitude = std::fabs(v.value);
    // Finds the first scale not below the magnitude; the step back gives the largest one strictly
    // below. 1500 stops at 1e6 and steps back to 1e3, giving 1.5 in code 15, while exactly 1000
    // stays 1000 in code 14.
    const double* it = std::lower_bound(std::begin(kScales), std::end(kScales), magnitude);
    if (it != std::begin(kScales)) {
        --it;
    }
    unit_value_convert(v, v, kScaleFirstCode + static_cast<int>(it - std::begin(kScales)));
    return RESULT_OK;
}

double value_reciprocal(double x)
{
    return 1.0 / x;
}

double value_reciprocal_alt(double x)
{
    return 1.0 / x;
}

double percent_of_period(double p, double f)
{
    return (p / 100.0) * (1.0 / f);
}

double value_divide(double x, unsigned n)
{
    return x / n;
}

double phase_wrap_360(double degrees)
{
    // Beyond the 64-bit range a double holds no fraction; fmod gives the
    // same exact remainder there (and keeps NaN) without an overflowing cast.
    if (!(std::fabs(degrees) < 9.2e18)) {
        return std::fmod(degrees, 360.0);
    }
    const int64_t whole = static_cast<int64_t>(degrees);
    // The cast truncates toward zero and % keeps the sign, so both parts agree: -370.5 splits into
    // -0.5 and -370, giving -10.5.
    return (degrees - static_cast<double>(whole)) + static_cast<double>(whole % 360);
}

measure_stats_t::measure_stats_t()
{
    reset(unit_value_t{0.0, UNIT_CODE_BASE});
}

void measure_stats_t::clear()
{
    reset(unit_value_t{0.0, UNIT_CODE_BASE});
}

// The unit given here stays the unit of sum, and so of mean, until the next reset.
void measure_stats_t::reset(const unit_value_t& value)
{
    min = value;
    max = value;
    mean = value;
    std_dev = value;
    range = value;
    sum = value;
    sum_squares = value;
    count = 0;
    first_sample = true;
}

// The sum keeps its unit while squares, minimum and maximum move to each new sample's. For 500 in
// code 14, then 2 in code 15, the sum is 2500 and the mean 1250 in code 14; the squares become
// 0.25 + 4 in code 15, the deviation 0.75 and the range 1.5.
int measure_stats_t::add(unit_value_t sample)
{
    // Every conversion below is between the sample's unit and the sum's, the
    // sum of squares', the minimum's or the maximum's (the latter three carry
    // the previous sample's unit); refuse the sample before touching anything.
    if (!span_ok(sample.unit, sum.unit) ||
        (!first_sample && (!span_ok(sample.unit, sum_squares.unit) ||
                           !span_ok(sample.unit, min.unit) || !span_ok(sample.unit, max.unit)))) {
        err_lib_print_error("unit error");
        return RESULT_INVALID_PARAM;
    }

    // Without this the zeros left by reset would count as a minimum or maximum.
    if (first_sample) {
        min = sample;
        max = sample;
        first_sample = false;
    }
    ++count;

    unit_value_t in_sum_unit;
    unit_value_convert(sample, in_sum_unit, sum.unit);
    sum.value += in_sum_unit.value;

    // Squares scale by a million per code.
    unit_value_convert_1e6(sum_squares, sum_squares, sample.unit);
    sum_squares.value += sample.value * sample.value;

    unit_value_convert(min, min, sample.unit);
    if (sample.value < min.value) {
        min = sample;
    }
    unit_value_convert(max, max, sample.unit);
    if (sample.value > max.value) {
        max = sample;
    }

    mean.value = sum.value / static_cast<double>(count);
    mean.unit = sum.unit;

    unit_value_t m;
    unit_value_convert(mean, m, sum_squares.unit);
    // Mean of squares less square of mean. Rounding can take the difference slightly below zero
    // for nearly equal samples, and fabs keeps the root from becoming NaN.
    std_dev.value = std::sqrt(std::fabs(sum_squares.value / static_cast<double>(count) - m.value * m.value));
    std_dev.unit = sum_squares.unit;

    unit_value_t low;
    unit_value_convert(min, low, max.unit);
    range.value = std::fabs(max.value - low.value);
    range.unit = max.unit;
    return RESULT_OK;
}

void measure_stats_t::get_result(measure_stats_result_t& out) const
{
    out.min = min;
    out.max = max;
    out.mean = mean;
    out.std_dev = std_dev;
    out.range = range;
    out.count = count;
}
