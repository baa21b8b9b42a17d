// The frequency counter and the reference clock through the running Config
// task against the simulated counter input and lock table, the periodic
// steps driven by the test: the method on both sides of the band edge, the
// derived values and their statistics, no signal and bad readings, the
// notices while on and none while off, the clamps and codes of the
// settings, and the clock's fall-back, lock watch and notices.
#include <cmath>
#include <mutex>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/root/cfg_main.h"
#include "cfg/instrument/clock/cfg_clock_source_msg.h"
#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "cfg/instrument/clock/cfg_clock_source_main.h"
#include "cfg/instrument/counter/cfg_frq_counter_main.h"
#include "core/result.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_fpga.h"
#include "platform/sim/sim_fpga_inputs.h"
#include "tests/support/cfg_task_env.h"

namespace {

std::mutex g_lock;
std::vector<int> g_notices;

void on_notice(cfg_info_record_t record)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_notices.push_back(record.kind);
}

// Notices of that kind since the last call.
int take_notices(int kind)
{
    std::lock_guard<std::mutex> guard(g_lock);
    int n = 0;
    for (int k : g_notices) {
        n += k == kind ? 1 : 0;
    }
    g_notices.clear();
    return n;
}

unit_value_t base(double v) { return unit_value_t{v, UNIT_CODE_BASE}; }

// One periodic step, done once a request after it has been answered.
void step(int n = 1)
{
    for (int i = 0; i < n; ++i) {
        cfg_if_poll_frq_counter();
    }
    cfg_if_get_frq_counter_switch();
}

double frq() { return cfg_if_get_frq_counter_frequency().value; }

measure_stats_result_t frq_stats()
{
    measure_stats_result_t s{};
    EXPECT_EQ(cfg_if_get_frq_counter_statistics_frq(&s), RESULT_OK);
    return s;
}

void put32(int low, int high, uint32_t v)
{
    sim_fpga().poke(low, static_cast<uint16_t>(v & 0xFFFF));
    sim_fpga().poke(high, static_cast<uint16_t>(v >> 16));
}

class CounterClock : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::start_config_task(vek_test::cfg_env_options{});
        ASSERT_EQ(cfg_if_register_info_msg(on_notice), RESULT_OK);
    }

    // Counter off at its defaults with a 10 MHz reference; no signal.
    void SetUp() override
    {
        sim_counter_set_no_signal();
        cfg_if_set_frq_counter_switch(0);
        cfg_if_set_frq_counter_default();
        cfg_if_set_frq_counter_refe_frq(base(10e6));
        cfg_if_set_frq_counter_trig_lev(base(0));
        step();
        take_notices(CFG_INFO_COUNTER);
    }
};

TEST_F(CounterClock, MethodIsChosenOnBothSidesOfTheBandEdge)
{
    // The gate gives whole hertz, the reciprocal method the fraction.
    struct edge_case {
        double input;
        double measured;
    };
    const edge_case cases[] = {
        {10000000.4, 10000000.4},  // gate result 10 MHz exactly: reciprocal
        {10000001.4, 10000001.0},  // above 10 MHz: gate
        {999.5, 999.5},
    };
    ASSERT_EQ(cfg_if_set_frq_counter_switch(1), RESULT_OK);
    for (const edge_case& c : cases) {
        sim_counter_set_input(c.input, 50);
        cfg_if_set_frq_counter_switch(0);
        step();  // a step that finds it off: the next one after it is on restarts
        cfg_if_set_frq_counter_switch(1);
        step();  // restart and choice only
        EXPECT_EQ(frq(), 0) << c.input;
        step();
        EXPECT_NEAR(frq(), c.measured, c.measured * 1e-8) << c.input;  // a tick in 150 million
    }
}

TEST_F(CounterClock, DerivedValuesAndStatistics)
{
    cfg_if_set_frq_counter_refe_frq(base(1000));
    sim_counter_set_input(1000, 25);
    cfg_if_set_frq_counter_switch(1);
    step(2);
    EXPECT_NEAR(frq(), 1000, 1e-9);
    EXPECT_NEAR(cfg_if_get_frq_counter_period().value, 1e-3, 1e-15);
    EXPECT_NEAR(cfg_if_get_frq_counter_pwidth().value, 0.25e-3, 1e-12);
    EXPECT_NEAR(cfg_if_get_frq_counter_nwidth().value, 0.75e-3, 1e-12);
    EXPECT_NEAR(cfg_if_get_frq_counter_duty().value, 25, 1e-6);
    EXPECT_NEAR(cfg_if_get_frq_counter_freq_deviation().value, 0, 1e-6);

    sim_counter_set_input(2000, 50);
    step(2);
    EXPECT_NEAR(cfg_if_get_frq_counter_freq_deviation().value, 1e6, 1e-3);  // +100 %
    measure_stats_result_t s = frq_stats();
    EXPECT_EQ(s.count, 2);
    EXPECT_NEAR(s.min.value, 1000, 1e-6);
    EXPECT_NEAR(s.max.value, 2000, 1e-6);
    EXPECT_NEAR(s.mean.value, 1500, 1e-6);
    EXPECT_NEAR(s.std_dev.value, 500, 1e-6);
    EXPECT_NEAR(s.range.value, 1000, 1e-6);
    using getter = int (*)(measure_stats_result_t*);
    struct stats_case {
        getter get;
        double mean;
    };
    const stats_case others[] = {
        {cfg_if_get_frq_counter_statistics_period, 0.75e-3},
        {cfg_if_get_frq_counter_statistics_positive_width, 0.25e-3},
        {cfg_if_get_frq_counter_statistics_negative_width, 0.5e-3},
        {cfg_if_get_frq_counter_statistics_duty, 37.5},
        {cfg_if_get_frq_counter_statistics_frq_deviation, 0.5e6},
    };
    for (const stats_case& c : others) {
        measure_stats_result_t r{};
        ASSERT_EQ(c.get(&r), RESULT_OK);
        EXPECT_EQ(r.count, 2);
        EXPECT_NEAR(r.mean.value, c.mean, std::fabs(c.mean) * 1e-9);
    }
    EXPECT_EQ(cfg_if_get_frq_counter_statistics_duty(nullptr), RESULT_NULL_POINTER);

    // Settings changes keep the statistics; defaults that change nothing too.
    cfg_if_set_frq_counter_trig_lev(base(1));
    cfg_if_set_frq_counter_default();
    EXPECT_EQ(frq_stats().count, 2);
    cfg_if_set_frq_counter_hfr(1);
    cfg_if_set_frq_counter_default();  // HFR changed: cleared
    EXPECT_EQ(frq_stats().count, 0);
    step(2);
    EXPECT_EQ(frq_stats().count, 1);
    ASSERT_EQ(cfg_if_clear_frq_counter_statistics(), RESULT_OK);
    s = frq_stats();
    EXPECT_EQ(s.count, 0);
    EXPECT_EQ(s.max.value, 0);
    EXPECT_NEAR(frq(), 2000, 1e-6);  // the values stay
    step(2);
    cfg_if_set_frq_counter_switch(0);
    EXPECT_EQ(frq(), 0);
    EXPECT_EQ(cfg_if_get_frq_counter_duty().value, 0);
    EXPECT_EQ(frq_stats().count, 0);
}

TEST_F(CounterClock, NoSignalAndBadReadingsNeverReachAValue)
{
    cfg_if_set_frq_counter_switch(1);
    step(4);
    EXPECT_EQ(frq(), 0);
    EXPECT_EQ(frq_stats().count, 0);
    EXPECT_EQ(take_notices(CFG_INFO_COUNTER), 4);  // one per step while on

    // Gate method chosen, then a negative gate result: frequency and
    // deviation follow it, no sample is taken, the counter restarts.
    sim_fpga().poke(DRV_REG_COUNTER_READY, DRV_COUNTER_GATE_READY);
    put32(DRV_REG_COUNTER_GATE_LOW, DRV_REG_COUNTER_GATE_HIGH, 20000000);
    step();
    put32(DRV_REG_COUNTER_GATE_LOW, DRV_REG_COUNTER_GATE_HIGH, static_cast<uint32_t>(-5));
    step();
    EXPECT_EQ(frq(), -5);
    EXPECT_EQ(frq_stats().count, 0);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_COUNTER_READY), 0);  // the restart cleared it
    step();  // the restarted measurement finds no signal

    // Reciprocal method chosen; no period counted yet: not ready, no
    // restart; a zero tick count (infinite frequency): dropped.
    sim_fpga().poke(DRV_REG_COUNTER_READY, DRV_COUNTER_GATE_READY | DRV_COUNTER_PERIOD_READY);
    put32(DRV_REG_COUNTER_GATE_LOW, DRV_REG_COUNTER_GATE_HIGH, 100);
    put32(DRV_REG_COUNTER_PERIODS_LOW, DRV_REG_COUNTER_PERIODS_HIGH, 0);
    step(2);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_COUNTER_READY), DRV_COUNTER_GATE_READY | DRV_COUNTER_PERIOD_READY);
    put32(DRV_REG_COUNTER_PERIODS_LOW, DRV_REG_COUNTER_PERIODS_HIGH, 1);
    put32(DRV_REG_COUNTER_TICKS_LOW, DRV_REG_COUNTER_TICKS_HIGH, 0);
    step();
    EXPECT_EQ(frq(), -5);  // dropped: the value held stays
    EXPECT_EQ(frq_stats().count, 0);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_COUNTER_READY), 0);
    step();

    // The method stays chosen while a result is not ready: a result that
    // comes later is measured at once.
    sim_fpga().poke(DRV_REG_COUNTER_READY, DRV_COUNTER_GATE_READY | DRV_COUNTER_PERIOD_READY);
    put32(DRV_REG_COUNTER_PERIODS_LOW, DRV_REG_COUNTER_PERIODS_HIGH, 0);
    step();  // choose reciprocal
    step();  // not ready
    put32(DRV_REG_COUNTER_PERIODS_LOW, DRV_REG_COUNTER_PERIODS_HIGH, 1);
    put32(DRV_REG_COUNTER_TICKS_LOW, DRV_REG_COUNTER_TICKS_HIGH, 150000);
    put32(DRV_REG_COUNTER_PWIDTH_LOW, DRV_REG_COUNTER_PWIDTH_HIGH, 75000);
    step();
    EXPECT_NEAR(frq(), 1000, 1e-9);
    EXPECT_EQ(frq_stats().count, 1);

    take_notices(CFG_INFO_COUNTER);
    cfg_if_set_frq_counter_switch(0);
    step(3);
    EXPECT_EQ(take_notices(CFG_INFO_COUNTER), 0);
}

TEST_F(CounterClock, ASignalThatGoesAwayReadsZeroHertz)
{
    sim_counter_set_input(20000000, 50);
    cfg_if_set_frq_counter_switch(1);
    step(2);
    ASSERT_NEAR(frq(), 20000000, 1);
    const double duty = cfg_if_get_frq_counter_duty().value;
    const double pwidth = cfg_if_get_frq_counter_pwidth().value;
    const int64_t count = frq_stats().count;
    step();  // the gate method is chosen again
    put32(DRV_REG_COUNTER_GATE_LOW, DRV_REG_COUNTER_GATE_HIGH, 0);  // and then counts nothing
    step();
    EXPECT_EQ(frq(), 0);
    EXPECT_NEAR(cfg_if_get_frq_counter_freq_deviation().value, -1e6, 1e-6);  // against 10 MHz
    // No period: widths, duty and statistics keep what they held.
    EXPECT_EQ(cfg_if_get_frq_counter_duty().value, duty);
    EXPECT_EQ(cfg_if_get_frq_counter_pwidth().value, pwidth);
    EXPECT_EQ(frq_stats().count, count);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_COUNTER_READY), 0);  // restarted
}

TEST_F(CounterClock, SettingsAreClampedWithTheirCodes)
{
    // The shipped unit's limit file: 10 Hz (AC) or 0.1 Hz (DC) to 200 MHz.
    EXPECT_EQ(cfg_if_set_frq_counter_refe_frq(base(250e6)), RESULT_ABOVE_MAX);
    EXPECT_EQ(cfg_if_get_frq_counter_refe_frq().value, 200e6);
    EXPECT_EQ(cfg_if_set_frq_counter_refe_frq(base(5)), RESULT_BELOW_MIN);
    EXPECT_EQ(cfg_if_get_frq_counter_refe_frq().value, 10);
    EXPECT_EQ(cfg_if_set_frq_counter_refe_frq(unit_value_t{2, UNIT_CODE_BASE + 1}), RESULT_OK);  // 2 kHz
    EXPECT_EQ(cfg_if_get_frq_counter_refe_frq().value, 2000);
    EXPECT_EQ(cfg_if_set_frq_counter_refe_frq(base(NAN)), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_get_frq_counter_refe_frq().value, 2000);
    ASSERT_EQ(cfg_if_set_frq_counter_mode(1), RESULT_OK);
    EXPECT_EQ(cfg_if_set_frq_counter_refe_frq(base(1)), RESULT_OK);
    EXPECT_EQ(cfg_if_set_frq_counter_mode(0), RESULT_OK);  // the clamp is not answered
    EXPECT_EQ(cfg_if_get_frq_counter_refe_frq().value, 10);
    EXPECT_EQ(cfg_if_set_frq_counter_mode(2), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_get_frq_counter_mode(), 0);

    EXPECT_EQ(cfg_if_set_frq_counter_trig_lev(base(2)), RESULT_ABOVE_MAX);
    EXPECT_EQ(cfg_if_get_frq_counter_trig_lev().value, 1.5);
    EXPECT_EQ(cfg_if_set_frq_counter_trig_lev(base(-5)), RESULT_BELOW_MIN);
    EXPECT_EQ(cfg_if_get_frq_counter_trig_lev().value, -3.0);

    // The raw trigger code leaves the model as it is.
    ASSERT_EQ(cfg_if_set_frq_counter_trig_lev_register(0x4321), RESULT_OK);
    EXPECT_EQ(cfg_if_get_frq_counter_trig_lev_register(), 0x4321);  // the larger series reads 140
    EXPECT_EQ(cfg_if_get_frq_counter_trig_lev().value, -3.0);

    cfg_if_set_frq_counter_hfr(1);
    cfg_if_set_frq_counter_mode(1);
    EXPECT_EQ(cfg_if_set_frq_counter_default(), RESULT_OK);
    EXPECT_EQ(cfg_if_get_frq_counter_hfr(), 0);
    EXPECT_EQ(cfg_if_get_frq_counter_mode(), 0);
}

TEST_F(CounterClock, ClockFallsBackWatchesTheLockAndTellsTheUi)
{
    auto ext_bit = [] { return (sim_fpga().reg(DRV_REG_CLOCK) & DRV_CLOCK_EXT_SELECTED) != 0; };
    auto watch = [] {
        cfg_if_poll_clock_source_state();
        return cfg_if_get_clock_source();
    };
    sim_clock_set_lock(1, false);
    ASSERT_EQ(cfg_if_set_clock_source(0), RESULT_OK);
    take_notices(CFG_INFO_EXT_CLOCK);

    // A reference that never locks: a negative answer, INT, one notice.
    EXPECT_EQ(cfg_if_set_clock_source(1), -50);
    EXPECT_EQ(cfg_if_get_clock_source(), 0);
    EXPECT_FALSE(ext_bit());
    EXPECT_EQ(take_notices(CFG_INFO_EXT_CLOCK), 1);

    // One that locks, then is lost: the watch goes back to INT, once.
    sim_clock_set_lock(1, true);
    int take_effects = sim_fpga().take_effect_count();
    EXPECT_EQ(cfg_if_set_clock_source(1), RESULT_OK);
    EXPECT_GT(sim_fpga().take_effect_count(), take_effects);  // the waves rebuilt
    EXPECT_TRUE(ext_bit());
    EXPECT_EQ(watch(), 1);
    EXPECT_EQ(take_notices(CFG_INFO_EXT_CLOCK), 0);
    sim_clock_set_lock(1, false);
    EXPECT_EQ(watch(), 0);
    EXPECT_FALSE(ext_bit());
    EXPECT_EQ(take_notices(CFG_INFO_EXT_CLOCK), 1);
    EXPECT_EQ(watch(), 0);
    EXPECT_EQ(take_notices(CFG_INFO_EXT_CLOCK), 0);

    // INT without a lock: the notice at every watch, no switch.
    sim_clock_set_lock(0, false);
    sim_fpga().clear_logs();
    watch();
    watch();
    EXPECT_EQ(take_notices(CFG_INFO_EXT_CLOCK), 2);
    EXPECT_TRUE(sim_fpga().write_log().empty());
    sim_clock_set_lock(0, true);
    EXPECT_EQ(cfg_if_set_clock_source(2), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_clock_source_unstable(), RESULT_OK);
    EXPECT_EQ(take_notices(CFG_INFO_EXT_CLOCK), 1);
}

}  // namespace
