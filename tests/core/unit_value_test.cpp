/*
 * Checks values that carry a unit code, where neighbouring codes differ by a factor of 1000 and 14
 * is the base, and the running statistics built on them. Conversions are tried across the code
 * range up to the refusal at six codes, then through the forms that share the rule, and
 * normalising picks the code itself. The statistics tests add samples in mixed units and compare
 * the results with worked values. A refused conversion or sample must leave its destination or the
 * statistics as they were.
 */
#include "core/unit_value.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/module.h"

namespace {

struct scale_case {
    double value;
    int from;
    int to;
    int result;      // of unit_value_scale
    // Not compared in the refused rows, where it is just 0.
    double expected; // when converted
};

TEST(UnitValue, ConvertsAcrossTheCodeRangeAndRefusesSixCodes)
{
    // Going to a lower code multiplies and to a higher one divides, by 1000 for each code between:
    // 3 from 19 to 14 is five codes, so 3 times 1e15.
    const scale_case cases[] = {
        {1.5, 15, 14, 0, 1500},
        {2500, 14, 15, 0, 2.5},
        {7.25, 13, 13, 0, 7.25},       // own code: copied
        {1, 10, 15, 0, 1e-15},         // pico to kilo, five codes
        {3, 19, 14, 0, 3e15},          // peta to base
        {2e15, 14, 19, 0, 2},
        {4, 15, 10, 0, 4e15},          // kilo to pico
        {-8, 16, 11, 0, -8e15},
        {1, 10, 16, -13, 0},           // six codes
        {1, 19, 13, -13, 0},
        {5, 16, 10, -13, 0},
        {5, 10, 19, -13, 0},
    };
    for (const scale_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " from " + std::to_string(c.from) + " to " +
                     std::to_string(c.to));
        const unit_value_t src{c.value, c.from};
        // Both destinations start with a value and code that no row produces, so an untouched
        // destination can be told from a written one.
        unit_value_t scaled{42, 3};
        unit_value_t converted{42, 3};
        testing::internal::CaptureStdout();
        // The multipliers are ordered by code distance and 6 is their number: distance 5 uses the
        // last, 1e15, and distance 6 has none. The temporary vector lives until the whole
        // statement ends, so its pointer holds during the call.
        EXPECT_EQ(unit_value_scale(src, scaled, c.to,
                                   std::vector<double>{1, 1e3, 1e6, 1e9, 1e12, 1e15}.data(), 6),
                  c.result);
        EXPECT_EQ(unit_value_convert(src, converted, c.to), 1);  // 1 even when refused
        const std::string printed = testing::internal::GetCapturedStdout();
        if (c.result == 0) {
            EXPECT_DOUBLE_EQ(scaled.value, c.expected);
            EXPECT_EQ(scaled.unit, c.to);
            EXPECT_DOUBLE_EQ(converted.value, c.expected);
            EXPECT_EQ(converted.unit, c.to);
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_EQ(scaled.value, 42);  // destination unchanged
            EXPECT_EQ(scaled.unit, 3);
            EXPECT_EQ(converted.value, 42);
            EXPECT_EQ(converted.unit, 3);
            // For 5 from 16 to 10 the lines read "amplify_index = 6" and "size = 6,data.data =
            // 5,data.unit = 16". The value is printed as a whole number.
            const std::string lines = "amplify_index = " + std::to_string(std::abs(c.from - c.to)) +
                                      "\nsize = 6,data.data = " + std::to_string(int(c.value)) +
                                      ",data.unit = " + std::to_string(c.from) + "\n";
            // Just the start is compared, since the error line and the output of the second call
            // follow in the same capture.
            EXPECT_EQ(printed.substr(0, lines.size()), lines);
            EXPECT_NE(printed.find("module error:unit error\n"), std::string::npos) << printed;
        }
    }
}

TEST(UnitValue, ConversionFormsShareTheScaleRule)
{
    unit_value_t v{1.5, 15};
    // The source must be read before the destination is overwritten. Three codes down turn 1.5
    // into 1.5e9.
    unit_value_convert(v, v, 12);  // source and destination the same object
    EXPECT_DOUBLE_EQ(v.value, 1.5e9);
    EXPECT_EQ(v.unit, 12);

    unit_value_t base{0, 0};
    const unit_value_t milli{250, 13};
    unit_value_t& r = unit_value_to_base(base, milli);
    EXPECT_EQ(&r, &base);
    EXPECT_DOUBLE_EQ(base.value, 0.25);
    EXPECT_EQ(base.unit, 14);

    double bare = 3;
    // A bare double has no code of its own, so the caller keeps track of it: 3 goes from 17 to 14
    // as 3e9, and the next call continues from there to 3e18.
    unit_value_convert_double(17, &bare, 14);
    EXPECT_DOUBLE_EQ(bare, 3e9);
    unit_value_convert_double(14, &bare, 11);
    EXPECT_DOUBLE_EQ(bare, 3e18);

    // A million per code: the scale of a squared quantity.
    unit_value_t square{2, 15};
    EXPECT_EQ(unit_value_convert_1e6(square, square, 14), 1);
    EXPECT_DOUBLE_EQ(square.value, 2e6);
    unit_value_t tiny{1, 10};
    // Five codes up at a million each divide by 1e30, the square of the ordinary 1e15.
    EXPECT_EQ(unit_value_convert_1e6(tiny, tiny, 15), 1);
    EXPECT_DOUBLE_EQ(tiny.value, 1e-30);
    EXPECT_EQ(tiny.unit, 15);
}

TEST(UnitValue, NormalisesToTheLargestPrefixBelowTheValue)
{
    struct norm_case {
        unit_value_t in;
        unit_value_t out;
    };
    // The result's magnitude lies above 1 and at most at 1000, except where the codes end at 10
    // and 18. That is why 1 becomes 1000 of code 13, while 1500 of code 12 is 0.0015 in base and
    // ends as 1.5 of code 13.
    const norm_case cases[] = {
        {{5e9, 14}, {5, 17}},
        {{0.002, 14}, {2, 13}},
        {{1e-15, 14}, {0.001, 10}},  // below the smallest scale
        {{1000, 14}, {1000, 14}},    // a power of 1000 stays 1000 of the next smaller prefix
        {{1, 14}, {1000, 13}},
        {{0, 16}, {0, 10}},
        {{-2500, 14}, {-2.5, 15}},   // by magnitude
        {{5e13, 14}, {50, 18}},
        {{3e15, 14}, {3000, 18}},    // above the largest scale
        {{1500, 12}, {1.5, 13}},     // another code first goes to base
        {{2, 16}, {2, 16}},
    };
    for (const norm_case& c : cases) {
        SCOPED_TRACE(std::to_string(c.in.value) + " in " + std::to_string(c.in.unit));
        unit_value_t v = c.in;
        EXPECT_EQ(unit_value_normalise(v), 1);
        EXPECT_DOUBLE_EQ(v.value, c.out.value);
        EXPECT_EQ(v.unit, c.out.unit);
    }
}

TEST(UnitValue, PhaseWrapKeepsSignAndFraction)
{
    // Whole turns are removed towards zero, so results lie between -360 and 360, both excluded:
    // 1e6 + 0.5 less 2777 turns (999720) is 280.5. A value of 1e300 cannot pass through a 64-bit
    // integer, so the expected remainder comes from fmod.
    const double cases[][2] = {
        {370.5, 10.5}, {720, 0},     {-30.25, -30.25}, {-370, -10},  {-370.5, -10.5},
        {359.75, 359.75}, {360, 0},  {-360, 0},         {1e6 + 0.5, 280.5},
        {1e300, std::fmod(1e300, 360.0)},  // beyond the 64-bit range
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(phase_wrap_360(c[0]), c[1]) << c[0];
    }
    // NaN compares unequal even to itself, so it needs its own check instead of a row in the
    // table.
    EXPECT_TRUE(std::isnan(phase_wrap_360(NAN)));
}

TEST(UnitValue, PeriodHelpers)
{
    // The percentage is divided by 100 and then by the second argument: 25 / 100 / 1000 = 0.00025.
    // With 0 as that argument the division gives infinity, as checked below.
    EXPECT_DOUBLE_EQ(percent_of_period(25, 1000), 0.00025);
    EXPECT_DOUBLE_EQ(value_divide(10, 4), 2.5);
    EXPECT_DOUBLE_EQ(value_reciprocal(4), 0.25);
    EXPECT_DOUBLE_EQ(value_reciprocal_alt(-8), -0.125);
    EXPECT_TRUE(std::isinf(percent_of_period(50, 0)));
}

void expect_value(const unit_value_t& v, double value, int unit, double tolerance, const char* what)
{
    EXPECT_NEAR(v.value, value, tolerance) << what;
    EXPECT_EQ(v.unit, unit) << what;
}

// Compares exactly, for values that must be the same stored or computed number and not merely
// close.
void expect_same(const unit_value_t& a, const unit_value_t& b, const char* what)
{
    EXPECT_EQ(a.value, b.value) << what;
    EXPECT_EQ(a.unit, b.unit) << what;
}

// Samples in the order they are added, then the expected results; each result carries its own code
// because they can differ within one case.
struct stats_case {
    const char* name;
    std::vector<unit_value_t> samples;
    unit_value_t min, max, mean, std_dev, range;
};

TEST(MeasureStats, EdgeSequences)
{
    // The deviation divides by the number of samples: for one to four the mean square is 7.5, less
    // 2.5 squared is 1.25, and the root of that is expected. In "kilo after base" the last sample
    // has code 15, so the deviation of 250 reads 0.25 there, while the mean stays 1250 in code 14.
    const stats_case cases[] = {
        {"one to four", {{1, 14}, {2, 14}, {3, 14}, {4, 14}},
         {1, 14}, {4, 14}, {2.5, 14}, {std::sqrt(1.25), 14}, {3, 14}},
        {"single", {{-7.5, 14}}, {-7.5, 14}, {-7.5, 14}, {-7.5, 14}, {0, 14}, {0, 14}},
        {"negatives", {{-1, 14}, {-2, 14}}, {-2, 14}, {-1, 14}, {-1.5, 14}, {0.5, 14}, {1, 14}},
        {"constant", {{0.1, 14}, {0.1, 14}, {0.1, 14}}, {0.1, 14}, {0.1, 14}, {0.1, 14}, {0, 14}, {0, 14}},
        // Min and max compare across units; every stored extreme follows the
        // latest sample's unit, the mean stays in the sum's.
        {"kilo after base", {{1500, 14}, {1, 15}},
         {1, 15}, {1.5, 15}, {1250, 14}, {0.25, 15}, {0.5, 15}},
        // The same quantity in two units has no spread: squares scale by a
        // million per code.
        {"one quantity, two units", {{1, 15}, {1000, 14}},
         {1000, 14}, {1000, 14}, {1000, 14}, {0, 14}, {0, 14}},
        {"spread across units", {{1, 15}, {3000, 14}},
         {1000, 14}, {3000, 14}, {2000, 14}, {1000, 14}, {2000, 14}},
        {"pico sample", {{2, 10}, {4e-12, 14}},
         {2e-12, 14}, {4e-12, 14}, {3e-12, 14}, {1e-12, 14}, {2e-12, 14}},
    };
    for (const stats_case& c : cases) {
        SCOPED_TRACE(c.name);
        measure_stats_t stats;
        for (const unit_value_t& s : c.samples) {
            EXPECT_EQ(stats.add(s), 1);
        }
        measure_stats_result_t r;
        stats.get_result(r);
        EXPECT_EQ(r.count, static_cast<int64_t>(c.samples.size()));
        EXPECT_EQ(stats.get_count(), r.count);
        // Rounding error scales with the samples' size.
        const double tol = 1e-9 * std::fmax(std::fabs(c.min.value), std::fabs(c.max.value));
        expect_value(r.min, c.min.value, c.min.unit, tol, "min");
        expect_value(r.max, c.max.value, c.max.unit, tol, "max");
        expect_value(r.mean, c.mean.value, c.mean.unit, tol, "mean");
        // The root enlarges rounding errors: for the constant 0.1 an error of 1e-18 in the
        // radicand becomes 1e-9, above tol (1e-10) but within a thousand times tol.
        expect_value(r.std_dev, c.std_dev.value, c.std_dev.unit, 1e3 * tol, "std_dev");
        expect_value(r.range, c.range.value, c.range.unit, tol, "range");
        expect_same(stats.get_min(), r.min, "get_min");
        expect_same(stats.get_max(), r.max, "get_max");
        expect_same(stats.get_mean(), r.mean, "get_mean");
        expect_same(stats.get_std_dev(), r.std_dev, "get_std_dev");
        expect_same(stats.get_range(), r.range, "get_range");
        EXPECT_FALSE(std::isnan(r.std_dev.value));
    }
}

// A radicand even slightly below zero would make the square root NaN, so it has to be held at zero
// or above.
TEST(MeasureStats, RoundingNeverGivesANegativeRadicand)
{
    // Identical large samples: sum of squares / n - mean^2 rounds to a tiny
    // value of either sign.
    for (double v : {1e8 + 0.1, 0.3, 123456.789, 1e-7 / 3}) {
        measure_stats_t stats;
        for (int i = 0; i < 7; ++i) {
            stats.add({v, 14});
        }
        const double sd = stats.get_std_dev().value;
        EXPECT_FALSE(std::isnan(sd)) << v;
        // A relative error near 1e-16 in the squares grows to about 1e-8 after the root, which
        // this bound still admits.
        EXPECT_LE(sd, 1e-6 * v) << v;
    }
}

TEST(MeasureStats, ClearStartsOver)
{
    measure_stats_t stats;
    stats.add({5, 14});
    // Leaves code 15 as the latest one, so the check for 14 below shows that clear resets the unit
    // too.
    stats.add({9, 15});
    stats.clear();
    measure_stats_result_t r;
    stats.get_result(r);
    EXPECT_EQ(r.count, 0);
    // With no samples the mean must not become 0 / 0; all five results are plain zeros in the base
    // code.
    for (const unit_value_t& v : {r.min, r.max, r.mean, r.std_dev, r.range}) {
        EXPECT_EQ(v.value, 0);
        EXPECT_EQ(v.unit, 14);
    }
    // The next sample sets min and max, even above the cleared zero.
    stats.add({-3, 14});
    EXPECT_EQ(stats.get_min().value, -3);
    // If the cleared zero still took part in the comparison, the maximum would be 0 here.
    EXPECT_EQ(stats.get_max().value, -3);
    stats.add({4, 14});
    EXPECT_EQ(stats.get_min().value, -3);
    EXPECT_EQ(stats.get_max().value, 4);
    EXPECT_EQ(stats.get_count(), 2);
}

TEST(MeasureStats, RefusesASampleBeyondTheConversionSpan)
{
    mod_if_clear_table();
    mod_if_init_main_record();
    measure_stats_t stats;
    stats.add({2, 13});
    stats.add({4, 13});
    measure_stats_result_t before;
    stats.get_result(before);

    testing::internal::CaptureStdout();
    EXPECT_EQ(stats.add({1, 20}), -13);  // six codes from the sum (code 14)
    // Code 19 is five from the sum's 14 and passes that limit, but six from the previous sample's
    // 13. Both distances therefore have to be checked before anything is stored.
    EXPECT_EQ(stats.add({1, 19}), -13);  // six codes from the previous sample
    EXPECT_NE(testing::internal::GetCapturedStdout().find("unit error"), std::string::npos);

    measure_stats_result_t after;
    stats.get_result(after);
    // A refused sample must leave no partial update: count, sums and extremes stay together, or
    // later means would be wrong.
    EXPECT_EQ(after.count, 2);
    expect_same(after.mean, before.mean, "mean");
    expect_same(after.min, before.min, "min");
    expect_same(after.max, before.max, "max");
    expect_same(after.std_dev, before.std_dev, "std_dev");
    // In code 13 the mean square of 2 and 4 is 10 and the squared mean is 9, which leaves a
    // deviation of 1.
    expect_value(after.std_dev, 1, 13, 1e-12, "std_dev");

    EXPECT_EQ(stats.add({0.003, 16}), 1);  // three codes away: taken
    expect_same(stats.get_max(), {0.003, 16}, "max");
    // The old minimum of 2 in code 13 is restated in the new sample's code 16, three codes up: 2 /
    // 1e9 = 2e-9.
    expect_value(stats.get_min(), 2e-9, 16, 1e-24, "min");
    EXPECT_EQ(stats.get_count(), 3);
}

}  // namespace
