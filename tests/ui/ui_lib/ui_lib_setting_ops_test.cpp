// The front panel's setting operations over the running Config task and the
// simulated FPGA: every toggle and cycle from each value the configuration
// holds, the burst Source and trigger keys, the cycle-mode and burst sets
// and what they send, the outputs, polarity, load, clock, number format,
// screen saver and counter read back, the wave and run-mode tests, the
// selector store, the device texts and the cleared screen.
#include "ui/ui_lib/ui_lib_setting_ops.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/clock/cfg_clock_source_msg.h"
#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "cfg/instrument/system/cfg_scrnsvr_msg.h"
#include "cfg/mode/burst/cfg_burst_msg.h"
#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "core/module.h"
#include "dev/dev_if.h"
#include "dev/dev_types.h"
#include "drv/panel/drv_lcd.h"
#include "platform/sim/sim_fpga.h"
#include "platform/sim/sim_fpga_inputs.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_cfg_requests.h"
#include "tests/ui/ui_over_config.h"
#include "tests/ui/ui_screen.h"

namespace {

// Run-mode codes as cfg_if_set_wave_switch takes them. A channel holds one of them at a time, and
// 0 selects modulation, so clearing a channel needs RUN_NONE, which is 3.
enum run_t { RUN_MOD = 0, RUN_SWEEP = 1, RUN_BURST = 2, RUN_NONE = 3 };

// Runs the operation inside the UI module and hands its return value back to the test thread. The
// result is written through a reference to a local, so this relies on run_in_module returning only
// after the operation has finished.
int in_ui(const std::function<int()>& op)
{
    int r = 0;
    vek_test::run_in_module(MOD_ID_UI, [&] { r = op(); });
    return r;
}

// The Config task and the UI module are started once for the suite, so settings live on from test
// to test. SetUp resets only the current channel, both run modes and channel 0's wave; a test that
// changes anything else puts it back itself or sets what it needs first.
class SettingOps : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_test::start_ui_over_config(); }
    void SetUp() override
    {
        cfg_if_set_current_ch(0);
        cfg_if_set_wave_switch(0, RUN_NONE);
        cfg_if_set_wave_switch(1, RUN_NONE);
        // Wave 0 is sine. Only channel 0 is reset, so a test that depends on channel 1's wave has
        // to set it.
        cfg_if_set_current_bswv(0, 0);
    }
};

// A setting on the configuration's current channel: a raw set and get, and
// the operation that steps it.
struct stepped_t {
    const char* name;
    void (*prepare)(int ch);  // the channel's modes under which it steps
    // The raw set and get go straight to the configuration, so the operation is judged by a path
    // that does not run through it.
    std::function<void(int)> set;
    std::function<int()> get;
    int (*op)();
    // The length is also the number of values tried: {1, 2, 0} walks the setting through 0, 1 and
    // 2, and the last entry is the wrap back to the start.
    std::vector<int> next;  // next[v] is the value after v
};

// Read each time a table lambda runs, not when the table is built, so one row serves both
// channels.
int curr() { return cfg_if_get_current_ch(); }

void run_none(int ch) { cfg_if_set_wave_switch(ch, RUN_NONE); }
void run_sweep(int ch) { cfg_if_set_wave_switch(ch, RUN_SWEEP); }
void run_burst(int ch) { cfg_if_set_wave_switch(ch, RUN_BURST); }
// The gate polarity applies to gated bursts only.
void run_gated_burst(int ch)
{
    // The run mode comes first, then gating: 1 is a gated burst, 0 an N-cycle one.
    run_burst(ch);
    cfg_if_set_burst_ncycle_gated(ch, 1);
}

TEST_F(SettingOps, EveryToggleAndCycleStepsEachValueTheConfigurationHolds)
{
    // Each row is tried on both channels and from each of its values. Rows for settings that have
    // no channel, such as the beeper, simply run the same steps twice.
    const std::vector<stepped_t> table = {
        {"burst gating", run_burst, [](int v) { cfg_if_set_burst_ncycle_gated(curr(), v); },
         [] { return cfg_if_get_burst_ncycle_gated(curr()); }, ui_lib_toggle_burst_ncycle_gated, {1, 0}},
        {"burst polarity", run_gated_burst, [](int v) { cfg_if_set_burst_polarity(curr(), v); },
         [] { return cfg_if_get_burst_polarity(curr()); }, ui_lib_toggle_burst_polarity, {1, 0}},
        {"sweep source", run_sweep, [](int v) { cfg_if_set_sweep_source(curr(), v); },
         [] { return cfg_if_get_sweep_source(curr()); }, ui_lib_cycle_sweep_source, {1, 2, 0}},
        {"sweep trigger output", run_sweep, [](int v) { cfg_if_set_sweep_trig_out(curr(), v); },
         [] { return cfg_if_get_sweep_trig_out(curr()); }, ui_lib_toggle_sweep_trig_out, {1, 0}},
        {"sweep edge", run_sweep, [](int v) { cfg_if_set_sweep_extern_trig_edge(curr(), v); },
         [] { return cfg_if_get_sweep_extern_trig_edge(curr()); }, ui_lib_flip_sweep_extern_trig_edge, {1, 0}},
        {"sweep mode", run_sweep, [](int v) { cfg_if_set_sweep_mode(curr(), v); },
         [] { return cfg_if_get_sweep_mode(curr()); }, ui_lib_toggle_sweep_mode, {1, 0}},
        {"sweep direction", run_sweep, [](int v) { cfg_if_set_sweep_direction(curr(), v); },
         [] { return cfg_if_get_sweep_direction(curr()); }, ui_lib_toggle_sweep_direction, {1, 0}},
        {"beeper", run_none, [](int v) { cfg_if_set_beeper(v); }, [] { return cfg_if_get_beeper(); },
         ui_lib_toggle_beeper, {1, 0}},
        {"decimal point", run_none, [](int v) { cfg_if_set_number_format_point(v); },
         [] { return cfg_if_get_number_format_point(); }, ui_lib_toggle_decimal_point, {1, 0}},
        {"separator", run_none, [](int v) { cfg_if_set_number_format_seperator(v); },
         [] { return cfg_if_get_number_format_seperator(); }, ui_lib_cycle_separator, {1, 2, 0}},
        {"current channel", run_none, [](int v) { cfg_if_set_current_ch(v); }, [] { return cfg_if_get_current_ch(); },
         ui_lib_toggle_cfg_curr_ch, {1, 0}},
        {"output", run_none, [](int v) { cfg_if_set_ch_switch(curr(), v); }, [] { return cfg_if_get_ch_switch(curr()); },
         ui_lib_toggle_curr_ch_switch, {1, 0}},
        {"polarity", run_none, [](int v) { cfg_if_set_polarity(curr(), v); }, [] { return cfg_if_get_polarity(curr()); },
         ui_lib_toggle_polarity, {1, 0}},
        {"counter coupling", run_none, [](int v) { cfg_if_set_frq_counter_mode(v); },
         [] { return cfg_if_get_frq_counter_mode(); }, ui_lib_toggle_counter_coupling, {1, 0}},
        {"counter rejection", run_none, [](int v) { cfg_if_set_frq_counter_hfr(v); },
         [] { return cfg_if_get_frq_counter_hfr(); }, ui_lib_toggle_counter_hfr, {1, 0}},
    };
    for (const stepped_t& row : table) {
        for (int ch : {0, 1}) {
            for (int v = 0; v < static_cast<int>(row.next.size()); ++v) {
                // Set again on each pass and before the raw set: the lambdas work on whatever
                // channel is current, and the "current channel" row moves it.
                cfg_if_set_current_ch(ch);
                row.prepare(ch);
                row.set(v);
                // Confirms that the raw set was accepted. If it had been refused under the
                // prepared mode, the step below would start from another value and its result
                // would mean nothing.
                ASSERT_EQ(row.get(), v) << row.name;
                EXPECT_EQ(in_ui(row.op), 1) << row.name << " from " << v;
                // For example the sweep source starts at 2 and must read 0 afterwards, since
                // next[2] is 0.
                EXPECT_EQ(row.get(), row.next[static_cast<size_t>(v)]) << row.name << " from " << v << " ch " << ch;
            }
        }
        // The channel loop ends on channel 1, or wherever the "current channel" row left it.
        cfg_if_set_current_ch(0);
    }
    cfg_if_set_ch_switch(0, 0);
    cfg_if_set_ch_switch(1, 0);
    // The polarity row ends by stepping 1 to 0, which is inverted, on both channels. Normal is put
    // back because the outputs test expects channel 1 not to be inverted before it touches it.
    cfg_if_set_polarity(0, 1);
    cfg_if_set_polarity(1, 1);
}

TEST_F(SettingOps, ThePowerOnToggleSwitchesDefaultAndLastAndLeavesUser)
{
    // The user setting is the case the toggle refuses: it returns 0 and the stored type must still
    // be the user one.
    struct {
        int from, to, result;
    } const table[] = {{DEV_POWER_ON_DEFAULT, DEV_POWER_ON_LAST, 1},
                       {DEV_POWER_ON_LAST, DEV_POWER_ON_DEFAULT, 1},
                       {DEV_POWER_ON_USER, DEV_POWER_ON_USER, 0}};
    for (const auto& c : table) {
        ASSERT_EQ(dev_if_set_power_on_type(c.from), 1);
        EXPECT_EQ(in_ui(ui_lib_check_power_on_is_default), c.from == DEV_POWER_ON_DEFAULT ? 1 : 0);
        EXPECT_EQ(in_ui(ui_lib_toggle_power_on_type), c.result) << c.from;
        cfg_if_get_beeper();  // the posted save has been dealt with
        // Starts at a value that is none of the expected types, so a get that wrote nothing would
        // be noticed.
        int stored = -1;
        EXPECT_EQ(dev_if_get_power_on_type(&stored), 1);
        EXPECT_EQ(stored, c.to) << c.from;
    }
    // The last row leaves the user type stored.
    dev_if_set_power_on_type(DEV_POWER_ON_DEFAULT);
}

TEST_F(SettingOps, TheBurstSourceKeyStepsByGatingAndCycleMode)
{
    // Every state the configuration holds steps: it refuses a gated burst
    // with the manual source and an infinite N-cycle burst with the
    // internal one.
    struct {
        // Sources are 0 internal, 1 external, 2 manual. Gated bursts swap 0 and 1, counted N-cycle
        // bursts go round 0, 1, 2, and infinite ones swap 1 and 2. Of the twelve combinations, the
        // two gated ones with the manual source and the infinite N-cycle one with the internal
        // source are left out, which gives the nine rows.
        int gating, cycles, source, next;
    } const table[] = {
        {1, 0, 0, 1}, {1, 0, 1, 0}, {1, 1, 0, 1}, {1, 1, 1, 0},
        {0, 0, 0, 1}, {0, 0, 1, 2}, {0, 0, 2, 0}, {0, 1, 1, 2}, {0, 1, 2, 1},
    };
    cfg_if_set_wave_switch(0, RUN_BURST);
    for (const auto& c : table) {
        // Gating and cycle mode are cleared before the source is set, because the state left by
        // the previous row could refuse it: after a gated row, for instance, the manual source
        // would not be taken.
        cfg_if_set_burst_ncycle_gated(0, 0);
        cfg_if_set_burst_cycles_mode(0, 0);
        cfg_if_set_burst_source(0, c.source);
        cfg_if_set_burst_cycles_mode(0, c.cycles);
        cfg_if_set_burst_ncycle_gated(0, c.gating);
        // The configuration may refuse a combination, so the starting state is read back in full
        // before the key is tried.
        ASSERT_EQ(cfg_if_get_burst_ncycle_gated(0), c.gating);
        ASSERT_EQ(cfg_if_get_burst_cycles_mode(0), c.cycles);
        ASSERT_EQ(cfg_if_get_burst_source(0), c.source);
        EXPECT_EQ(in_ui(ui_lib_step_burst_source), 1);
        EXPECT_EQ(cfg_if_get_burst_source(0), c.next)
            << "gating " << c.gating << " cycles " << c.cycles << " source " << c.source;
    }
}

TEST_F(SettingOps, TheTriggerKeyTogglesTheEdgeWithExternalSourceElseCyclesTheOutput)
{
    cfg_if_set_wave_switch(0, RUN_BURST);
    cfg_if_set_burst_ncycle_gated(0, 0);
    cfg_if_set_burst_cycles_mode(0, 0);
    // The two sources other than external. With either of them the key steps the trigger output.
    for (int source : {0, 2}) {
        for (int out : {0, 1, 2}) {
            cfg_if_set_burst_source(0, source);
            cfg_if_set_burst_trig_out(0, out);
            EXPECT_EQ(in_ui(ui_lib_step_burst_trigger), 1);
            // The output goes round three values: from 0 to 1, from 1 to 2, and from 2 back to 0.
            EXPECT_EQ(cfg_if_get_burst_trig_out(0), (out + 1) % 3) << source << " " << out;
            // The tests are listed by the output's value: 0 rising, 1 falling, 2 off. Starting
            // from 1 the key moves to 2, so only the "off" test may answer 1.
            const int shown[] = {in_ui(ui_lib_check_burst_trig_out_is_rising),
                                 in_ui(ui_lib_check_burst_trig_out_is_falling),
                                 in_ui(ui_lib_check_burst_trig_out_is_off)};
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(shown[k], k == (out + 1) % 3 ? 1 : 0);
            }
        }
    }
    // The manual source's trigger fires the channel once.
    cfg_if_set_burst_source(0, 2);
    // The count adds up over the simulated FPGA's life, so the test compares with the value before
    // the key and not with 1.
    const int fired = sim_fpga().burst_state(0).manual_triggers;
    EXPECT_EQ(in_ui(ui_lib_burst_manual_trigger), 1);
    EXPECT_EQ(sim_fpga().burst_state(0).manual_triggers, fired + 1);

    cfg_if_set_burst_source(0, 1);
    // The output is parked at off before the external-source steps, so that a key that stepped it
    // as well as the edge would show in the last check of the loop.
    cfg_if_set_burst_trig_out(0, 2);
    for (int edge : {0, 1}) {
        cfg_if_set_burst_ext_trigger_edge(0, edge);
        EXPECT_EQ(in_ui(ui_lib_step_burst_trigger), 1);
        EXPECT_EQ(cfg_if_get_burst_ext_trigger_edge(0), 1 - edge);
        EXPECT_EQ(cfg_if_get_burst_trig_out(0), 2);
    }
}

TEST_F(SettingOps, TheCycleModeSetIsRefusedWhileGatedAndMovesAnInternalSourceToExternal)
{
    cfg_if_set_wave_switch(0, RUN_BURST);
    // The internal source is chosen while the burst is ungated with counted cycles, and gating is
    // switched on last. This gives the state in which the cycle mode must not change.
    cfg_if_set_burst_ncycle_gated(0, 0);
    cfg_if_set_burst_cycles_mode(0, 0);
    cfg_if_set_burst_source(0, 0);
    cfg_if_set_burst_ncycle_gated(0, 1);
    // Clears what the setup above sent, so that the zero below speaks for the refused call alone.
    sim_fpga().clear_logs();
    // The refusal is -1, distinct from the zero or more that an accepted set returns.
    EXPECT_EQ(in_ui([] { return ui_lib_set_burst_cycles_mode(1); }), -1);
    EXPECT_EQ(ui_test::set_requests(), 0);
    EXPECT_EQ(cfg_if_get_burst_cycles_mode(0), 0);
    EXPECT_EQ(cfg_if_get_burst_source(0), 0);

    // Infinite cycles cannot start from the internal source.
    cfg_if_set_burst_ncycle_gated(0, 0);
    EXPECT_GE(in_ui([] { return ui_lib_set_burst_cycles_mode(1); }), 0);
    EXPECT_EQ(cfg_if_get_burst_cycles_mode(0), 1);
    // The source was 0 and nothing here set it again, so the change to 1 was made by the
    // cycle-mode operation.
    EXPECT_EQ(cfg_if_get_burst_source(0), 1);
    EXPECT_EQ(in_ui(ui_lib_check_burst_cycles_is_infinite), 1);
    // Manual stays manual; counted cycles keep the source.
    cfg_if_set_burst_source(0, 2);
    // Goes from infinite to counted and back to infinite, to show that the move to external
    // happens for the internal source only.
    EXPECT_GE(in_ui([] { return ui_lib_set_burst_cycles_mode(0); }), 0);
    EXPECT_GE(in_ui([] { return ui_lib_set_burst_cycles_mode(1); }), 0);
    EXPECT_EQ(cfg_if_get_burst_source(0), 2);
    EXPECT_GE(in_ui([] { return ui_lib_set_burst_cycles_mode(0); }), 0);
    EXPECT_EQ(in_ui(ui_lib_check_burst_cycles_is_counted), 1);
    EXPECT_EQ(cfg_if_get_burst_source(0), 2);
}

TEST_F(SettingOps, RunModeSetsAndTestsFollowTheConfigurationAndBurstOnSendsNothingTwice)
{
    struct {
        int (*set)();
        // The "none" entry comes last on purpose: it leaves channel 0 without a run mode, which
        // the check on the other channel needs when the outer loop reaches channel 1.
        int mode;
    } const sets[] = {{ui_lib_set_ch_mod_on, RUN_MOD},
                      {ui_lib_set_ch_sweep_on, RUN_SWEEP},
                      {ui_lib_set_ch_burst_on, RUN_BURST},
                      {ui_lib_set_ch_run_mode_none, RUN_NONE}};
    for (int ch : {0, 1}) {
        cfg_if_set_current_ch(ch);
        // The modes are set one straight after another without clearing in between, so each set
        // must replace the one before.
        for (const auto& s : sets) {
            EXPECT_GE(in_ui(s.set), 0);
            EXPECT_EQ(cfg_if_get_wave_switch(ch), s.mode);
            // The set must act on the current channel only; the other one stays at RUN_NONE.
            EXPECT_EQ(cfg_if_get_wave_switch(1 - ch), RUN_NONE);
            EXPECT_EQ(in_ui(ui_lib_check_ch_mod_on), s.mode == RUN_MOD ? 1 : 0);
            EXPECT_EQ(in_ui(ui_lib_check_ch_sweep_on), s.mode == RUN_SWEEP ? 1 : 0);
            EXPECT_EQ(in_ui(ui_lib_check_ch_burst_on), s.mode == RUN_BURST ? 1 : 0);
        }
    }
    cfg_if_set_current_ch(0);
    // The first call switches burst on. The second, after the log is cleared, must return 0 and
    // send no set request, because the channel is in burst already.
    EXPECT_GE(in_ui(ui_lib_set_ch_burst_on), 0);
    ASSERT_EQ(cfg_if_get_wave_switch(0), RUN_BURST);
    sim_fpga().clear_logs();
    EXPECT_EQ(in_ui(ui_lib_set_ch_burst_on), 0);
    EXPECT_EQ(ui_test::set_requests(), 0);
    EXPECT_EQ(cfg_if_get_wave_switch(0), RUN_BURST);
}

TEST_F(SettingOps, WaveTestsAnswerForTheConfigurationsCurrentChannel)
{
    // SetUp leaves channel 1's wave alone, and the check at the end of the loop needs it to be
    // sine.
    cfg_if_set_current_bswv(1, 0);
    // The wave codes run from 0 sine to 6 arbitrary, in the order of the table of tests below, so
    // a code is also an index into it.
    for (int wave = 0; wave <= 6; ++wave) {
        cfg_if_set_current_ch(0);
        EXPECT_GE(in_ui([wave] { return ui_lib_set_cfg_curr_wave_type(wave); }), 0);
        ASSERT_EQ(cfg_if_get_current_bswv(0), wave);
        int type = -1;
        EXPECT_EQ(in_ui([&] { return ui_lib_get_cfg_curr_wave_type(&type); }), 1);
        EXPECT_EQ(type, wave);
        int (*const is[])() = {ui_lib_check_cfg_curr_wave_is_sine,  ui_lib_check_cfg_curr_wave_is_square,
                               ui_lib_check_cfg_curr_wave_is_ramp,  ui_lib_check_cfg_curr_wave_is_pulse,
                               ui_lib_check_cfg_curr_wave_is_noise, ui_lib_check_cfg_curr_wave_is_dc,
                               ui_lib_check_cfg_curr_wave_is_arb};
        for (int k = 0; k <= 6; ++k) {
            EXPECT_EQ(in_ui(is[k]), k == wave ? 1 : 0) << wave << " " << k;
            EXPECT_EQ(in_ui([k] { return ui_lib_check_cfg_curr_wave_is(k); }), k == wave ? 1 : 0);
        }
        EXPECT_EQ(in_ui(ui_lib_check_cfg_curr_wave_not_noise), wave == 4 ? 0 : 1);
        // Code 3 is pulse and 4 is noise: this test answers 0 for both, the one above for noise
        // only.
        EXPECT_EQ(in_ui(ui_lib_check_cfg_curr_wave_not_pulse_noise), wave == 3 || wave == 4 ? 0 : 1);
        EXPECT_EQ(in_ui(ui_lib_check_cfg_curr_wave_any), 1);
        // The other channel's wave (sine) answers once it is current.
        cfg_if_set_current_ch(1);
        EXPECT_EQ(in_ui(ui_lib_check_cfg_curr_wave_is_sine), 1);
    }
    // The loop ends with channel 1 current and channel 0 on the arbitrary wave.
    cfg_if_set_current_ch(0);
    cfg_if_set_current_bswv(0, 0);
}

TEST_F(SettingOps, OutputsPolarityAndPhaseReachTheSimulatedOutputs)
{
    // The rows build on each other: each expects the outputs as all earlier rows left them,
    // starting with both off. The third row, for example, switches channel 1 off and still expects
    // channel 2 on from the second. Adding or moving a row changes what the later ones must
    // expect.
    struct {
        int (*op)();
        bool ch1, ch2;
    } const outputs[] = {{ui_lib_set_ch1_switch_on, true, false},  {ui_lib_set_ch2_switch_on, true, true},
                         {ui_lib_set_ch1_switch_off, false, true}, {ui_lib_set_ch1_switch_on, true, true},
                         {ui_lib_set_all_ch_switch_off, false, false}, {ui_lib_set_ch2_switch_on, false, true},
                         {ui_lib_set_ch2_switch_off, false, false}};
    for (const auto& o : outputs) {
        EXPECT_GE(in_ui(o.op), 0);
        EXPECT_EQ(cfg_if_get_ch_switch(0), o.ch1 ? 1 : 0);
        EXPECT_EQ(cfg_if_get_ch_switch(1), o.ch2 ? 1 : 0);
        // The simulated output is checked beside the stored switch, so a setting that was saved
        // but did not reach the hardware side fails here.
        EXPECT_EQ(sim_fpga().channel_state(0).output_on, o.ch1);
        EXPECT_EQ(sim_fpga().channel_state(1).output_on, o.ch2);
    }
    // A given channel's output, whichever is current.
    cfg_if_set_current_ch(1);
    EXPECT_EQ(in_ui([] { return ui_lib_toggle_cfg_ch_switch(0); }), 1);
    EXPECT_TRUE(sim_fpga().channel_state(0).output_on);
    EXPECT_FALSE(sim_fpga().channel_state(1).output_on);
    EXPECT_EQ(in_ui([] { return ui_lib_toggle_cfg_ch_switch(0); }), 1);
    EXPECT_FALSE(sim_fpga().channel_state(0).output_on);
    cfg_if_set_current_ch(0);

    // The configuration's codes: 1 normal, 0 inverted.
    EXPECT_EQ(in_ui(ui_lib_set_ch1_polarity_inverted), 1);
    EXPECT_EQ(cfg_if_get_polarity(0), 0);
    EXPECT_TRUE(sim_fpga().channel_state(0).inverted);
    EXPECT_FALSE(sim_fpga().channel_state(1).inverted);
    // This test takes no channel and answers for the current one, channel 0.
    EXPECT_EQ(in_ui(ui_lib_check_polarity_is_inverted), 1);
    EXPECT_EQ(in_ui(ui_lib_set_ch2_polarity_inverted), 1);
    EXPECT_TRUE(sim_fpga().channel_state(1).inverted);
    EXPECT_EQ(in_ui([] { return ui_lib_set_polarity_normal(0); }), 1);
    EXPECT_EQ(cfg_if_get_polarity(0), 1);
    EXPECT_FALSE(sim_fpga().channel_state(0).inverted);
    // Channel 1 is still inverted at this point, so the 0 shows that the answer comes from the
    // current channel.
    EXPECT_EQ(in_ui(ui_lib_check_polarity_is_inverted), 0);
    EXPECT_EQ(in_ui([] { return ui_lib_set_polarity_normal(1); }), 1);
    EXPECT_FALSE(sim_fpga().channel_state(1).inverted);
    EXPECT_EQ(in_ui([] { return ui_lib_set_polarity_inverted(5); }), 0);  // no such channel

    // Only the return value is checked for the equal-phase operation.
    EXPECT_EQ(in_ui(ui_lib_set_equal_phase), 1);
}

TEST_F(SettingOps, LoadClockFormatScreenSaverAndCounterReadBack)
{
    // 1000000 ohms is the value that counts as high impedance; 50 and 75 are ordinary loads and
    // must not.
    for (int ohm : {50, 1000000, 75}) {
        EXPECT_GE(in_ui([ohm] { return ui_lib_set_cfg_load(ohm); }), 0);
        EXPECT_EQ(cfg_if_get_input_load(0), ohm);
        EXPECT_EQ(in_ui(ui_lib_get_cfg_load), ohm);
        EXPECT_EQ(in_ui(ui_lib_check_cfg_load_is_hiz), ohm == 1000000 ? 1 : 0);
    }
    cfg_if_set_input_load(0, 1000000);

    // Without a reference at the input EXT falls back to INT.
    constexpr uint16_t kExtSelected = 0x100;
    sim_clock_set_lock(1, false);
    // The set returns 0 here, and both the configuration and the register must stay on the
    // internal clock.
    EXPECT_EQ(in_ui(ui_lib_set_clock_external), 0);
    EXPECT_EQ(in_ui(ui_lib_check_clock_is_internal), 1);
    EXPECT_EQ(sim_fpga().reg(4) & kExtSelected, 0);
    // With the reference locked, the same call succeeds and the toggle can go both ways. The lock
    // must stay until the second toggle, which selects the external clock again.
    sim_clock_set_lock(1, true);
    EXPECT_EQ(in_ui(ui_lib_set_clock_external), 1);
    EXPECT_EQ(cfg_if_get_clock_source(), 1);
    EXPECT_EQ(sim_fpga().reg(4) & kExtSelected, kExtSelected);
    EXPECT_EQ(in_ui(ui_lib_toggle_clock_source), 1);
    EXPECT_EQ(cfg_if_get_clock_source(), 0);
    EXPECT_EQ(sim_fpga().reg(4) & kExtSelected, 0);
    EXPECT_EQ(in_ui(ui_lib_toggle_clock_source), 1);
    EXPECT_EQ(cfg_if_get_clock_source(), 1);
    EXPECT_EQ(in_ui(ui_lib_set_clock_internal), 1);
    EXPECT_EQ(in_ui(ui_lib_check_clock_is_internal), 1);
    EXPECT_EQ(sim_fpga().reg(4) & kExtSelected, 0);
    // Takes the reference away again, so later tests do not find it locked.
    sim_clock_set_lock(1, false);

    for (int point : {0, 1}) {
        cfg_if_set_number_format_point(point);
        // The stored value is itself the expected answer: 1 is a dot, 0 is not.
        EXPECT_EQ(in_ui(ui_lib_check_decimal_point_is_dot), point);
    }
    // Listed by the separator's stored value: 0 off, 1 on, 2 space.
    int (*const separator_is[])() = {ui_lib_check_separator_is_off, ui_lib_check_separator_is_on,
                                     ui_lib_check_separator_is_space};
    for (int sep : {0, 1, 2}) {
        cfg_if_set_number_format_seperator(sep);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(in_ui(separator_is[k]), k == sep ? 1 : 0);
        }
    }
    cfg_if_set_number_format_point(1);
    cfg_if_set_number_format_seperator(0);

    EXPECT_GE(in_ui([] { return ui_lib_set_scrnsvr_minutes(5); }), 0);
    // The configuration holds seconds while the panel works in minutes: 5 minutes are stored as
    // 300, and 60 as 3600.
    EXPECT_EQ(cfg_if_get_scrnsvr_time(), 300);
    EXPECT_EQ(in_ui(ui_lib_get_scrnsvr_minutes), 5);
    EXPECT_GE(in_ui([] { return ui_lib_set_scrnsvr_minutes(60); }), 0);
    EXPECT_EQ(cfg_if_get_scrnsvr_time(), 3600);
    EXPECT_EQ(in_ui(ui_lib_get_scrnsvr_minutes), 60);
    EXPECT_GE(in_ui([] { return ui_lib_set_scrnsvr_minutes(0); }), 0);
    EXPECT_EQ(in_ui(ui_lib_get_scrnsvr_minutes), 0);

    // Both settings start at 1, DC coupling and rejection on, so that the default operation has
    // something to change: it must bring both to 0, which is AC with rejection off.
    cfg_if_set_frq_counter_mode(1);
    cfg_if_set_frq_counter_hfr(1);
    EXPECT_EQ(in_ui(ui_lib_check_counter_is_dc), 1);
    EXPECT_EQ(in_ui(ui_lib_check_counter_is_ac), 0);
    EXPECT_EQ(in_ui(ui_lib_check_counter_hfr_on), 1);
    EXPECT_GE(in_ui(ui_lib_set_counter_default), 0);
    EXPECT_EQ(cfg_if_get_frq_counter_mode(), 0);
    EXPECT_EQ(cfg_if_get_frq_counter_hfr(), 0);
    EXPECT_EQ(in_ui(ui_lib_check_counter_is_ac), 1);
    EXPECT_GE(in_ui([] { return ui_lib_set_counter_switch(1); }), 0);
    EXPECT_EQ(cfg_if_get_frq_counter_switch(), 1);
    EXPECT_GE(in_ui([] { return ui_lib_set_counter_switch(0); }), 0);
    EXPECT_EQ(cfg_if_get_frq_counter_switch(), 0);
}

TEST_F(SettingOps, TheSelectorStoreKeepsOneValuePerChannel)
{
    // Both channels are expected to hold 0 at first, so no earlier test in the suite may store a
    // selector.
    int v = -1;
    EXPECT_EQ(in_ui([&] { return ui_lib_get_ch_selector(&v); }), 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(in_ui([] { return ui_lib_set_ch_selector(2); }), 1);
    // Values 3 and -1 are refused with 0. That they also leave the store alone is seen further
    // down, where channel 0 still reads 2.
    EXPECT_EQ(in_ui([] { return ui_lib_set_ch_selector(3); }), 0);
    EXPECT_EQ(in_ui([] { return ui_lib_set_ch_selector(-1); }), 0);
    cfg_if_set_current_ch(1);
    EXPECT_EQ(in_ui([&] { return ui_lib_get_ch_selector(&v); }), 1);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(in_ui([] { return ui_lib_set_ch_selector(1); }), 1);
    cfg_if_set_current_ch(0);
    EXPECT_EQ(in_ui([&] { return ui_lib_get_ch_selector(&v); }), 1);
    EXPECT_EQ(v, 2);
    cfg_if_set_current_ch(1);
    EXPECT_EQ(in_ui([&] { return ui_lib_get_ch_selector(&v); }), 1);
    EXPECT_EQ(v, 1);
    cfg_if_set_current_ch(0);
}

// Publishes an item's value in the device service.
void publish(int item, const std::string& value)
{
    dev_info_record_t rec{};
    rec.item = item;
    // A value longer than the record's field is cut to fit, with its terminator.
    snprintf(rec.value, sizeof(rec.value), "%s", value.c_str());
    dev_if_set_device_info(rec);
}

std::string item(int n)
{
    // The record starts zeroed and the result of the get is ignored, so an item that could not be
    // read comes back as an empty string if the get leaves the record alone.
    dev_info_record_t rec{};
    rec.item = n;
    dev_if_get_device_info(&rec);
    return rec.value;
}

struct text_t {
    int ok;
    std::string text;
};

// The text is filled in beforehand, so a test can tell a function that wrote its output from one
// that left it alone. The status starts at -1, which is neither of the answers expected below.
text_t text_of(int (*op)(std::string*), const std::string& before = "before")
{
    text_t t{-1, before};
    t.ok = in_ui([&] { return op(&t.text); });
    return t;
}

TEST_F(SettingOps, DeviceTextsComeFromTheIdentityItemsAndSayWhatFailed)
{
    // Replaces the pause between retries with one that returns at once, so the reads that are
    // meant to fail below do not hold up the test.
    dev_if_set_info_retry_wait([](unsigned) {});
    struct {
        int (*op)(std::string*);
        int item;
        // A null here means that no fixed text is expected; the function's answer is then compared
        // with the published item only.
        const char* shipped;
        const char* failure;
    } const table[] = {
        {ui_lib_get_serial_number_text, DEV_INFO_SERIAL_NUMBER, "VDA2122X000101", "can't get serial number"},
        {ui_lib_get_product_type_text, DEV_INFO_PRODUCT_TYPE, "VAG2122X", "can't get product type"},
        {ui_lib_get_startup_times_text, DEV_INFO_STARTUP_COUNT, "1", "can't get starup times"},
        {ui_lib_get_software_version_text, DEV_INFO_SOFTWARE_VERSION, nullptr, "can't get software version"},
    };
    for (const auto& row : table) {
        const std::string value = item(row.item);
        // An empty value stands for a missing item below, so the item has to hold something for
        // the successful read to mean anything.
        ASSERT_FALSE(value.empty()) << row.item;
        if (row.shipped != nullptr) {
            EXPECT_EQ(value, row.shipped);
        }
        text_t t = text_of(row.op);
        EXPECT_EQ(t.ok, 1);
        EXPECT_EQ(t.text, value);
        // With the item emptied, the function must return 0 and replace the earlier text with its
        // failure message.
        publish(row.item, "");
        t = text_of(row.op);
        EXPECT_EQ(t.ok, 0);
        EXPECT_EQ(t.text, row.failure);
        publish(row.item, value);
    }
    const text_t gpib = text_of(ui_lib_get_gpib_version_text);
    EXPECT_EQ(gpib.ok, 0);
    EXPECT_EQ(gpib.text, "can't get gpib version");

    // Items 4, 5 and 3 of the FPGA version, or nothing at all.
    const std::string low = item(DEV_INFO_FPGA_VERSION_LOW), mid = item(DEV_INFO_FPGA_VERSION_MID),
                      high = item(DEV_INFO_FPGA_VERSION_HIGH);
    // Three different values show which item lands where: middle, high, a fixed 00, low, a fixed
    // 00, which gives 01-02-00-03-00.
    publish(DEV_INFO_FPGA_VERSION_MID, "01");
    publish(DEV_INFO_FPGA_VERSION_HIGH, "02");
    publish(DEV_INFO_FPGA_VERSION_LOW, "03");
    text_t hw = text_of(ui_lib_get_hardware_version_text);
    EXPECT_EQ(hw.ok, 1);
    EXPECT_EQ(hw.text, "01-02-00-03-00");
    // One part is emptied at a time and put back before the next, so each is shown to be needed by
    // itself. Unlike the texts above, a failure here writes no message and leaves the caller's
    // string as it was.
    for (int missing : {DEV_INFO_FPGA_VERSION_MID, DEV_INFO_FPGA_VERSION_HIGH, DEV_INFO_FPGA_VERSION_LOW}) {
        const std::string kept = item(missing);
        publish(missing, "");
        hw = text_of(ui_lib_get_hardware_version_text, "unchanged");
        EXPECT_EQ(hw.ok, 0) << missing;
        EXPECT_EQ(hw.text, "unchanged") << missing;
        publish(missing, kept);
    }
    publish(DEV_INFO_FPGA_VERSION_LOW, low);
    publish(DEV_INFO_FPGA_VERSION_MID, mid);
    publish(DEV_INFO_FPGA_VERSION_HIGH, high);
    hw = text_of(ui_lib_get_hardware_version_text);
    EXPECT_EQ(hw.text, mid + "-" + high + "-00-" + low + "-00");
    // Removes the empty pause once the last read meant to fail is done, so later tests do not run
    // with it.
    dev_if_set_info_retry_wait(nullptr);
}

TEST_F(SettingOps, CleanScreenClearsTheWholeFrameBufferForGood)
{
    // A white picture drawn and copied out, as the kit leaves it.
    vek_test::run_in_module(MOD_ID_UI, [] {
        drv_init_lcd_driver();
        uint32_t* back = lcd_get_back_buffer_address();
        // A failed ASSERT leaves only this lambda, not the test; the count of white pixels below
        // is what stops the test when nothing was drawn.
        ASSERT_NE(back, nullptr);
        // Treats the back buffer as one unbroken run of 32-bit pixels, width times height, with no
        // padding between rows.
        for (int i = 0; i < lcd_get_width() * lcd_get_height(); ++i) {
            back[i] = 0x00FFFFFF;
        }
        lcd_flush();
    });
    // Makes sure that white really reached the screen. Without it the black checks below could
    // pass on a screen that had never been drawn. The corners are inclusive, hence the minus one.
    ASSERT_GT(ui_test::shot_t().count(0, 0, ui_test::kWidth - 1, ui_test::kHeight - 1, 0xFFFFFF), 0);
    vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_clean_screen(); });
    EXPECT_TRUE(ui_test::shot_t().all(0, 0, ui_test::kWidth - 1, ui_test::kHeight - 1, 0)) << ui_test::keep_png();
    // The kit's next copy must not bring the old picture back.
    vek_test::run_in_module(MOD_ID_UI, [] { lcd_flush(); });
    // The flush copies the back buffer out again, so this passes only if the clear reached that
    // buffer as well as the visible one.
    EXPECT_TRUE(ui_test::shot_t().all(0, 0, ui_test::kWidth - 1, ui_test::kHeight - 1, 0)) << ui_test::keep_png();
    // Pairs with the driver's initialisation at the start of the test.
    vek_test::run_in_module(MOD_ID_UI, [] { lcd_release(); });
}

}  // namespace
