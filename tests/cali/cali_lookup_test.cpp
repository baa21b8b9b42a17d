// The look-ups the drivers use, as tables across their band edges, clamps
// and values that are not numbers: sheet choice, frequency compensation,
// multiplier control voltage, wave-DAC full-scale code, control-channel
// code and counter value, for each series.
#include <cmath>
#include <limits>

#include "cali/data/cali_mirel.h"
#include "cali/data/cali_tovan.h"
#include "drv/amp/drv_hc595.h"
#include "tests/cali/cali_fixture.h"

namespace {

// Every ordered comparison with NaN is false, so the rows that use it fix which result a look-up
// gives when none of its range checks can match.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class CaliLookup : public drv_test::drv_fixture {};

// Compensation of point k of a sheet: distinct on every sheet.
double comp(int sheet, int k) { return sheet * 100 + k + 0.25; }

TEST_F(CaliLookup, SmallerSeriesFrequencyCompensation)
{
    bring_up(DRV_SERIES_MIREL);
    cali_data_mirel_t data;
    // Neighbouring points differ by exactly 1, so an interpolated result shows its fraction
    // directly: 4 MHz is (4 - 1) / (5 - 1) = 0.75 of the way to point 1, giving 0.25 + 0.75 = 1.0.
    for (uint8_t sheet = 0; sheet < 2; ++sheet) {
        for (uint16_t k = 0; k < 13; ++k) {
            data.cali_set_frq_data_compensate(1, sheet, k, comp(sheet, k));
        }
    }
    struct row {
        int flags;
        double freq, want;
    };
    // Frequencies up to 1 MHz, negative ones and NaN give point 0, those from 60 MHz on point 12.
    // Bit 0x10 of the flags picks the sheet: 0x3F has it and reads sheet 1, 0x2F lacks it and
    // reads sheet 0.
    const row rows[] = {
        {0, 1e6, comp(0, 0)},
        {0, 0, comp(0, 0)},
        {0, -5, comp(0, 0)},
        {0, kNaN, comp(0, 0)},
        {0, 4e6, comp(0, 0) + 0.75},  // between point 0 (1 MHz) and 1 (5 MHz)
        {0, 5e6, comp(0, 1)},
        {0, 7.5e6, comp(0, 1) + 0.5},
        {0, 57.5e6, comp(0, 11) + 0.5},
        {0, 60e6, comp(0, 12)},
        {0, 1e9, comp(0, 12)},
        {0x10, 7.5e6, comp(1, 1) + 0.5},
        {0x3F, 60e6, comp(1, 12)},
        {0x2F, 60e6, comp(0, 12)},
    };
    for (const row& r : rows) {
        EXPECT_DOUBLE_EQ(data.cali_get_freq_compensate(1, r.flags, r.freq, 5.0, 3.0), r.want)
            << r.flags << " " << r.freq;
    }
    // The other channel keeps its own points.
    EXPECT_EQ(data.cali_get_freq_compensate(0, 0, 7.5e6, 0, 0), 0.0);
}

TEST_F(CaliLookup, SmallerSeriesSheetCounterAndControlCode)
{
    bring_up(DRV_SERIES_MIREL);
    cali_data_mirel_t data;
    struct sheet_row {
        double offset;
        int want;
    };
    // The limit is on the magnitude and excludes 2 itself: 1.99 of either sign gives sheet 1, 2.0
    // of either sign gives sheet 0.
    for (const sheet_row& r : {sheet_row{0, 1}, sheet_row{-1.99, 1}, sheet_row{1.99, 1}, sheet_row{2.0, 0},
                               sheet_row{-2.0, 0}, sheet_row{kNaN, 0}}) {
        EXPECT_EQ(data.cali_get_frq_cmps_sheet(100.0, r.offset), r.want) << r.offset;
    }
    EXPECT_DOUBLE_EQ(data.cali_get_counter_value(0), 13106);
    EXPECT_DOUBLE_EQ(data.cali_get_counter_value(1), 24028);
    // At 3.1 the sum is 15 + 33309.5 = 33324.5, cut to 33324, which as a signed 16-bit value is
    // 33324 - 65536 = -32212. At -0.3 it is -3208.5, and the cut goes toward zero, to -3208.
    struct code_row {
        double volt;
        int16_t want;
    };
    // Defaults: delta 15, slope 10745; truncated, then taken as 16 bits.
    for (const code_row& r : {code_row{1.0, 10760}, code_row{-0.3, -3208}, code_row{0, 15}, code_row{3.1, -32212},
                              code_row{kNaN, 0}}) {
        EXPECT_EQ(data.cali_get_ctl_dac_code(r.volt), r.want) << r.volt;
    }
}

TEST_F(CaliLookup, SmallerSeriesMultiplierFollowsTheSquarePath)
{
    bring_up(DRV_SERIES_MIREL);
    cali_data_mirel_t data;
    // Worked back for a sine, 0.10125 / 1.5 = 0.0675 is step (0.0675 - 0.03) / 0.075 = 0.5, so the
    // control is 0.05 x 0.5 - 1 = -0.975. The wanted values 0.0 and 10.0 lie outside the table and
    // are held at -1 and 1.
    struct row {
        int square;
        double wanted, ctrl;
    };
    // Sine outputs (0.075 i + 0.03) x 1.5, square x 1.7, controls 0.05 i - 1.
    const row rows[] = {
        {0, 0.0, -1.0},
        {0, 0.045, -1.0},
        {0, kNaN, -1.0},
        {0, 0.10125, -0.975},
        {0, 4.545, 1.0},
        {0, 10.0, 1.0},
        {1, 0.051, -1.0},
        {1, 4.545, 0.05 * ((4.545 / 1.7 - 0.03) / 0.075) - 1},
        {1, 5.151, 1.0},
    };
    for (const row& r : rows) {
        // The look-up takes no wave argument and follows the path set in the driver, so the path
        // must be set before each call.
        drv_get_hc595()->set_square_path(1, r.square);
        EXPECT_NEAR(data.cali_get_multiplier_ctrl_volt(1, r.wanted), r.ctrl, 1e-12) << r.square << " " << r.wanted;
    }
}

TEST_F(CaliLookup, LargerSeriesSheetChoiceAcrossTheBands)
{
    bring_up(DRV_SERIES_TOVAN);
    std::unique_ptr<cali_data_tovan_t> data(new cali_data_tovan_t());
    struct row {
        double ampl;
        int small, large;  // sheet with |offset| < 2, and with offset 3
    };
    // An amplitude on a limit belongs to the band below it: 3.2 gives sheet 5, 3.2000001 gives
    // sheet 6. Sheet numbers do not follow amplitude steadily: at zero offset 0.08192 gives 1,
    // 0.0131 gives 0 and 0.00524 gives 1 again.
    const row rows[] = {
        {9, 7, 7},           {8, 6, 6},          {3.2000001, 6, 6},  {3.2, 5, 3},      {1.25, 4, 2},
        {1.0, 4, 2},         {0.512, 3, 1},      {0.2048, 2, 0},     {0.08192, 1, 0},  {0.03276, 0, 1},
        {0.02, 0, 1},        {0.0131, 0, 0},     {0.00524, 1, 0},    {0.002, 1, 0},    {0.001, 1, 0},
        {kNaN, 0, 0},
    };
    for (const row& r : rows) {
        EXPECT_EQ(data->cali_get_frq_cmps_sheet(r.ampl, 0), r.small) << r.ampl;
        EXPECT_EQ(data->cali_get_frq_cmps_sheet(r.ampl, 3), r.large) << r.ampl;
        EXPECT_EQ(data->cali_get_frq_cmps_sheet(r.ampl, -2.0), r.large) << r.ampl;
    }
}

TEST_F(CaliLookup, LargerSeriesFrequencyCompensation)
{
    bring_up(DRV_SERIES_TOVAN);
    std::unique_ptr<cali_data_tovan_t> data(new cali_data_tovan_t());
    for (uint8_t sheet = 0; sheet < 8; ++sheet) {
        for (uint16_t k = 0; k < 13; ++k) {
            data->cali_set_frq_data_compensate(0, sheet, k, comp(sheet, k));
        }
    }
    struct row {
        double freq, ampl, offset, want;
    };
    const row rows[] = {
        {1e6, 1.0, 0, comp(4, 0)},
        {kNaN, 1.0, 0, comp(4, 0)},
        {5e6, 1.0, 0, comp(4, 0) + 4.0 / 9.0},  // between point 0 (1 MHz) and 1 (10 MHz)
        {10e6, 1.0, 0, comp(4, 1)},
        {115e6, 1.0, 0, comp(4, 11) + 0.5},
        {120e6, 1.0, 0, comp(4, 12)},
        {200e6, 1.0, 0, comp(4, 12)},
        {25e6, 0.02, 3, comp(1, 2) + 0.5},
        {25e6, 9, 0, comp(7, 2) + 0.5},
        {25e6, kNaN, 0, comp(0, 2) + 0.5},
    };
    for (const row& r : rows) {
        // The flags hold 0x10 in every row, yet sheets 0, 1, 4 and 7 are read: on this series
        // amplitude and offset choose the sheet.
        EXPECT_NEAR(data->cali_get_freq_compensate(0, 0x10, r.freq, r.ampl, r.offset), r.want, 1e-12)
            << r.freq << " " << r.ampl << " " << r.offset;
    }
}

TEST_F(CaliLookup, LargerSeriesDacLineControlCodeAndCounterValue)
{
    bring_up(DRV_SERIES_TOVAN);
    std::unique_ptr<cali_data_tovan_t> data(new cali_data_tovan_t());
    struct dac_row {
        double volt;
        int want;
    };
    // 1.4578125 is halfway between 1.4 (code 0) and 1.515625 (code 31), and 15.5 is cut to 15.
    // Voltages below 1.4 and NaN give 0, those above 5.1 stay at 1023.
    for (const dac_row& r : {dac_row{1.515625, 31}, dac_row{1.4, 0}, dac_row{1.0, 0}, dac_row{kNaN, 0},
                             dac_row{1.4578125, 15}, dac_row{5.1, 1023}, dac_row{6.0, 1023}, dac_row{5.0, 995}}) {
        EXPECT_EQ(data->cali_get_dac_line_code(1, r.volt), r.want) << r.volt;
    }
    EXPECT_EQ(data->cali_get_dac_line_fsc(0, 1), 31);
    EXPECT_DOUBLE_EQ(data->cali_get_dac_line_volt(0, 32), 5.1);
    EXPECT_EQ(data->cali_get_ctl_dac_code(1.0), 10764);
    EXPECT_EQ(data->cali_get_ctl_dac_code(-0.3), -3200);
    EXPECT_EQ(data->cali_get_ctl_dac_code(kNaN), 0);
    EXPECT_NEAR(data->cali_get_counter_value(0), 13106.2, 1e-9);
    EXPECT_NEAR(data->cali_get_counter_value(1.5), 29490.2, 1e-9);
    // Has to follow the two checks above, which read the default counter line that this call
    // replaces.
    data->cali_set_freq_counter_line(100, 2);
    EXPECT_DOUBLE_EQ(data->cali_get_counter_value(3), 105);
}

}  // namespace
