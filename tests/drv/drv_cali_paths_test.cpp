// The calibration's hardware on both series against the simulated FPGA:
// the feedback ADC's word and its time-out, the square comparator level,
// the sine and square path relays, the wave-DAC offset correction and the
// reference-oscillator trim DAC.
#include "drv/amp/drv_cali_paths.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/amp/drv_hc595.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_fpga_cali.h"
#include "tests/drv/drv_fixture.h"

namespace {

using drv_test::drv_series_fixture;

// Asks the driver which series is active, so that one test body can hold the expected values of
// both; where the smaller series alone has the hardware, the other branch checks that nothing was
// written.
bool is_mirel() { return drv_get_series() == DRV_SERIES_MIREL; }

TEST_P(drv_series_fixture, FeedbackAdcGivesTheSeriesWidthOfTheReadyWord)
{
    // The masks keep 12 or 14 bits: 0x7FFF must read as 4095 or 16383, while 1234 fits both widths
    // and comes back unchanged.
    const int full = is_mirel() ? 4095 : 16383;
    for (uint16_t word : {uint16_t(0), uint16_t(1234), uint16_t(0x7FFF)}) {
        sim_fb_adc_set_word(word);
        EXPECT_EQ(drv_get_fpga()->read_fb_adc(), word & full) << word;
    }
}

TEST_P(drv_series_fixture, DeadFeedbackAdcTimesOutAfter100Ms)
{
    // A valid word is waiting before the converter goes dead, so -1 shows that the time-out does
    // not hand back old data.
    sim_fb_adc_set_word(100);
    sim_fb_adc_set_dead(true);
    const double before = sim_fpga().virtual_time_ms();
    EXPECT_EQ(drv_get_fpga()->read_fb_adc(), -1);
    const double waited = sim_fpga().virtual_time_ms() - before;
    EXPECT_GE(waited, 100);
    EXPECT_LT(waited, 110);
    // Ready again: the next reading is taken at once.
    sim_fb_adc_set_dead(false);
    EXPECT_EQ(drv_get_fpga()->read_fb_adc(), 100);
}

TEST_P(drv_series_fixture, SquareDutyLevelOnlyOnTheSmallerSeries)
{
    drv_get_fpga()->set_square_duty_level(0, 0.3785);
    drv_get_fpga()->set_square_duty_level(1, -0.1);
    if (is_mirel()) {
        // The product is 4133.98, so rounding would give 4134 and fail.
        EXPECT_EQ(sim_fpga().reg(49), 4133);                         // 0.3785 x 10922, truncated
        EXPECT_EQ(sim_fpga().reg(51), static_cast<uint16_t>(-1092));  // signed
    } else {
        EXPECT_TRUE(written_regs().empty());
    }
}

TEST_P(drv_series_fixture, SinePathAndSquarePathRelaysOfEachChannel)
{
    drv_hc595_t* relays = drv_get_hc595();
    // Starts at a value no relay state has, so a getter that leaves it untouched fails the first
    // check.
    int out = -1;
    relays->set_square_path(0, 1);
    relays->set_sine_path(1, 1);
    relays->get_square_path(0, out);
    EXPECT_EQ(out, is_mirel() ? 1 : 0);
    relays->get_sine_path(1, out);
    EXPECT_EQ(out, is_mirel() ? 1 : 0);
    relays->get_sine_path(0, out);
    EXPECT_EQ(out, 0);
    relays->get_square_path(1, out);
    EXPECT_EQ(out, 0);
    if (is_mirel()) {
        // 0x200 is channel 0's square path and 0x01 channel 1's sine path; releasing the first
        // must leave the second set.
        EXPECT_EQ(sim_fpga().relay_word(), 0x200 | 0x01);
        relays->set_square_path(0, 0);
        relays->get_square_path(0, out);
        EXPECT_EQ(out, 0);
        EXPECT_EQ(sim_fpga().relay_word(), 0x01);
    } else {
        EXPECT_EQ(sim_fpga().relay_word(), 0);
    }
}

TEST_P(drv_series_fixture, DacDeltaAndTimeBaseDac)
{
    drv_set_ch_dac_delta(drv_get_fpga(), 0, 100);
    drv_set_ch_dac_delta(drv_get_fpga(), 1, -7);
    EXPECT_EQ(sim_fpga().reg(44), 100);
    EXPECT_EQ(sim_fpga().reg(76), static_cast<uint16_t>(-7));
    // Drops the two delta writes, so the log below holds only what the trim DAC call wrote.
    sim_fpga().clear_logs();
    // Success is reported on both series, even where no register is written.
    EXPECT_EQ(drv().write_time_base_dac(18022), 1);
    if (is_mirel()) {
        EXPECT_TRUE(written_regs().empty());
    } else {
        EXPECT_EQ(written_regs(), std::vector<int>{144});
        EXPECT_EQ(sim_fpga().reg(144), 18022);
    }
}

INSTANTIATE_TEST_SUITE_P(series, drv_series_fixture, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
