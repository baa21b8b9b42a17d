// The burst drivers against the simulated FPGA's own reading of the burst
// registers, on both series: run modes and their latch, trigger-source codes
// with the routing and relay bits, the unit's one trigger output, bit 9,
// the delay word and its saturation, the count, the burst rate, the start
// addresses with the smaller series' pulse rule, and the manual triggers.
#include <climits>
#include <cstdint>
#include <string>

#include "core/result.h"
#include "drv/amp/drv_hc595.h"
#include "platform/fpga_regs.h"
#include "tests/drv/drv_fixture.h"

namespace {

class Burst : public drv_test::drv_series_fixture {
protected:
    static sim_burst_state_t burst(int ch) { return sim_fpga().burst_state(ch); }
    bool mirel() const { return GetParam() == DRV_SERIES_MIREL; }
};

TEST_P(Burst, RunModesTriggerSourcesAndBitNine)
{
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        ASSERT_EQ(drv().set_burst_ncycles_gated(ch, 0), RESULT_OK);
        EXPECT_EQ(burst(ch).run_mode, DRV_BURST_RUN_NCYCLE);
        EXPECT_TRUE(burst(ch).edge_bit);  // N-cycle sets bit 9
        drv().set_burst_ncycles_gated(ch, 1);
        EXPECT_EQ(burst(ch).run_mode, DRV_BURST_RUN_GATED);
        drv().set_burst_polarity(ch, 0);
        EXPECT_FALSE(burst(ch).edge_bit);
        drv().set_burst_polarity(ch, 7);  // not a polarity: nothing
        EXPECT_FALSE(burst(ch).edge_bit);
        drv().set_burst_edge(ch, 0);
        EXPECT_TRUE(burst(ch).edge_bit);
        drv().set_burst_edge(ch, 2);  // neither edge: nothing
        EXPECT_TRUE(burst(ch).edge_bit);
        drv().set_burst_cycles(ch, -1);
        EXPECT_EQ(burst(ch).run_mode, DRV_BURST_RUN_INFINITE);
        const int latches = burst(ch).run_latches;
        drv().set_burst_state(ch, 0);
        EXPECT_EQ(burst(ch).run_mode, DRV_BURST_RUN_CONTINUOUS);
        EXPECT_EQ(burst(ch).run_latches, latches + 1);
        EXPECT_EQ(burst(1 - ch).run_latches, ch == 0 ? 0 : 4);  // the other channel latches alone
    }
    const uint16_t relay_switch0 = mirel() ? DRV_RELAY_MIREL_SWITCH[0] : DRV_RELAY_TOVAN_SWITCH[0];
    drv_get_hc595()->set_switch(0, 1);
    sim_fpga().poke(DRV_REG_ROUTING, DRV_ROUTING_EXT_INPUT_PATH);
    sim_fpga().poke(DRV_REG_MOD_CTRL[0], DRV_MOD_CTRL_EXTERNAL);
    drv().set_burst_trigger_source(0, 2);
    EXPECT_EQ(burst(0).trigger_source, "MAN");
    EXPECT_TRUE(sim_fpga().reg(DRV_REG_ROUTING) & DRV_ROUTING_EXT_INPUT_PATH);
    EXPECT_FALSE(sim_fpga().reg(DRV_REG_MOD_CTRL[0]) & DRV_MOD_CTRL_EXTERNAL);
    drv().set_burst_trigger_source(0, 0);
    EXPECT_EQ(burst(0).trigger_source, "INT");
    EXPECT_FALSE(sim_fpga().reg(DRV_REG_ROUTING) & DRV_ROUTING_EXT_INPUT_PATH);
    EXPECT_EQ(sim_fpga().relay_word() & relay_switch0, relay_switch0);
    drv().set_burst_trigger_source(0, 1);
    EXPECT_EQ(burst(0).trigger_source, "EXT");
    EXPECT_EQ(sim_fpga().relay_word() & relay_switch0, 0);
    EXPECT_EQ(drv().set_burst_trigger_source(0, 3), RESULT_INVALID_PARAM);
    EXPECT_EQ(burst(0).trigger_source, "EXT");
    EXPECT_EQ(drv().set_burst_cycles(2, 5), RESULT_INVALID_PARAM);
}

TEST_P(Burst, TheOneTriggerOutputGoesToTheChannelThatTakesIt)
{
    drv().set_burst_trig_out(0, 0);
    EXPECT_TRUE(burst(0).trig_out);
    EXPECT_TRUE(burst(0).edge_bit);
    drv().set_burst_trig_out(1, 1);
    EXPECT_FALSE(burst(0).trig_out);
    EXPECT_TRUE(burst(1).trig_out);
    EXPECT_FALSE(burst(1).edge_bit);  // falling
    // Off from the channel that does not hold it leaves it on.
    drv().set_burst_trig_out(0, 2);
    EXPECT_TRUE(burst(1).trig_out);
    drv().set_burst_trig_out(1, 2);
    EXPECT_FALSE(burst(1).trig_out);
    EXPECT_TRUE(sim_fpga().reg(DRV_REG_ROUTING) & DRV_ROUTING_TRIG_OUT_OFF);
}

TEST_P(Burst, WordsOfDelayCountRateAndStart)
{
    struct delay_case {
        double seconds;
        int32_t ticks;
    };
    const delay_case delays[] = {{0, 0}, {1e-3, 150000}, {1.0 / 1.5e8 * 2.9, 2}, {14.0, 2100000000},
                                 {100.0, INT32_MAX}, {-1e-6, -150}, {-100.0, INT32_MIN}};
    for (const delay_case& d : delays) {
        SCOPED_TRACE(d.seconds);
        drv().set_burst_delay(1, d.seconds);
        EXPECT_EQ(burst(1).delay_ticks, d.ticks);
    }
    drv().set_burst_cycles(0, 1000000);
    EXPECT_EQ(burst(0).cycles, 1000000u);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_BURST_CYCLES[0][1]), 1000000 >> 16);

    ASSERT_EQ(drv().set_burst_period(0, 0.01, 1000), RESULT_OK);
    EXPECT_NEAR(burst(0).rate, 100, 1e-5);
    sim_fpga().clear_logs();
    EXPECT_EQ(drv().set_burst_period(0, 0, 1000), RESULT_INVALID_PARAM);
    EXPECT_EQ(drv().set_burst_period(0, -1, 1000), RESULT_INVALID_PARAM);
    EXPECT_TRUE(written_regs().empty());
    EXPECT_NEAR(burst(0).rate, 100, 1e-5);

    drv().set_burst_start_phase(90, -90);
    EXPECT_EQ(burst(0).start_address, 4096);
    EXPECT_EQ(burst(1).start_address, 12288);
    // A channel that outputs a pulse: the smaller series starts it at the end of its turn.
    bswv_output_pulse_t p{1e6, 2.0, 0.0, 0.0, 200e-9, 10e-9, 20e-9, 1000000, 1};
    ASSERT_EQ(drv().output_pulse(1, &p), 1);
    drv().set_burst_start_phase(90, 90);
    EXPECT_EQ(burst(0).start_address, 4096);
    EXPECT_EQ(burst(1).start_address, mirel() ? 16383 : 4096);
}

TEST_P(Burst, ManualTriggersFireTheirChannels)
{
    drv().burst_manual_trigger(0);
    drv().burst_manual_trigger(1);
    EXPECT_EQ(burst(0).manual_triggers, mirel() ? 2 : 1);
    EXPECT_EQ(burst(1).manual_triggers, mirel() ? 0 : 1);
    drv().burst_manual_trigger_both();
    EXPECT_EQ(burst(1).manual_triggers, mirel() ? 1 : 2);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_MANUAL_TRIGGER), DRV_MANUAL_TRIGGER_CH1 | DRV_MANUAL_TRIGGER_CH2);
}

INSTANTIATE_TEST_SUITE_P(Series, Burst, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
