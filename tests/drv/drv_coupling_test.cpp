// The coupling bits of register 10, the DDS phase-reset pulses and the
// relay word, read back from the simulated FPGA on both series.
#include <string>
#include <vector>

#include "drv/amp/drv_hc595.h"
#include "platform/fpga_regs.h"
#include "tests/drv/drv_fixture.h"

namespace {

using drv_test::drv_series_fixture;

// "reset<ch>", "set14", "clear14", "te+" / "te-" (take effect) in write
// order, since the logs were cleared with register 10 at global.
std::vector<std::string> events(uint16_t global)
{
    std::vector<std::string> out;
    // Both shadows start at 0, so the first logged write with the reset bit set counts as a pulse.
    // Later writes count only when the bit goes from 0 to 1, so clearing it or writing it again
    // adds no event.
    uint16_t regs[2] = {0, 0};  // channel control registers as last written
    for (const sim_fpga_write_t& w : sim_fpga().write_log()) {
        for (int ch = 0; ch < 2; ++ch) {
            if (w.reg == drv_ch_regs(ch).ctrl) {
                if (!(regs[ch] & DRV_CH_CTRL_DDS_RESET) && (w.value & DRV_CH_CTRL_DDS_RESET)) {
                    out.push_back("reset" + std::to_string(ch));
                }
                regs[ch] = w.value;
            }
        }
        if (w.reg == DRV_REG_GLOBAL_CTRL) {
            // Each write to register 10 is compared with the value before it, so only changed bits
            // become events. A single write that flips both bits yields the bit 14 event first and
            // the take-effect event second.
            uint16_t before = global;
            if ((before ^ w.value) & DRV_GLOBAL_EN_RESET_DDS) {
                out.push_back((w.value & DRV_GLOBAL_EN_RESET_DDS) ? "set14" : "clear14");
            }
            if ((before ^ w.value) & DRV_GLOBAL_TAKE_EFFECT) {
                out.push_back((w.value & DRV_GLOBAL_TAKE_EFFECT) ? "te+" : "te-");
            }
            global = w.value;
        }
    }
    return out;
}

using strings = std::vector<std::string>;

TEST_P(drv_series_fixture, DdsResetEnableAndItsPulsesInTheStatedOrder)
{
    auto global = [] { return sim_fpga().reg(DRV_REG_GLOBAL_CTRL); };
    // events() needs the value of register 10 from before the call. Sampling it afterwards would
    // hide the very change that the first write makes.
    uint16_t g = global();
    ASSERT_EQ(drv().set_enable_dds_reset(1), 1);
    // The enable bit goes on before the pulses, so both channels are reset with the feature
    // already active.
    EXPECT_EQ(events(g), (strings{"set14", "reset0", "reset1"}));
    sim_fpga().clear_logs();
    drv().set_enable_dds_reset(1);
    EXPECT_TRUE(sim_fpga().write_log().empty());
    g = global();
    drv().set_enable_dds_reset(0);
    // Disabling runs the other way round: both channels are pulsed while the bit is still set, and
    // the bit is cleared last.
    EXPECT_EQ(events(g), (strings{"reset0", "reset1", "clear14"}));
    EXPECT_EQ(sim_fpga().reg(DRV_REG_GLOBAL_CTRL) & DRV_GLOBAL_EN_RESET_DDS, 0);
    sim_fpga().clear_logs();
    drv().set_enable_dds_reset(2);  // any value but 1 clears: already clear
    EXPECT_TRUE(sim_fpga().write_log().empty());

    sim_fpga().clear_logs();
    g = global();
    ASSERT_EQ(drv().take_effect_with_dds_reset(1), 1);
    // The channel's reset pulse lies inside the take-effect pulse: bit 12 is raised, channel 1 is
    // reset, then bit 12 is dropped. Channel 0 is left alone.
    EXPECT_EQ(events(g), (strings{"te+", "reset1", "te-"}));
    // Clearing the logs does not clear these counts. Channel 1 was pulsed by the enable, the
    // disable and the take-effect call, which makes 3; channel 0 missed the last one and stands at
    // 2.
    EXPECT_EQ(sim_fpga().dds_reset_count(1), 3);
    EXPECT_EQ(sim_fpga().dds_reset_count(0), 2);
    EXPECT_LT(drv().take_effect_with_dds_reset(2), 0);
    EXPECT_LT(drv_ch_dds_reset(-1), 0);
}

TEST_P(drv_series_fixture, SpecialCouplingBitsAreWrittenOnlyOnAChange)
{
    drv().set_special_coupling(1);
    drv().set_special_coupling(1);
    drv().set_track_or_special_coupling(1);
    // Three calls make two writes, because the repeated set_special_coupling(1) finds its bit
    // already set and the other call owns a different bit.
    EXPECT_EQ(sim_fpga().write_log().size(), 2u);
    EXPECT_EQ(drv().get_track_or_special_coupling(), 1);
    uint16_t global = sim_fpga().reg(DRV_REG_GLOBAL_CTRL);
    EXPECT_TRUE(global & DRV_GLOBAL_SPECIAL_COUPLING);
    EXPECT_TRUE(global & DRV_GLOBAL_TRACK_OR_SPECIAL_COUPLING);
    // As with the DDS reset enable, a value other than 1 clears the bit, so 5 acts like 0.
    drv().set_special_coupling(5);
    drv().set_track_or_special_coupling(0);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_GLOBAL_CTRL) & (DRV_GLOBAL_SPECIAL_COUPLING | DRV_GLOBAL_TRACK_OR_SPECIAL_COUPLING), 0);
    EXPECT_EQ(drv().get_track_or_special_coupling(), 0);
    EXPECT_EQ(drv().is_coupling_basic_ch_support(), 0);
}

TEST_P(drv_series_fixture, SetFrequencyReappliesThePhaseOnlyWhileDdsResetIsEnabled)
{
    ASSERT_EQ(drv().set_frequency(0, 1000, 90), 1);
    EXPECT_NEAR(sim_fpga().decode_channel(0).frequency, 1000, 1e-3);
    // With DDS reset disabled the frequency is still written, but the 90 degrees passed along are
    // not applied: there is no pulse and the phase decodes as 0.
    EXPECT_EQ(sim_fpga().dds_reset_count(0), 0);
    EXPECT_NEAR(sim_fpga().decode_channel(0).phase, 0, 1e-9);
    drv().set_enable_dds_reset(1);
    ASSERT_EQ(drv().set_frequency(1, 2000, 90), 1);
    EXPECT_NEAR(sim_fpga().decode_channel(1).frequency, 2000, 1e-3);
    EXPECT_NEAR(sim_fpga().decode_channel(1).phase, 90, 0.01);
    EXPECT_EQ(sim_fpga().dds_reset_count(1), 2);  // the enable's pulse and this one
    EXPECT_EQ(sim_fpga().dds_reset_count(0), 1);
}

TEST_P(drv_series_fixture, RelayWordKeepsTheSeriesBitsAndIsShiftedOutWhole)
{
    const bool tovan = GetParam() == DRV_SERIES_TOVAN;
    drv_hc595_t* chain = drv_get_hc595();
    EXPECT_EQ(chain->get_word(), 0);
    struct relay_case {
        int n;
        uint16_t mirel;
        uint16_t tovan;
    };
    // The same switch number drives a different bit on each series. Switch 0, for example, is bit
    // 6 on Mirel and bit 1 on Tovan.
    const relay_case cases[] = {{0, 1u << 6, 1u << 1}, {1, 1u << 14, 1u << 15}, {2, 1u << 15, 1u << 7}};
    uint16_t word = 0;
    for (const relay_case& c : cases) {
        ASSERT_EQ(chain->set_switch(c.n, 1), 1);
        // Switches set earlier must stay on, so the expected word accumulates: 0x0040, 0x4040,
        // 0xC040 on Mirel and 0x0002, 0x8002, 0x8082 on Tovan.
        word = static_cast<uint16_t>(word | (tovan ? c.tovan : c.mirel));
        EXPECT_EQ(sim_fpga().relay_word(), word) << c.n;
        EXPECT_EQ(chain->get_switch(c.n), 1);
    }
    ASSERT_EQ(chain->set_switch(0, 0), 1);
    word = static_cast<uint16_t>(word & ~(tovan ? cases[0].tovan : cases[0].mirel));
    EXPECT_EQ(sim_fpga().relay_word(), word);
    // Each accepted set_switch latches the chain once, so three switches on and one off make 4.
    // The refused switch 3 below must not add a latch.
    EXPECT_EQ(sim_fpga().relay_latches(), 4);
    EXPECT_LT(chain->set_switch(3, 1), 0);
    EXPECT_EQ(sim_fpga().relay_latches(), 4);
    // Bring-up releases every relay again.
    chain->set_switch(1, 1);
    ASSERT_EQ(drv().init_hardware(), 1);
    EXPECT_EQ(chain->get_word(), 0);
}

// Runs each parameterized test above once per series, with series_name supplying the readable
// suffix.
INSTANTIATE_TEST_SUITE_P(Series, drv_series_fixture, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
