// The frequency counter's and the reference clock's driver operations on
// both series against the simulated counter input and lock table: results,
// an empty period count, the trigger DAC code with its clamp and read-back,
// the counter relays, the switch of the reference with its callback, the
// relay and register 4, the register's bit of the stored source, and a lock
// lost afterwards.
#include <cmath>
#include <vector>

#include "drv/drv_cali_if.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/amp/drv_hc595.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_fpga_inputs.h"
#include "tests/drv/drv_fixture.h"

namespace {

using drv_test::drv_series_fixture;

bool is_mirel() { return drv_get_series() == DRV_SERIES_MIREL; }

TEST_P(drv_series_fixture, CounterMeasuresTheInputAfterEachRestart)
{
    double f = -1;
    sim_counter_set_no_signal();
    drv().restart_freq_counter();
    EXPECT_EQ(drv().is_freq_counter_gate_ready(), 0);
    EXPECT_EQ(drv().is_freq_counter_period_ready(), 0);

    struct input_case {
        double hz, duty;
    };
    for (const input_case& c : {input_case{1000, 25}, input_case{50e6, 50}, input_case{0.5, 10}}) {
        sim_counter_set_input(c.hz, c.duty);
        drv().restart_freq_counter();
        ASSERT_EQ(drv().is_freq_counter_gate_ready(), 1) << c.hz;
        ASSERT_EQ(drv().is_freq_counter_period_ready(), 1) << c.hz;
        ASSERT_EQ(drv().get_freq_counter_gate_frequency(&f), 1);
        EXPECT_EQ(f, std::floor(c.hz)) << c.hz;
        double period = 0;
        double width = 0;
        ASSERT_EQ(drv().get_freq_counter_period(&period), 1);
        ASSERT_EQ(drv().get_freq_counter_pwidth(&width), 1);
        EXPECT_NEAR(period * c.hz, 1.0, 1e-9) << c.hz;
        EXPECT_NEAR(width / period * 100, c.duty, 1e-6) << c.hz;
    }

    // No input period counted: no period and no width, the out values kept.
    sim_fpga().poke(DRV_REG_COUNTER_PERIODS_LOW, 0);
    sim_fpga().poke(DRV_REG_COUNTER_PERIODS_HIGH, 0x8000);  // above the 27 bits
    double kept = 7;
    EXPECT_EQ(drv().get_freq_counter_period(&kept), 0);
    EXPECT_EQ(drv().get_freq_counter_pwidth(&kept), 0);
    EXPECT_EQ(kept, 7);
    // The gate result is signed.
    sim_fpga().poke(DRV_REG_COUNTER_GATE_HIGH, 0xFFFF);
    sim_fpga().poke(DRV_REG_COUNTER_GATE_LOW, 0xFFFE);
    drv().get_freq_counter_gate_frequency(&f);
    EXPECT_EQ(f, -2);
}

int16_t trig_code() { return static_cast<int16_t>(sim_fpga().reg(DRV_REG_COUNTER_TRIG_LEVEL)); }

TEST_P(drv_series_fixture, TriggerLevelCodeIsTheSeriesLineClampedToSixteenBits)
{
    // Smaller series 10922 V + 13107 - 1; larger series the counter line of
    // the calibration data (the uncalibrated line unless one is installed).
    auto expected = [](double v, drv_counter_line_t line) {
        double x = is_mirel() ? 10922.0 * v + 13106.0 : line.slope * v + line.delta - 1.0;
        return static_cast<int>(std::trunc(x));
    };
    for (double v : {0.0, 1.5, -3.0, 0.7}) {
        ASSERT_EQ(drv().set_freq_counter_trig_level(v), 1);
        EXPECT_EQ(trig_code(), expected(v, DRV_COUNTER_LINE_DEFAULT)) << v;
    }
    EXPECT_EQ(expected(0.0, DRV_COUNTER_LINE_DEFAULT), 13106);
    drv_cali_set_counter_line_reader([](drv_counter_line_t* out) {
        *out = drv_counter_line_t{1000.0, 2000.0};
        return 1;
    });
    drv().set_freq_counter_trig_level(1.0);
    EXPECT_EQ(trig_code(), expected(1.0, drv_counter_line_t{1000.0, 2000.0}));
    drv_cali_set_counter_line_reader(nullptr);
    // Out of the code's range: held at its ends, never wrapped.
    drv().set_freq_counter_trig_level(10.0);
    EXPECT_EQ(trig_code(), 32767);
    drv().set_freq_counter_trig_level(-10.0);
    EXPECT_EQ(trig_code(), -32768);

    // The raw code, and where the series reads it back.
    ASSERT_EQ(drv().set_freq_counter_trig_register(0x1234), 1);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_COUNTER_TRIG_LEVEL), 0x1234);
    sim_fpga().poke(DRV_REG_COUNTER_TRIG_READ_MIREL, 0x0777);
    int code = 0;
    ASSERT_EQ(drv().get_freq_counter_trig_register(&code), 1);
    EXPECT_EQ(code, is_mirel() ? 0x0777 : 0x1234);
}

TEST_P(drv_series_fixture, CounterRelaysAreTheirBitsOfTheRelayWord)
{
    const uint16_t* bits = is_mirel() ? DRV_RELAY_MIREL_SWITCH : DRV_RELAY_TOVAN_SWITCH;
    drv_hc595_t* relays = drv_get_hc595();
    relays->set_counter_coupling(1);
    EXPECT_EQ(sim_fpga().relay_word() & bits[1], bits[1]);
    relays->set_counter_hfr(1);
    EXPECT_EQ(sim_fpga().relay_word() & (bits[1] | bits[2]), bits[1] | bits[2]);
    relays->set_counter_coupling(0);
    relays->set_counter_hfr(0);
    EXPECT_EQ(sim_fpga().relay_word() & (bits[1] | bits[2]), 0);
}

TEST_P(drv_series_fixture, ExtSelectedBitFollowsTheSourceAndIsWrittenOnlyWhenItChanges)
{
    // The reference-select bit is not the operation's to change.
    const uint16_t others = DRV_CLOCK_REF_SELECT;
    sim_fpga().poke(DRV_REG_CLOCK, others);
    sim_fpga().clear_logs();
    drv().set_clock_ext_selected(1);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_CLOCK), others | DRV_CLOCK_EXT_SELECTED);
    EXPECT_EQ(written_regs(), std::vector<int>{DRV_REG_CLOCK});
    sim_fpga().clear_logs();
    drv().set_clock_ext_selected(1);
    EXPECT_TRUE(written_regs().empty());
    drv().set_clock_ext_selected(0);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_CLOCK), others);
    EXPECT_EQ(written_regs(), std::vector<int>{DRV_REG_CLOCK});
}

std::vector<int> g_done;
uint16_t g_outputs_in_callback = 0;

void done(int result)
{
    g_done.push_back(result);
    g_outputs_in_callback = sim_fpga().reg(DRV_REG_OUTPUT_CTRL) & DRV_OUTPUT_CTRL_SWITCHES;
}

TEST_P(drv_series_fixture, ClockSwitchLocksOrNotAndCallsBackOnlyWhenItSwitches)
{
    const uint16_t reference = is_mirel() ? DRV_RELAY_MIREL_REFERENCE : DRV_RELAY_TOVAN_REFERENCE;
    drv_get_fpga()->reg_write(DRV_REG_OUTPUT_CTRL, DRV_OUTPUT_CTRL_SWITCHES);  // both outputs on
    g_done.clear();
    const double t0 = sim_fpga().virtual_time_ms();

    // The first call switches, even to INT.
    EXPECT_EQ(drv().set_clock_source(0, done), 1);
    EXPECT_EQ(g_done, std::vector<int>{1});
    EXPECT_EQ(drv().is_clock_source_stable(), 1);
    // The same source again: nothing written, no callback.
    sim_fpga().clear_logs();
    EXPECT_EQ(drv().set_clock_source(0, done), 1);
    EXPECT_TRUE(written_regs().empty());
    EXPECT_EQ(g_done.size(), 1u);

    // EXT without a reference: not locked.
    EXPECT_EQ(drv().set_clock_source(1, done), -50);
    EXPECT_EQ(g_done, (std::vector<int>{1, -50}));
    EXPECT_EQ(sim_fpga().relay_word() & reference, reference);
    EXPECT_EQ((sim_fpga().reg(DRV_REG_CLOCK) & DRV_CLOCK_REF_SELECT) != 0, is_mirel());
    EXPECT_EQ(drv().is_clock_source_stable(), 0);
    // The larger series opens the outputs while it switches.
    EXPECT_EQ(g_outputs_in_callback, is_mirel() ? DRV_OUTPUT_CTRL_SWITCHES : 0);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_OUTPUT_CTRL) & DRV_OUTPUT_CTRL_SWITCHES, DRV_OUTPUT_CTRL_SWITCHES);
    // 20 ms settling per switch; the larger series resets its DAC (10 ms)
    // after the switch that locked.
    EXPECT_NEAR(sim_fpga().virtual_time_ms() - t0, is_mirel() ? 40 : 50, 1e-9);

    // A reference that locks; then it goes away.
    sim_clock_set_lock(1, true);
    drv().set_clock_source(0, done);
    EXPECT_EQ(drv().set_clock_source(1, done), 1);
    EXPECT_EQ(drv().is_clock_source_stable(), 1);
    sim_clock_set_lock(1, false);
    EXPECT_EQ(drv().is_clock_source_stable(), 0);
    drv().set_clock_source(0, nullptr);
    EXPECT_EQ(sim_fpga().relay_word() & reference, 0);
    EXPECT_EQ(drv().is_clock_source_stable(), 1);

    EXPECT_EQ(drv().set_clock_source(2, done), -13);
}

INSTANTIATE_TEST_SUITE_P(BothSeries, drv_series_fixture, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
