// The sweep drivers against the simulated FPGA's own reading of the sweep:
// state, rate, centre and span, the trigger source, edge and output with
// its holder rule, the profile table beside the carrier's wave table, and
// the manual-trigger strobes of each series.
#include <cmath>
#include <utility>
#include <vector>

#include "core/result.h"
#include "platform/fpga_regs.h"
#include "drv/wave/drv_wave_data.h"
#include "tests/drv/drv_fixture.h"

namespace {

class Sweep : public drv_test::drv_series_fixture {
protected:
    static sim_sweep_state_t sweep(int ch) { return sim_fpga().sweep_state(ch); }
    static std::vector<int16_t> profile(int ch) { return sweep(ch).profile; }
};

TEST_P(Sweep, StateSetsTheFmCodeAndOffReleasesTriggerAndSource)
{
    for (int ch = 0; ch < 2; ++ch) {
        drv().set_psk_polarity(ch, 1);  // a bit of the register that stays
        ASSERT_EQ(drv().set_sweep_state(ch, 1), RESULT_OK);
        EXPECT_TRUE(sweep(ch).on);
        EXPECT_EQ(sim_fpga().mod_state(ch).psk_polarity, 1);
        drv().set_sweep_source(ch, 2);
        drv().set_sweep_trig_out(ch, 1);
        ASSERT_EQ(drv().set_sweep_state(ch, 0), RESULT_OK);
        sim_sweep_state_t s = sweep(ch);
        EXPECT_FALSE(s.on);
        EXPECT_FALSE(s.trigger_enable);
        EXPECT_FALSE(s.trig_out_enabled);
        EXPECT_EQ(s.source, "INT");
        EXPECT_EQ(sim_fpga().mod_state(ch).psk_polarity, 1);
        sim_fpga().clear_logs();
        drv().set_sweep_state(ch, 7);
        EXPECT_TRUE(written_regs().empty());
    }
    EXPECT_EQ(drv().set_sweep_state(2, 1), RESULT_INVALID_PARAM);
}

TEST_P(Sweep, TimeIsTheRateAndCentreAndSpanTheCarrierAndDeviation)
{
    drv().set_sweep_state(1, 1);
    ASSERT_EQ(drv().set_sweep_time(1, 0.25), RESULT_OK);
    EXPECT_NEAR(sweep(1).rate, 4.0, 1e-6);
    drv().set_sweep_time(1, 1000);
    EXPECT_NEAR(sweep(1).rate, 0.001, 2e-6);  // one step of the rate word
    sim_fpga().clear_logs();
    for (double t : {0.0, -1.0, std::nan("")}) {
        EXPECT_EQ(drv().set_sweep_time(1, t), RESULT_OK);
    }
    EXPECT_TRUE(written_regs().empty());
    EXPECT_NEAR(sweep(1).rate, 0.001, 2e-6);  // one step of the rate word

    ASSERT_EQ(drv().set_sweep_frq(1, 1500, 1000, 0), RESULT_OK);
    EXPECT_NEAR(sweep(1).centre, 1500, 1e-3);
    EXPECT_NEAR(sweep(1).span, 1000, 1e-3);
    EXPECT_NEAR(sweep(0).centre, 0, 1e-9);
}

TEST_P(Sweep, EachSourceHasItsCodeEnableAndRouting)
{
    const struct {
        int source;
        const char* code;
        bool enable;
    } cases[] = {{1, "EXT", true}, {2, "MAN", true}, {0, "INT", false}, {5, "EXT", false}};
    const uint16_t switch0 = GetParam() == DRV_SERIES_MIREL ? DRV_RELAY_MIREL_SWITCH[0] : DRV_RELAY_TOVAN_SWITCH[0];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        sim_fpga().poke(DRV_REG_ROUTING, DRV_ROUTING_EXT_INPUT_PATH);
        drv().set_mod_source(0, 1, 1);  // the modulation's external bit goes
        ASSERT_EQ(drv().set_sweep_source(0, c.source), RESULT_OK);
        sim_sweep_state_t s = sweep(0);
        EXPECT_EQ(s.source, c.code);
        EXPECT_EQ(s.trigger_enable, c.enable);
        EXPECT_FALSE(sim_fpga().mod_state(0).external);
        EXPECT_EQ(s.ext_input_path, c.source != 1);
        if (c.source == 1) {
            EXPECT_EQ(sim_fpga().relay_word() & switch0, 0);
        }
    }
    // External takes the trigger output from its own channel only.
    drv().set_sweep_trig_out(1, 1);
    drv().set_sweep_source(0, 1);
    EXPECT_TRUE(sweep(0).trig_out_enabled);
    drv().set_sweep_trig_out(0, 1);
    drv().set_sweep_source(0, 1);
    EXPECT_FALSE(sweep(0).trig_out_enabled);
}

TEST_P(Sweep, EdgeAndTheTriggerOutputHolder)
{
    drv().set_sweep_edge(1, 0);
    EXPECT_EQ(sweep(1).edge, "RISE");
    drv().set_sweep_edge(1, 1);
    EXPECT_EQ(sweep(1).edge, "FALL");

    drv().set_sweep_trig_out(1, 1);
    EXPECT_TRUE(sweep(0).trig_out_enabled);
    EXPECT_EQ(sweep(0).trig_out_ch, 1);
    drv().set_sweep_trig_out(0, 0);  // channel 1 does not hold it
    EXPECT_TRUE(sweep(0).trig_out_enabled);
    drv().set_sweep_trig_out(1, 3);
    EXPECT_TRUE(sweep(0).trig_out_enabled);
    drv().set_sweep_trig_out(1, 0);
    EXPECT_FALSE(sweep(0).trig_out_enabled);
    drv().set_sweep_trig_out(0, 0);  // disabled: anyone may write it
    EXPECT_EQ(sweep(0).trig_out_ch, 0);
    drv().set_sweep_trig_out(0, 1);
    EXPECT_TRUE(sweep(0).trig_out_enabled);
    EXPECT_EQ(sweep(0).trig_out_ch, 0);
}

// The point the Part's formula gives for a logarithmic sweep.
int16_t log_point(int i, double start, double stop)
{
    double f = start * std::pow(10.0, i / 4096.0 * std::log10(stop / start));
    return static_cast<int16_t>(static_cast<int>((f - start) / (stop - start) * 65535.0 - 32767.0));
}

TEST_P(Sweep, TheProfileFillsItsOwnTableInEachModeAndDirection)
{
    drv().set_output_state(0, 1);
    const bswv_output_sine_t sine = drv_test::sine_record(1000, 1, 0, 0);
    drv().output_sine(0, &sine);
    const std::vector<int16_t> carrier = sim_fpga().wave_memory(0, 0).samples;
    ASSERT_FALSE(carrier.empty());
    std::vector<int16_t> ramp;
    drv_get_wave_data()->get_ramp_wave_data(0, 4096, ramp);

    ASSERT_EQ(drv().set_sweep_mode(0, 0, 0, 500, 1500), RESULT_OK);
    std::vector<int16_t> up = profile(0);
    ASSERT_EQ(up.size(), 4096u);
    for (size_t i = 0; i < up.size(); i += 97) {
        EXPECT_EQ(up[i], -ramp[i]) << i;
    }
    drv().set_sweep_mode(0, 0, 1, 500, 1500);
    EXPECT_EQ(profile(0), ramp);

    drv().set_sweep_mode(0, 1, 0, 100, 100000);
    std::vector<int16_t> log_up = profile(0);
    ASSERT_EQ(log_up.size(), 4096u);
    EXPECT_EQ(log_up.front(), -32767);
    for (int i : {1, 100, 2048, 4000, 4095}) {
        EXPECT_EQ(log_up[i], log_point(i, 100, 100000)) << i;
        EXPECT_LT(log_up[i - 1], log_up[i]) << i;
    }
    drv().set_sweep_mode(0, 1, 1, 100, 100000);
    std::vector<int16_t> log_down = profile(0);
    EXPECT_EQ(std::vector<int16_t>(log_up.rbegin(), log_up.rend()), log_down);

    // No logarithmic sweep from start = stop, a start above the stop or at 0 Hz.
    for (auto [start, stop] : {std::pair{1000.0, 1000.0}, {2000.0, 1000.0}, {0.0, 1000.0}}) {
        drv().set_sweep_mode(0, 1, 0, start, stop);
        EXPECT_EQ(profile(0), std::vector<int16_t>(4096, -32767)) << start << " " << stop;
    }
    const int loads = sweep(0).profile_loads;
    drv().set_sweep_mode(0, 2, 0, 500, 1500);
    EXPECT_EQ(sweep(0).profile_loads, loads);
    EXPECT_EQ(sim_fpga().wave_memory(0, 0).samples, carrier);
    EXPECT_TRUE(profile(1).empty());
}

// Every point of logarithmic profiles over starts from 1 uHz to 10 MHz and
// spans of up to eight decades, knob steps of the stop and nearly equal
// ends, in both directions and on both channels; a linear profile and a flat
// one come between, so each table is written over another's content.
TEST_P(Sweep, EveryLogarithmicPointFollowsTheFormulaInBothDirections)
{
    std::vector<std::pair<double, double>> cases;
    for (int a = -6; a <= 7; ++a) {
        for (double decades : {1e-6, 0.01, 0.3, 1.0, 2.5, 4.0, 6.0, 8.0}) {
            const double start = std::pow(10.0, a + 0.37 * (a % 3));
            cases.emplace_back(start, start * std::pow(10.0, decades));
        }
    }
    for (int step = -3; step <= 3; ++step) {
        cases.emplace_back(100, 100000 + step);
        cases.emplace_back(123.456, 7890.12 + step * 0.001);
    }
    cases.emplace_back(1000, 1000.001);
    cases.emplace_back(99999.5, 100000);
    int n = 0;
    for (auto [start, stop] : cases) {
        for (int down = 0; down < 2; ++down) {
            const int ch = n++ % 2;
            drv().set_sweep_mode(ch, 1, down, start, stop);
            const std::vector<int16_t> got = profile(ch);
            ASSERT_EQ(got.size(), 4096u);
            int wrong = -1;
            for (int i = 0; i < 4096 && wrong < 0; ++i) {
                if (got[i] != log_point(down ? 4095 - i : i, start, stop)) {
                    wrong = i;
                }
            }
            EXPECT_EQ(wrong, -1) << "start " << start << " stop " << stop << " down " << down << " point " << wrong;
            if (n % 7 == 0) {
                drv().set_sweep_mode(ch, 0, down, start, stop);
            } else if (n % 11 == 0) {
                drv().set_sweep_mode(ch, 1, down, stop, start);
                EXPECT_EQ(profile(ch), std::vector<int16_t>(4096, -32767));
            }
        }
    }
}

TEST_P(Sweep, ManualTriggersReachTheirChannels)
{
    drv().sweep_manual_trigger(0);
    drv().sweep_manual_trigger(1);
    drv().sweep_manual_trigger_both();
    // The smaller series strobes code 1 for either channel.
    const bool tovan = GetParam() == DRV_SERIES_TOVAN;
    EXPECT_EQ(sweep(0).manual_triggers, tovan ? 2 : 3);
    EXPECT_EQ(sweep(1).manual_triggers, tovan ? 2 : 1);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_MANUAL_TRIGGER), DRV_MANUAL_TRIGGER_BOTH);
}

INSTANTIATE_TEST_SUITE_P(Series, Sweep, ::testing::Values(DRV_SERIES_TOVAN, DRV_SERIES_MIREL), drv_test::series_name);

}  // namespace
