// The burst through the running Config task on one series (kSeries and the
// suite name BURST_SUITE, set by the including test file): period and delay
// limits by series, source and carrier; each availability rule's refusal
// with nothing changed; the driver journal of one apply; the count, delay
// and start-address registers with the delay register's saturation; the
// tracking replay, the trigger-output rule on the slave and one trigger for
// both; an interlock switch-off the burst refuses posts no notice; the
// settings keys in their text forms.
#pragma once

#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/mode/burst/cfg_burst_main.h"
#include "cfg/mode/interlock/cfg_mode_interlock.h"
#include "cfg/root/cfg_lib_xml.h"
#include "cfg/root/cfg_main.h"
#include "cfg/mode/burst/cfg_burst_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "cfg/task/cfg_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_fpga.h"
#include "tests/drv/drv_fixture.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"

namespace {

// Drives the burst settings through the cfg_if calls and checks what follows in the getters, in
// the simulated FPGA's state and registers, and in the journal of driver calls. The Config task is
// started once per suite, and SetUp brings both channels back to one known start; the table-driven
// tests call it again for each row. Work on a burst object itself goes through in_config, which
// runs it inside the task. Notices arrive through record_notice in a list under a lock, so a test
// has to empty that list and the simulator's logs just before the step it judges.
const bool kTovan = kSeries == DRV_SERIES_TOVAN;
// One point of a 1 kHz carrier lasts 1 / (kPoints * 1000) s: about 61 ns with 16384 points and
// 15.3 ns with 65536. The delay tests build their minimum from it.
const double kPoints = kTovan ? 16384.0 : 65536.0;  // 2^resolution_bits
// Fixed part of the minimum delay in seconds, added to the time of one carrier point. As the delay
// test uses them, 0 is a sine and 1 a square with the internal source, 2 is a ramp and 3 a square
// with the external one.
const double kOffset[4] = {kTovan ? 5.43e-7 : 2.5e-7, kTovan ? 5.76e-7 : 2.9e-7, kTovan ? 6.17e-7 : 3.1e-7,
                           kTovan ? 6.76e-7 : 3.47e-7};
// The longest delay beyond the minimum, in seconds: 2^31 - 1 ticks of a 150 MHz clock, about
// 14.3166 s.
const double kRegisterSpan = 2147483647.0 / 1.5e8;

// Guards g_notices, which the registered callback fills and the tests empty.
std::mutex g_lock;
std::vector<int> g_notices;

void record_notice(cfg_info_record_t r)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_notices.push_back(r.kind);
}

// Swapping under the lock returns and clears in one step, so a notice is handed out once, and one
// that arrives later waits for the next call.
std::vector<int> take_notices()
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<int> out;
    out.swap(g_notices);
    return out;
}

// Runs the function in the Config task.
CFG_MSG_ID_DEFINE(test_burst_run_msg)
class test_burst_run_msg_t : public cfg_msg_t {
public:
    // The request carries a pointer to the caller's std::function, not a copy. Its return value
    // becomes the result of the message, which is how in_config can hand back a burst's state.
    int deal_set_message(cfg_request_t* r) override { return (*r->value.get_ptr<std::function<int()>>())(); }
} g_run;

// Given to the task's start options as registrar; in_config depends on this handler being
// registered.
void register_test_messages(message_receive_t& receiver)
{
    cfg_register_message(receiver, g_run, test_burst_run_msg_store_id);
}

// Sends the address of its own parameter, so the call must not return before the task has run the
// job. That wait also lets jobs capture the test's locals by reference.
int in_config(std::function<int()> job) { return cfg_if_set_ptr(test_burst_run_msg_wait_id, &job, CFG_CH1); }

// Brings a double out of the task through the captured v, because the message result is an int.
// The 1 returned by the job is only a result code and is ignored.
double in_config_value(std::function<double()> f)
{
    double v = 0;
    in_config([&] {
        v = f();
        return 1;
    });
    return v;
}

// Wraps a number in base units: seconds for periods and delays, degrees for the start phase.
unit_value_t s(double v) { return unit_value_t{v, UNIT_CODE_BASE}; }
double period(int ch) { return cfg_if_get_burst_period(ch).value; }
double delay(int ch) { return cfg_if_get_burst_delay(ch).value; }

// The burst operations of the driver journal since the logs were cleared.
std::vector<std::string> burst_ops(int ch)
{
    std::vector<std::string> out;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        // Entries with channel -1 belong to no single channel, so they are counted for whichever
        // channel is asked for.
        if (op.name.find("burst") != std::string::npos && (op.ch == ch || op.ch == -1)) {
            out.push_back(op.name);
        }
    }
    return out;
}

class BURST_SUITE : public ::testing::Test {
protected:
    // Runs once per suite. The product id is picked from kSeries, and the first assertion confirms
    // that the driver really came up as that series, since the expected numbers in this header
    // depend on it.
    static void SetUpTestSuite()
    {
        vek_test::cfg_env_options options;
        options.registrar = register_test_messages;
        options.product_id = drv_test::product_id(kSeries);
        g_app = vek_test::start_config_task(options);
        ASSERT_EQ(drv_get_series(), kSeries);
        ASSERT_EQ(cfg_if_register_info_msg(record_notice), RESULT_OK);
    }

    // No tracking; both channels a 1 kHz sine with the output on, their
    // bursts at the defaults; channel 1 bursting.
    void SetUp() override
    {
        // Tracking goes off first, because while it is on a set on channel 0 is replayed on
        // channel 1 and the two could not be prepared separately.
        ASSERT_EQ(cfg_if_set_coupling_track(0), RESULT_OK);
        for (int ch = 0; ch < 2; ++ch) {
            ASSERT_EQ(cfg_if_set_wave_switch(ch, CFG_WAVE_SWITCH_NONE), RESULT_OK);
            ASSERT_EQ(cfg_if_set_current_bswv(ch, CFG_WAVE_SINE), RESULT_OK);
            cfg_if_set_bswv_frq(ch, 1000, UNIT_CODE_BASE);
            ASSERT_EQ(cfg_if_set_ch_switch(ch, 1), RESULT_OK);
            in_config([ch] {
                cfg_main_get_burst(ch)->init(ch);
                cfg_main_get_burst(ch)->set_cycles_mode(0);
                return 1;
            });
        }
        ASSERT_EQ(cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_BURST), RESULT_OK);
        // The preparation itself may post notices and write to the driver; emptying both here
        // leaves only what the test causes.
        take_notices();
        sim_fpga().clear_logs();
    }
    // Also runs when an assertion has ended a test early, so tracking does not stay on afterwards.
    void TearDown() override { cfg_if_set_coupling_track(0); }

    static std::string g_app;
};
std::string BURST_SUITE::g_app;

TEST_F(BURST_SUITE, PeriodLimitsFollowTheCarrierAndTheCycleCount)
{
    // One row: before changes the prepared state, set is the period asked for, and stored is the
    // period that must then be in force, clamped or not.
    struct period_case {
        const char* what;
        std::function<void()> before;
        double set;
        int rc;
        double stored;
    };
    // The minimum is the carrier periods needed plus 0.99 us. At 1 kHz one cycle gives 1 ms + 0.99
    // us = 0.00100099, three give 0.00300099, and a gated burst counts two, 0.00200099. At 10 MHz
    // one cycle gives 0.1 us + 0.99 us = 1.09e-6. The maximum is 1000 s.
    const period_case cases[] = {
        {"1 kHz, one cycle: below the minimum", [] {}, 0.0005, RESULT_BELOW_MIN, 0.00100099},
        {"above the maximum", [] {}, 2000, RESULT_ABOVE_MAX, 1000},
        {"in range", [] {}, 0.5, RESULT_OK, 0.5},
        {"three cycles raise the minimum", [] { cfg_if_set_burst_cycles(0, 3); }, 0.001, RESULT_BELOW_MIN, 0.00300099},
        {"gated: two carrier periods", [] { cfg_if_set_burst_ncycle_gated(0, 1); }, 0, RESULT_BELOW_MIN, 0.00200099},
        {"10 MHz carrier", [] { cfg_if_set_bswv_frq(0, 10e6, UNIT_CODE_BASE); }, 0, RESULT_BELOW_MIN, 1.09e-6},
    };
    for (const period_case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each row starts from the defaults again; otherwise the three cycles or the gating of one
        // row would shift the minimum of the next.
        SetUp();
        c.before();
        EXPECT_EQ(cfg_if_set_burst_period(0, s(c.set)), c.rc);
        EXPECT_NEAR(period(0), c.stored, 1e-12);
        // The rate reaches the FPGA and the wave-state record.
        // (to the rate word's resolution, 150 MHz / 2^45)
        EXPECT_NEAR(sim_fpga().burst_state(0).rate, 1.0 / c.stored, 5e-6);
        // The record is held to a relative 1e-9, far tighter than the rate word for long periods:
        // at 1000 s the rate is 0.001 Hz and may be off by only 1e-12.
        EXPECT_NEAR(drv_get_ch_wave_state()[0].burst_rate, 1.0 / c.stored, 1e-9 / c.stored);
    }
}

TEST_F(BURST_SUITE, DelayLimitsBySourceAndCarrier)
{
    // Asked afresh at each call, so the limits below follow the source and carrier in force at
    // that moment.
    auto min_delay = [] { return in_config_value([] { return cfg_main_get_burst(0)->get_min_delay(); }); };
    auto max_delay = [] { return in_config_value([] { return cfg_main_get_burst(0)->get_max_delay(); }); };
    const double term = 1.0 / (kPoints * 1000);
    // At 1 kHz this is about 604 ns on tovan (61 + 543) and 265 ns on mirel (15.3 + 250).
    EXPECT_NEAR(min_delay(), term + kOffset[0], 1e-15);
    // Here the period is the limit: 0.01 s is the default, and the delay may reach it plus the
    // offset less 14 ns.
    EXPECT_NEAR(max_delay(), 0.01 + kOffset[0] - 1.4e-8, 1e-15);
    // A period of 100 s: no more than the delay register holds beyond the minimum.
    ASSERT_EQ(cfg_if_set_burst_period(0, s(100)), RESULT_OK);
    // A 100 s period would leave room for far more, so the register's span of about 14.3 s now
    // decides, and the 20 s asked for next is clamped to it.
    EXPECT_NEAR(max_delay(), term + kOffset[0] + kRegisterSpan, 1e-9);
    EXPECT_EQ(cfg_if_set_burst_delay(0, s(20)), RESULT_ABOVE_MAX);
    EXPECT_NEAR(delay(0), term + kOffset[0] + kRegisterSpan, 1e-9);
    // The register holds the ticks beyond the minimum, without overflow.
    EXPECT_EQ(sim_fpga().burst_state(0).delay_ticks, 2147483647);

    ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_SQUARE), RESULT_OK);
    EXPECT_NEAR(min_delay(), term + kOffset[1], 1e-15);
    ASSERT_EQ(cfg_if_set_burst_source(0, 1), RESULT_OK);
    EXPECT_NEAR(min_delay(), term + kOffset[3], 1e-15);
    ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_RAMP), RESULT_OK);
    EXPECT_NEAR(min_delay(), term + kOffset[2], 1e-15);
    EXPECT_NEAR(max_delay(), term + kOffset[2] + kRegisterSpan, 1e-9);
    // Below the minimum: the minimum, and no tick beyond it.
    EXPECT_EQ(cfg_if_set_burst_delay(0, s(0)), RESULT_BELOW_MIN);
    EXPECT_NEAR(delay(0), term + kOffset[2], 1e-15);
    EXPECT_EQ(sim_fpga().burst_state(0).delay_ticks, 0);
    ASSERT_EQ(cfg_if_set_burst_delay(0, s(0.001)), RESULT_OK);
    // The register counts from the minimum, so 1 ms is stored as 1 ms less that minimum, rounded
    // to a tick of 1 / 150 MHz, about 6.7 ns.
    EXPECT_NEAR(sim_fpga().burst_state(0).delay, 0.001 - term - kOffset[2], 1.0 / 1.5e8);
}

TEST_F(BURST_SUITE, EachRuleRefusesWithNothingChanged)
{
    // One row: before brings about the state in which set must be turned down with the code rc.
    struct refusal {
        const char* what;
        std::function<void()> before;
        std::function<int()> set;
        int rc;
    };
    // A setting unavailable in the present state answers RESULT_REFUSED, a value outside its list
    // RESULT_INVALID_PARAM, and the period under the external source 0. The polarity and edge rows
    // with bad values first make the setting available (gated, external source), so that the value
    // check is what answers.
    const refusal cases[] = {
        {"period with the external source", [] { cfg_if_set_burst_source(0, 1); },
         [] { return cfg_if_set_burst_period(0, s(0.5)); }, 0},
        {"start phase on noise", [] { cfg_if_set_current_bswv(0, CFG_WAVE_NOISE); },
         [] { return cfg_if_set_burst_start_phase(0, s(90)); }, RESULT_REFUSED},
        {"manual source while gated", [] { cfg_if_set_burst_ncycle_gated(0, 1); },
         [] { return cfg_if_set_burst_source(0, 2); }, RESULT_REFUSED},
        {"internal source with infinite cycles", [] {
             cfg_if_set_burst_cycles_mode(0, 1);
             cfg_if_set_burst_source(0, 1);
         },
         [] { return cfg_if_set_burst_source(0, 0); }, RESULT_REFUSED},
        {"edge with the internal source", [] {}, [] { return cfg_if_set_burst_ext_trigger_edge(0, 1); },
         RESULT_REFUSED},
        {"polarity while N-cycle", [] {}, [] { return cfg_if_set_burst_polarity(0, 1); }, RESULT_REFUSED},
        {"trigger output while gated", [] { cfg_if_set_burst_ncycle_gated(0, 1); },
         [] { return cfg_if_set_burst_trig_out(0, 0); }, RESULT_REFUSED},
        {"cycles while infinite", [] { cfg_if_set_burst_cycles_mode(0, 1); },
         [] { return cfg_if_set_burst_cycles(0, 7); }, RESULT_REFUSED},
        {"delay while gated", [] { cfg_if_set_burst_ncycle_gated(0, 1); },
         [] { return cfg_if_set_burst_delay(0, s(1e-3)); }, RESULT_REFUSED},
        {"source while off", [] { cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_NONE); },
         [] { return cfg_if_set_burst_source(0, 1); }, RESULT_REFUSED},
        {"a source outside its list", [] {}, [] { return cfg_if_set_burst_source(0, 3); }, RESULT_INVALID_PARAM},
        {"a gating outside its list", [] {}, [] { return cfg_if_set_burst_ncycle_gated(0, 2); },
         RESULT_INVALID_PARAM},
        {"a trigger output outside its list", [] {}, [] { return cfg_if_set_burst_trig_out(0, -1); },
         RESULT_INVALID_PARAM},
        {"a cycles mode outside its list", [] {}, [] { return cfg_if_set_burst_cycles_mode(0, 2); },
         RESULT_INVALID_PARAM},
        {"a polarity outside its list", [] { cfg_if_set_burst_ncycle_gated(0, 1); },
         [] { return cfg_if_set_burst_polarity(0, 5); }, RESULT_INVALID_PARAM},
        {"an edge outside its list", [] { cfg_if_set_burst_source(0, 1); },
         [] { return cfg_if_set_burst_ext_trigger_edge(0, 2); }, RESULT_INVALID_PARAM},
        {"a channel other than 0 or 1", [] {}, [] { return cfg_if_set_burst_cycles(2, 5); }, RESULT_INVALID_PARAM},
    };
    // Holds the settings as doubles so that one exact comparison covers them all; the integer ones
    // convert without loss.
    auto snapshot = [] {
        return std::vector<double>{period(0),
                                   delay(0),
                                   cfg_if_get_burst_start_phase(0).value,
                                   double(cfg_if_get_burst_ncycle_gated(0)),
                                   double(cfg_if_get_burst_source(0)),
                                   double(cfg_if_get_burst_trig_out(0)),
                                   double(cfg_if_get_burst_cycles_mode(0)),
                                   double(cfg_if_get_burst_cycles(0)),
                                   double(cfg_if_get_burst_polarity(0)),
                                   double(cfg_if_get_burst_ext_trigger_edge(0))};
    };
    for (const refusal& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.before();
        const std::vector<double> before = snapshot();
        // Cleared after before(), whose own sets reach the driver, so the journal shows the
        // refused call alone.
        sim_fpga().clear_logs();
        EXPECT_EQ(c.set(), c.rc);
        EXPECT_EQ(snapshot(), before);
        // The message is built only when the expectation fails, and the list then has a first
        // entry, so front() is not called on an empty one.
        EXPECT_TRUE(burst_ops(0).empty()) << burst_ops(0).front();
    }
}

TEST_F(BURST_SUITE, TheSetsMoveDependentSettingsAndClampCounts)
{
    // Gated while manual: the source goes to internal.
    ASSERT_EQ(cfg_if_set_burst_source(0, 2), RESULT_OK);
    // The manual source is refused while gated, so entering gated mode has to replace it or the
    // two would stand in a forbidden pair.
    ASSERT_EQ(cfg_if_set_burst_ncycle_gated(0, 1), RESULT_OK);
    EXPECT_EQ(cfg_if_get_burst_source(0), 0);
    EXPECT_EQ(sim_fpga().burst_state(0).run_mode, DRV_BURST_RUN_GATED);
    EXPECT_EQ(sim_fpga().burst_state(0).trigger_source, "INT");
    // N-cycle while infinite with the internal source: the source goes to external.
    ASSERT_EQ(cfg_if_set_burst_cycles_mode(0, 1), RESULT_OK);
    // Infinite cycles may stand beside the internal source while gated, but an N-cycle burst
    // refuses that pair, so leaving gated mode moves the source.
    ASSERT_EQ(cfg_if_set_burst_ncycle_gated(0, 0), RESULT_OK);
    EXPECT_EQ(cfg_if_get_burst_source(0), 1);
    EXPECT_EQ(sim_fpga().burst_state(0).run_mode, DRV_BURST_RUN_INFINITE);
    EXPECT_EQ(sim_fpga().burst_state(0).trigger_source, "EXT");
    // Counted again, with the count's clamps in the register.
    ASSERT_EQ(cfg_if_set_burst_cycles_mode(0, 0), RESULT_OK);
    EXPECT_EQ(cfg_if_set_burst_cycles(0, 0), RESULT_BELOW_MIN);
    EXPECT_EQ(cfg_if_get_burst_cycles(0), 1);
    EXPECT_EQ(cfg_if_set_burst_cycles(0, 1000001), RESULT_ABOVE_MAX);
    EXPECT_EQ(cfg_if_get_burst_cycles(0), 1000000);
    EXPECT_EQ(sim_fpga().burst_state(0).cycles, 1000000u);
    // The count is split over two 16-bit registers: 1000000 is 0xF4240, so the low word holds
    // 0x4240 (16960) and the high word 0xF (15).
    EXPECT_EQ(sim_fpga().reg(DRV_REG_BURST_CYCLES[0][0]), 1000000 & 0xFFFF);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_BURST_CYCLES[0][1]), 1000000 >> 16);
    // A noise carrier forces a gated burst; DC ends it.
    ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_NOISE), RESULT_OK);
    EXPECT_EQ(cfg_if_get_burst_ncycle_gated(0), 1);
    ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_DC), RESULT_OK);
    EXPECT_EQ(in_config([] { return cfg_main_get_burst(0)->get_state(); }), 0);
    EXPECT_EQ(sim_fpga().burst_state(0).run_mode, DRV_BURST_RUN_CONTINUOUS);
}

TEST_F(BURST_SUITE, OneApplyProgramsTheHardwareInItsOrder)
{
    ASSERT_EQ(cfg_if_set_burst_trig_out(0, 1), RESULT_OK);
    // The trigger output is set before the logs are cleared, so the journal below comes from the
    // delay change alone.
    sim_fpga().clear_logs();
    const int effects = sim_fpga().take_effect_count();
    ASSERT_EQ(cfg_if_set_burst_delay(0, s(1e-3)), RESULT_OK);
    // Changing just the delay rewrites every burst setting in this fixed order; a step added,
    // dropped or moved in the apply fails here.
    const std::vector<std::string> apply = {"set_burst_state",        "set_burst_trigger_source",
                                            "set_burst_period",       "set_burst_start_phase",
                                            "set_burst_ncycles_gated", "set_burst_trig_out",
                                            "set_burst_delay",        "set_burst_cycles"};
    EXPECT_EQ(burst_ops(0), apply);
    // The whole sequence is committed by a single take effect, not one per setting.
    EXPECT_EQ(sim_fpga().take_effect_count(), effects + 1);
    const sim_burst_state_t b = sim_fpga().burst_state(0);
    EXPECT_EQ(b.run_mode, DRV_BURST_RUN_NCYCLE);
    EXPECT_EQ(b.trigger_source, "INT");
    EXPECT_TRUE(b.trig_out);
    EXPECT_FALSE(b.edge_bit);  // a falling trigger output clears bit 9
    EXPECT_EQ(b.cycles, 1u);
    EXPECT_EQ(sim_fpga().burst_state(0).manual_triggers, 0);

    // The start phase: the carrier's phase as the start address of both channels.
    ASSERT_GE(cfg_if_set_burst_start_phase(0, s(90)), 0);
    EXPECT_EQ(sim_fpga().burst_state(0).start_address, 4096);
    // The address has 14 bits on both series: 90 / 360 * 16384 = 4096, even where the carrier has
    // 65536 points.
    EXPECT_NEAR(cfg_if_get_burst_start_phase(0).value, 90, 1e-9);
    // Wrapping 400 would give 40 degrees. The phase is clamped instead and lands on 0 to within
    // one address step, 360 / 16384 or about 0.022 degrees.
    EXPECT_EQ(cfg_if_set_burst_start_phase(0, s(400)), RESULT_ABOVE_MAX);
    EXPECT_NEAR(sim_fpga().burst_state(0).start_phase, 0, 360.0 / 16384);
}

TEST_F(BURST_SUITE, TrackingReplaysAndTheSlaveKeepsItsTriggerOutput)
{
    ASSERT_EQ(cfg_if_set_coupling_track(1), RESULT_OK);
    EXPECT_EQ(in_config([] { return cfg_main_get_burst(1)->get_state(); }), 1);
    ASSERT_EQ(cfg_if_set_burst_cycles(0, 5), RESULT_OK);
    EXPECT_EQ(cfg_if_get_burst_cycles(0), 5);
    EXPECT_EQ(cfg_if_get_burst_cycles(1), 5);
    EXPECT_EQ(sim_fpga().burst_state(1).cycles, 5u);
    // The slave's trigger output answers 0 and stays.
    sim_fpga().clear_logs();
    const int effects = sim_fpga().take_effect_count();
    EXPECT_EQ(cfg_if_set_burst_trig_out(1, 0), RESULT_FAIL);
    EXPECT_EQ(cfg_if_get_burst_trig_out(1), 2);
    // An unchanged commit count shows that the turned-down set did not reach the hardware.
    EXPECT_EQ(sim_fpga().take_effect_count(), effects);
    // The master's drives the slave's output first, then its own.
    ASSERT_EQ(cfg_if_set_burst_trig_out(0, 0), RESULT_OK);
    // Gathers the channels in journal order, so the comparison checks which output was written
    // first as well as that both were.
    std::vector<int> channels;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        if (op.name == "set_burst_trig_out") {
            channels.push_back(op.ch);
        }
    }
    EXPECT_EQ(channels, (std::vector<int>{1, 0}));
    // Only the slave's hardware output followed the master; its own stored setting still reads 2.
    EXPECT_EQ(cfg_if_get_burst_trig_out(1), 2);
    // One manual trigger fires both channels.
    ASSERT_EQ(cfg_if_set_burst_source(0, 2), RESULT_OK);
    // The triggers are judged by their increase, since the counters keep what earlier steps fired.
    const int before[2] = {sim_fpga().burst_state(0).manual_triggers, sim_fpga().burst_state(1).manual_triggers};
    EXPECT_EQ(cfg_if_set_burst_mannual_trigger(0), RESULT_OK);
    EXPECT_EQ(sim_fpga().burst_state(0).manual_triggers, before[0] + 1);
    EXPECT_EQ(sim_fpga().burst_state(1).manual_triggers, before[1] + 1);
    // Both bits in one register value mean that the channels fire from the same write.
    EXPECT_EQ(sim_fpga().reg(DRV_REG_MANUAL_TRIGGER), DRV_MANUAL_TRIGGER_CH1 | DRV_MANUAL_TRIGGER_CH2);
    // Untracked, a channel fires alone, with the series' code.
    ASSERT_EQ(cfg_if_set_coupling_track(0), RESULT_OK);
    EXPECT_EQ(cfg_if_set_burst_mannual_trigger(1), RESULT_OK);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_MANUAL_TRIGGER), kTovan ? DRV_MANUAL_TRIGGER_CH2 : DRV_MANUAL_TRIGGER_CH1);
}

TEST_F(BURST_SUITE, ARefusedSwitchOffOfTheExternalSourcePostsNoNotice)
{
    // Channel 1: an infinite burst from the external input, which refuses
    // the internal source.
    ASSERT_EQ(cfg_if_set_burst_cycles_mode(0, 1), RESULT_OK);
    ASSERT_EQ(cfg_if_set_burst_source(0, 1), RESULT_OK);
    take_notices();
    // Channel 2 claims the external input for its modulation.
    ASSERT_EQ(cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_MOD), RESULT_OK);
    // The claim tries to move channel 1's burst to the internal source, which an infinite burst
    // refuses. The source stays 1, and the notice belongs to an actual change only.
    ASSERT_EQ(cfg_if_set_mod_source(1, 1), RESULT_OK);
    EXPECT_EQ(cfg_if_get_burst_source(0), 1);
    EXPECT_TRUE(take_notices().empty());
    // A counted burst gives the input up, with the notice.
    ASSERT_EQ(cfg_if_set_burst_cycles_mode(0, 0), RESULT_OK);
    // Gives the external input back, so that setting source 1 again below is a new claim and meets
    // a burst that can now yield.
    ASSERT_EQ(cfg_if_set_mod_source(1, 0), RESULT_OK);
    take_notices();
    ASSERT_EQ(cfg_if_set_mod_source(1, 1), RESULT_OK);
    EXPECT_EQ(cfg_if_get_burst_source(0), 0);
    EXPECT_EQ(take_notices(), (std::vector<int>{CFG_INTERLOCK_BURST_SOURCE}));
}

TEST_F(BURST_SUITE, SettingsKeysInTheirTextForms)
{
    const std::string file = "usr/config/burst_keys_test.xml";
    // Removes what an earlier run may have left, so the text read back comes from this save.
    std::remove((g_app + file).c_str());
    // The burst's start phase is the carrier's phase, so this makes the saved start_phase 0.
    cfg_if_set_bswv_phase(1, 0, UNIT_CODE_BASE);
    in_config([&] {
        cfg_main_get_burst(1)->save(file);
        return 1;
    });
    const std::string text = vek_test::read_file(g_app + file);
    // The period is written with six decimals. The delay has an exponent form because at about 521
    // ns six decimals would round it to 0.000001.
    for (const char* element : {"<period>0.010000</period>", "<start_phase>0.000000</start_phase>",
                                "<ncycles_gated>0</ncycles_gated>", "<source>0</source>", "<trig_out>2</trig_out>",
                                "<delay>5.210351562e-07</delay>", "<cycles_mode>0</cycles_mode>",
                                "<cycles>1</cycles>", "<polarity>0</polarity>", "<edge>2</edge>"}) {
        EXPECT_NE(text.find(element), std::string::npos) << element << "\n" << text;
    }
    EXPECT_NE(text.find("<ch_1>"), std::string::npos);

    // A period of 1.5 us is kept to the microsecond; values outside their
    // domain keep the values in force.
    auto set = [&](const char* key, const char* value) {
        // Edits one key of the saved file in place, leaving the other keys as save wrote them.
        in_config([&] { return cfg_lib_xml_t(file, "").set_node_and_content(std::string("ch_1:burst:") + key, value); });
    };
    set("period:", "0.000002");
    set("source:", "7");
    set("cycles:", "0");
    set("delay:", "nan");
    set("edge:", "1");
    in_config([&] {
        cfg_main_get_burst(1)->load(file);
        return 1;
    });
    // Load takes 2 us although one cycle of the 1 kHz carrier lasts 1 ms, so the carrier's minimum
    // is not applied here.
    EXPECT_NEAR(period(1), 2e-6, 1e-15);
    EXPECT_EQ(cfg_if_get_burst_source(1), 0);
    EXPECT_EQ(cfg_if_get_burst_cycles(1), 1);
    EXPECT_NEAR(delay(1), 5.210351562e-07, 1e-16);
    // The default edge is 2, so reading 1 proves that a valid key still loads in a file that also
    // holds rejected ones.
    EXPECT_EQ(cfg_if_get_burst_ext_trigger_edge(1), 1);

    // A file without burst keys leaves the values in place.
    const std::string empty = "usr/config/burst_keys_none.xml";
    // Writes an unrelated carrier key, so the file exists and parses but has nothing for the
    // burst.
    in_config([&] { return cfg_lib_xml_t(empty, "").set_node_and_content("ch_1:bswv:frq:", "1000.000000"); });
    in_config([&] {
        cfg_main_get_burst(1)->load(empty);
        return 1;
    });
    // The values expected are those of the previous load, not the defaults (10 ms and edge 2), so
    // absent keys do not reset anything.
    EXPECT_NEAR(period(1), 2e-6, 1e-15);
    EXPECT_EQ(cfg_if_get_burst_ext_trigger_edge(1), 1);
}

}  // namespace
