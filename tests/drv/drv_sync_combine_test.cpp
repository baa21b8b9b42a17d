// The sync routing of register 82, the combine bits of register 86 and the
// scale of register 88, and a combining channel's emitted wave, read back
// from the simulated FPGA on both series.
#include <cmath>
#include <string>
#include <vector>

#include "core/result.h"
#include "drv/amp/drv_hc595.h"
#include "platform/fpga_regs.h"
#include "tests/drv/drv_fixture.h"

namespace {

using drv_test::drv_series_fixture;

uint16_t reg(int r) { return sim_fpga().reg(r); }

// In register 82, bit 3 carries the enabled state, and bit 1 is clear for channel 1 and set for
// channel 0. The start value 0x15 has bits 0, 2 and 4 set, which must survive both calls.
TEST_P(drv_series_fixture, SyncOutputRoutesItsChannelAndReleasesTheSharedInput)
{
    // Other routing bits stay as they are.
    sim_fpga().poke(DRV_REG_ROUTING, 0x15);
    // Switch 0 is set beforehand, so the 0 read back below can come only from the sync call.
    drv_get_hc595()->set_switch(0, 1);
    ASSERT_EQ(drv().set_sync_output(1, 1), 1);
    EXPECT_EQ(reg(DRV_REG_ROUTING), 0x1d);
    EXPECT_EQ(sim_fpga().sync_output().enabled, true);
    EXPECT_EQ(sim_fpga().sync_output().channel, 1);
    EXPECT_EQ(drv_get_hc595()->get_switch(0), 0);
    const uint16_t relays = sim_fpga().relay_word();

    ASSERT_EQ(drv().set_sync_output(0, 0), 1);
    EXPECT_EQ(reg(DRV_REG_ROUTING), 0x17);
    EXPECT_FALSE(sim_fpga().sync_output().enabled);
    EXPECT_EQ(sim_fpga().sync_output().channel, 0);
    EXPECT_EQ(sim_fpga().relay_word(), relays);  // state 0 leaves the relays

    // Another state writes nothing; another channel is refused.
    sim_fpga().clear_logs();
    EXPECT_EQ(drv().set_sync_output(1, 2), 1);
    EXPECT_EQ(drv().set_sync_output(2, 1), RESULT_INVALID_PARAM);
    EXPECT_TRUE(written_regs().empty());
}

TEST_P(drv_series_fixture, CombineBitsAndTheClampedScale)
{
    // Bit 4 belongs to neither channel and must come through all four calls; channel 0 owns bit 0
    // and channel 1 owns bit 1.
    sim_fpga().poke(DRV_REG_WAVE_COMBINE, 0x10);
    drv().set_wave_combine(0, 1);
    EXPECT_EQ(reg(DRV_REG_WAVE_COMBINE), 0x11);
    drv().set_wave_combine(1, 1);
    EXPECT_EQ(reg(DRV_REG_WAVE_COMBINE), 0x13);
    drv().set_wave_combine(0, 2);  // any value but 1 clears
    EXPECT_EQ(reg(DRV_REG_WAVE_COMBINE), 0x12);
    drv().set_wave_combine(5, 0);  // any channel but 0 is the second
    EXPECT_EQ(reg(DRV_REG_WAVE_COMBINE), 0x10);

    // 0.25 * 65535 is 16383.75 and the word is 16383, so the fraction is cut off, not rounded.
    // Scales outside 0 to 1 go to the nearer end.
    const struct {
        double scale;
        uint16_t word;
    } scales[] = {{0.25, 16383}, {0.0, 0}, {1.0, 65535}, {-0.5, 0}, {1.5, 65535}};
    for (const auto& c : scales) {
        EXPECT_EQ(drv().set_wave_combine_ratio(1, c.scale), 1);
        EXPECT_EQ(reg(DRV_REG_COMBINE_SCALE), c.word) << c.scale;
    }
    // NaN is neither below 0 nor above 1, so comparisons alone would not clamp it; it is refused,
    // and the register keeps the 65535 of the last row.
    EXPECT_EQ(drv().set_wave_combine_ratio(0, std::nan("")), RESULT_INVALID_PARAM);
    EXPECT_EQ(reg(DRV_REG_COMBINE_SCALE), 65535);
}

TEST_P(drv_series_fixture, ACombiningChannelEmitsTheScaledSumOfBothWaves)
{
    bswv_output_sine_t a = drv_test::sine_record(1e3, 2, 0, 0);
    bswv_output_ramp_t b{1e3, 2, 0, 0, 50, 1000000, 1};
    drv().output_sine(0, &a);
    drv().output_ramp(1, &b);
    drv().set_wave_combine(1, 1);
    drv().set_wave_combine_ratio(1, 0.25);
    drv().take_effect();
    const sim_channel_state_t s0 = sim_fpga().channel_state(0);
    const sim_channel_state_t s1 = sim_fpga().channel_state(1);
    const sim_wave_memory_t m0 = sim_fpga().wave_memory(0, 0);
    const sim_wave_memory_t m1 = sim_fpga().wave_memory(1, 0);
    ASSERT_FALSE(m0.samples.empty());
    ASSERT_EQ(m0.samples.size(), m1.samples.size());
    // If both memories held the same wave, any weighting would give that wave again and the sum
    // below would prove nothing.
    ASSERT_NE(m0.samples, m1.samples);
    EXPECT_FALSE(s0.combine);
    EXPECT_EQ(s0.samples, m0.samples);
    EXPECT_TRUE(s1.combine);
    ASSERT_EQ(s1.samples.size(), m1.samples.size());
    for (size_t i = 0; i < s1.samples.size(); i += 97) {
        // The scale weights channel 0's wave, and the rest goes to the channel's own. The stored
        // 16383/65535 is slightly below 0.25 and samples are whole numbers, hence the slack of one
        // count.
        EXPECT_NEAR(s1.samples[i], 0.25 * m0.samples[i] + 0.75 * m1.samples[i], 1.0) << i;
    }
    // The file dump shows the routing and the combine state.
    std::string state = vek_test::read_file(file("sim/fpga/state.txt"));
    EXPECT_NE(state.find("ch1.combine=1\n"), std::string::npos) << state;
    EXPECT_NE(state.find("ch0.combine=0\n"), std::string::npos);
    // to_string gives 0.249989, and just its first six characters, 0.2499, are looked for, so the
    // digits the dump prints after those do not matter.
    EXPECT_NE(state.find("combine_scale=" + std::to_string(16383 / 65535.0).substr(0, 6)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Series, drv_series_fixture, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
