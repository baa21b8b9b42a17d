// A channel's sweep through the running Config task on the simulated FPGA:
// defaults and limits, the relations of start, stop, span and centre with
// their codes, sweep on and off with the driver journal of apply, state and
// source changes, the trigger output while the output is off, refused
// enumerations and channels, tracking replay with the in-place clamp, the
// shared external input, and the "sweep" settings keys.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/mode/sweep/cfg_sweep_main.h"
#include "cfg/root/cfg_main.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "cfg/task/cfg_msg.h"
#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/result.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_fpga.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_job.h"
#include "tests/support/cfg_task_env.h"

namespace {

using vek_test::in_config;

// Filled by the info callback that register_test_messages installs. SetUp empties it, and a test
// empties it again just before a step whose notices it counts, so notices from preparing the
// channels do not add to the count.
std::vector<cfg_info_record_t> g_notices;

// Passed to start_config_task as its registrar, so the test job and the notice callback are in
// place before the first test sends a request.
void register_test_messages(message_receive_t& receiver)
{
    vek_test::register_cfg_job(receiver);
    cfg_main_instance()->register_info_msg([](cfg_info_record_t r) { g_notices.push_back(r); });
}

// Wraps a plain number in the base unit. The tests use it for times as well: hz(0.5) given to the
// sweep time means half a second.
unit_value_t hz(double v) { return unit_value_t{v, UNIT_CODE_BASE}; }

// Reads the channel's basic wave frequency, the value that the sweep centre is compared with. It
// starts at 0, so a getter that writes nothing shows up as a 0 Hz carrier.
double carrier(int ch)
{
    double v = 0;
    int unit = 0;
    cfg_if_get_bswv_frq(ch, &v, &unit);
    return v;
}

// The facade calls on the channel since the logs were cleared, without the
// overload bracket of every request.
std::vector<std::string> calls(int ch)
{
    // Journal order is kept, so callers can compare sequences. Entries with channel -1 belong to
    // no single channel and are counted for whichever channel is asked; calls(-1) therefore
    // returns just those shared entries.
    std::vector<std::string> out;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        if (op.name != "set_overload_detect" && (op.ch == ch || op.ch == -1)) {
            out.push_back(op.name);
        }
    }
    return out;
}

// The phase-reset pulses of the channel since the logs were cleared.
long resets(int ch)
{
    std::vector<std::string> c = calls(ch);
    return std::count(c.begin(), c.end(), std::string("drv_ch_dds_reset"));
}

// Application directory returned by start_config_task. Tests append "usr/config/..." to it with no
// separator between, so the string has to end with one. The Config objects themselves are given
// the relative path.
std::string g_app;

// One Config task and one simulated FPGA serve the whole suite, so whatever a test changes is
// still there for the next. SetUp brings back the settings the tests start from, and tests may end
// in any state it covers.
class Sweep : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::cfg_env_options options;
        options.registrar = register_test_messages;
        g_app = vek_test::start_config_task(options);
    }

    // Both channels: a 1 kHz sine, output on, sweep defaults; channel 1 sweeping.
    void SetUp() override
    {
        // Tracking goes off first, because with it on a setting made on one channel is replayed on
        // the other. This also covers a test that stopped at a failed ASSERT before switching
        // tracking off itself.
        cfg_if_set_coupling_track(0);
        for (int ch = 0; ch < 2; ++ch) {
            ASSERT_EQ(cfg_if_set_wave_switch(ch, CFG_WAVE_SWITCH_NONE), RESULT_OK);
            // The relations test leaves channel 0 on noise, so the sine is chosen again before the
            // frequency is written.
            ASSERT_EQ(cfg_if_set_current_bswv(ch, CFG_WAVE_SINE), RESULT_OK);
            cfg_if_set_bswv_frq(ch, 1000, UNIT_CODE_BASE);
            ASSERT_EQ(cfg_if_set_ch_switch(ch, 1), RESULT_OK);
            cfg_if_set_mod_source(ch, 0);
        }
        // This reaches the sweep objects directly and not through the cfg_if_ calls, so it is run
        // as a job by in_config.
        in_config([] {
            for (int ch = 0; ch < 2; ++ch) {
                cfg_main_get_sweep(ch)->init(ch);
            }
        });
        // The sweep starts after init, so channel 0 runs from 500 to 1500 Hz around its 1 kHz
        // carrier. The logs are cleared after this, which keeps the calls of switching on out of
        // every test's journal.
        ASSERT_EQ(cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_SWEEP), RESULT_OK);
        g_notices.clear();
        sim_fpga().clear_logs();
    }
};

TEST_F(Sweep, StartsAtItsDefaultsWithTheLimitFileTimes)
{
    // A separate object is used, not the one the channel works with, so the values can come from
    // nothing but init.
    in_config([] {
        cfg_sweep_main_t fresh;
        fresh.init(1);
        EXPECT_EQ(fresh.get_channel(), 1);
        EXPECT_EQ(fresh.get_state(), 0);
        EXPECT_EQ(fresh.get_time().value, 1);
        EXPECT_EQ(fresh.get_time().unit, UNIT_CODE_BASE);
        EXPECT_EQ(fresh.get_start_frq().value, 500);
        EXPECT_EQ(fresh.get_stop_frq().value, 1500);
        EXPECT_EQ(fresh.get_span_frq().value, 1000);
        EXPECT_EQ(fresh.get_source(), CFG_SWEEP_SOURCE_INT);
        EXPECT_EQ(fresh.get_extern_trig_edge(), 0);
        EXPECT_EQ(fresh.get_trig_out(), 0);
        EXPECT_EQ(fresh.get_sweep_mode(), CFG_SWEEP_MODE_LINE);
        EXPECT_EQ(fresh.get_direction(), CFG_SWEEP_DIRECTION_UP);
        // Seconds. These bounds are the ones the relations test runs into: it asks for 1000 s and
        // for 0 s and is clamped both times.
        EXPECT_EQ(fresh.get_max_time(), 500);
        EXPECT_EQ(fresh.get_min_time(), 0.001);
    });
    EXPECT_EQ(cfg_if_get_sweep_source(0), 0);
    EXPECT_EQ(cfg_if_get_sweep_mode(0), 0);
}

TEST_F(Sweep, StartStopSpanAndCentreKeepTheirRelations)
{
    // One request with its expected result code and the four frequencies that must hold
    // afterwards.
    struct step_t {
        const char* what;
        int (*set)(int, const unit_value_t*);
        double value;
        int rc;
        double start, stop, span, centre;
    };
    // The rows build on each other, so their order matters. A limit code does not mean the request
    // was dropped: the value is clamped and applied. With start 100 and stop 300, asking for a
    // start of 900 gives RESULT_ABOVE_MAX and start 300, span 0. Plain success is 1 for start,
    // stop and span but 0 for the centre.
    const step_t steps[] = {
        {"time above max", cfg_if_set_sweep_time, 1000, RESULT_ABOVE_MAX, 500, 1500, 1000, 1000},
        {"time below min", cfg_if_set_sweep_time, 0, RESULT_BELOW_MIN, 500, 1500, 1000, 1000},
        {"start", cfg_if_set_sweep_start_frq, 100, 1, 100, 1500, 1400, 800},
        {"stop", cfg_if_set_sweep_stop_frq, 300, 1, 100, 300, 200, 200},
        {"start above stop", cfg_if_set_sweep_start_frq, 900, RESULT_ABOVE_MAX, 300, 300, 0, 300},
        {"stop below start", cfg_if_set_sweep_stop_frq, 200, RESULT_BELOW_MIN, 300, 300, 0, 300},
        {"centre moves start and stop", cfg_if_set_sweep_center_frq, 1000, 0, 1000, 1000, 0, 1000},
        {"span", cfg_if_set_sweep_span_frq, 400, 1, 800, 1200, 400, 1000},
        // Around 1 kHz the span reaches at most 2 kHz.
        {"span above max", cfg_if_set_sweep_span_frq, 5000, RESULT_ABOVE_MAX, 1e-6, 2000, 2000, 1000},
        {"centre", cfg_if_set_sweep_center_frq, 5000, 0, 4000, 6000, 2000, 5000},
    };
    for (const step_t& s : steps) {
        SCOPED_TRACE(s.what);
        unit_value_t v = hz(s.value);
        EXPECT_EQ(s.set(0, &v), s.rc);
        EXPECT_NEAR(cfg_if_get_sweep_start_frq(0).value, s.start, 1e-6);
        EXPECT_NEAR(cfg_if_get_sweep_stop_frq(0).value, s.stop, 1e-6);
        EXPECT_NEAR(cfg_if_get_sweep_span_frq(0).value, s.span, 1e-6);
        EXPECT_NEAR(cfg_if_get_sweep_center_frq(0).value, s.centre, 1e-6);
        // While the channel sweeps, the centre and the carrier are one value: start 100 and stop
        // 1500 put the carrier at (100 + 1500) / 2 = 800 Hz.
        EXPECT_NEAR(carrier(0), s.centre, 1e-6);
    }
    // The first two rows clamped the time to 500 s and then to 0.001 s, and the later one stays.
    // The sweep rate checked below is its reciprocal, 1 / 0.001 = 1000.
    EXPECT_EQ(cfg_if_get_sweep_time(0).value, 0.001);
    // The simulated FPGA sweeps around the carrier over the span.
    sim_sweep_state_t fpga = sim_fpga().sweep_state(0);
    EXPECT_TRUE(fpga.on);
    EXPECT_NEAR(fpga.centre, 5000, 1e-3);
    EXPECT_NEAR(fpga.span, 2000, 1e-3);
    EXPECT_NEAR(fpga.rate, 1000, 1e-3);

    // Near the top the span is twice the distance to the carrier maximum.
    double max = 0;
    // The local is captured by reference and used on the next line, which relies on in_config
    // returning after the job has run.
    in_config([&] { max = cfg_main_get_bswv(0)->get_max_frq(); });
    cfg_if_set_bswv_frq(0, max - 100, UNIT_CODE_BASE);
    unit_value_t span = hz(1e9);
    // The carrier sits 100 Hz below its maximum, so 1e9 is cut to 2 * 100 = 200 Hz, and the sweep
    // runs from max - 200 to max.
    EXPECT_EQ(cfg_if_set_sweep_span_frq(0, &span), RESULT_ABOVE_MAX);
    EXPECT_NEAR(cfg_if_get_sweep_span_frq(0).value, 200, 1e-3);
    EXPECT_NEAR(cfg_if_get_sweep_stop_frq(0).value, max, 1e-3);

    // A value that is no number changes nothing; noise refuses the centre.
    unit_value_t nan = hz(std::nan(""));
    EXPECT_EQ(cfg_if_set_sweep_start_frq(0, &nan), RESULT_INVALID_PARAM);
    EXPECT_NEAR(cfg_if_get_sweep_start_frq(0).value, max - 200, 1e-3);
    cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_NONE);
    cfg_if_set_current_bswv(0, CFG_WAVE_NOISE);
    unit_value_t centre = hz(2000);
    EXPECT_EQ(cfg_if_set_sweep_center_frq(0, &centre), RESULT_REFUSED);
}

TEST_F(Sweep, WhileOffStartAndStopMoveTheCarrierButNotTheOtherWayRound)
{
    unit_value_t start = hz(2000);
    unit_value_t stop = hz(4000);
    // The stop has to go first. From the default 500 to 1500 Hz, a start of 2000 would be clamped
    // to the old stop of 1500. This way the centre goes to (500 + 4000) / 2 = 2250 and then to
    // 3000.
    EXPECT_EQ(cfg_if_set_sweep_stop_frq(1, &stop), 1);
    EXPECT_EQ(cfg_if_set_sweep_start_frq(1, &start), 1);
    EXPECT_NEAR(carrier(1), 3000, 1e-6);
    cfg_if_set_bswv_frq(1, 10000, UNIT_CODE_BASE);
    EXPECT_EQ(cfg_if_get_sweep_start_frq(1).value, 2000);
    EXPECT_EQ(cfg_if_get_sweep_stop_frq(1).value, 4000);
    // With the sweep off the centre getter follows the carrier and not the middle of start and
    // stop, which would still be 3000.
    EXPECT_EQ(cfg_if_get_sweep_center_frq(1).value, 10000);
    // Sweeping, a carrier change moves both and keeps the span.
    cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_SWEEP);
    // The span of 2000 Hz comes from the 2000 and 4000 set while the sweep was off, so 20000 gives
    // 19000 to 21000.
    cfg_if_set_bswv_frq(1, 20000, UNIT_CODE_BASE);
    EXPECT_NEAR(cfg_if_get_sweep_start_frq(1).value, 19000, 1e-6);
    EXPECT_NEAR(cfg_if_get_sweep_stop_frq(1).value, 21000, 1e-6);
    EXPECT_NEAR(sim_fpga().sweep_state(1).centre, 20000, 1e-3);
}

TEST_F(Sweep, ApplyStateAndSourceReachTheDriverInTheirOrder)
{
    unit_value_t t = hz(0.5);
    // Set before the logs are cleared, so that the journal below holds the calls of switching on
    // alone. Half a second gives the rate of 2 checked further down.
    ASSERT_EQ(cfg_if_set_sweep_time(1, &t), 1);
    sim_fpga().clear_logs();
    ASSERT_EQ(cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_SWEEP), RESULT_OK);
    std::vector<std::string> on = calls(1);
    const std::vector<std::string> apply = {"set_sweep_edge", "set_sweep_source", "set_sweep_trig_out",
                                            "set_sweep_time", "set_sweep_frq",    "set_sweep_mode",
                                            "set_sweep_state"};
    // Other calls may precede the sweep's own when the switch changes, so the comparison starts at
    // the first set_sweep_edge. From there the seven calls must follow without a gap, with the
    // state last, once the edge, source, times and frequencies have been sent.
    auto first = std::find(on.begin(), on.end(), "set_sweep_edge");
    // If set_sweep_edge is missing, first equals the end and the range copied below would run past
    // it; the ASSERT stops the test before that.
    ASSERT_GE(on.end() - first, static_cast<long>(apply.size()));
    EXPECT_EQ(std::vector<std::string>(first, first + apply.size()), apply);
    EXPECT_EQ(first[apply.size()], "output_sine");
    EXPECT_NE(std::find(first, on.end(), "take_effect"), on.end());
    sim_sweep_state_t fpga = sim_fpga().sweep_state(1);
    EXPECT_TRUE(fpga.on);
    EXPECT_NEAR(fpga.rate, 2, 1e-5);
    EXPECT_EQ(fpga.source, "INT");
    EXPECT_EQ(fpga.profile.size(), 4096u);

    // Off sends only the sweep-off call and the phase reset, then commits.
    sim_fpga().clear_logs();
    // Called on the object and not through the wave switch, so the exact comparison below sees the
    // calls of set_state and nothing from the switch.
    in_config([] { cfg_main_get_sweep(1)->set_state(0); });
    EXPECT_EQ(calls(1), (std::vector<std::string>{"set_sweep_state", "drv_ch_dds_reset", "take_effect"}));
    EXPECT_FALSE(sim_fpga().sweep_state(1).on);

    // A new source, mode or direction runs inside the bracket, whose end
    // pulses the base channel's phase reset (phase-locked); the same value
    // again runs no bracket.
    in_config([] { cfg_main_get_sweep(1)->set_state(1); });
    sim_fpga().clear_logs();
    cfg_if_set_sweep_source(1, CFG_SWEEP_SOURCE_MAN);
    std::vector<std::string> man = calls(1);
    EXPECT_EQ(man.front(), "set_sweep_edge");
    EXPECT_EQ(std::vector<std::string>(man.end() - 3, man.end()),
              (std::vector<std::string>{"output_sine", "take_effect", "take_effect"}));
    // The source changed on channel 1, yet the pulse is counted on channel 0, the base channel.
    // That makes resets(0) the mark by which these checks tell whether the bracket ran.
    EXPECT_EQ(resets(0), 1);
    EXPECT_EQ(sim_fpga().sweep_state(1).source, "MAN");
    EXPECT_TRUE(sim_fpga().sweep_state(1).trigger_enable);
    sim_fpga().clear_logs();
    cfg_if_set_sweep_source(1, CFG_SWEEP_SOURCE_MAN);
    EXPECT_EQ(resets(0), 0);
    // Both setters share a signature and accept 1, a change from the default. They return 1 for
    // the change and for the repeat alike, so the reset count is what tells the two apart.
    for (auto set : {cfg_if_set_sweep_mode, cfg_if_set_sweep_direction}) {
        sim_fpga().clear_logs();
        EXPECT_EQ(set(1, 1), 1);
        EXPECT_EQ(resets(0), 1);
        sim_fpga().clear_logs();
        EXPECT_EQ(set(1, 1), 1);
        EXPECT_EQ(resets(0), 0);
    }
    EXPECT_EQ(cfg_if_get_sweep_mode(1), CFG_SWEEP_MODE_LOG);
    EXPECT_EQ(cfg_if_get_sweep_direction(1), CFG_SWEEP_DIRECTION_DOWN);
}

TEST_F(Sweep, TheTriggerOutputReachesTheDriverOnlyWhileTheOutputIsOn)
{
    EXPECT_EQ(cfg_if_set_sweep_trig_out(0, 1), 1);
    EXPECT_TRUE(sim_fpga().sweep_state(0).trig_out_enabled);
    // The stored setting and the driver state part here: the getter still reports 1 while the
    // output is off, but apply sends 0.
    cfg_if_set_ch_switch(0, 0);
    sim_fpga().clear_logs();
    in_config([] { cfg_main_get_sweep(0)->apply(); });
    EXPECT_EQ(cfg_if_get_sweep_trig_out(0), 1);
    EXPECT_FALSE(sim_fpga().sweep_state(0).trig_out_enabled);
    // The driver state alone could stem from switching the output off, before the logs were
    // cleared. Finding the call in the journal shows that apply itself sends the off value.
    bool sent_off = false;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        sent_off = sent_off || (op.name == "set_sweep_trig_out" && op.args == "on=0");
    }
    EXPECT_TRUE(sent_off);
}

TEST_F(Sweep, ValuesOutsideTheirListsAndOtherChannelsAreRefused)
{
    // Each setter is paired with a value outside its list, some above the range and one below it.
    const std::vector<std::pair<int (*)(int, int), int>> sets = {{cfg_if_set_sweep_extern_trig_edge, 2},
                                                                 {cfg_if_set_sweep_trig_out, -1},
                                                                 {cfg_if_set_sweep_mode, 2},
                                                                 {cfg_if_set_sweep_direction, 5}};
    for (const auto& [set, bad] : sets) {
        EXPECT_EQ(set(0, bad), RESULT_INVALID_PARAM) << bad;
    }
    // The source setter is kept out of the table and its refusal is read from the value, which
    // stays at the default 0.
    cfg_if_set_sweep_source(0, 3);
    EXPECT_EQ(cfg_if_get_sweep_source(0), 0);
    EXPECT_EQ(cfg_if_get_sweep_extern_trig_edge(0), 0);
    EXPECT_EQ(cfg_if_get_sweep_trig_out(0), 0);
    EXPECT_EQ(cfg_if_get_sweep_mode(0), 0);
    EXPECT_EQ(cfg_if_get_sweep_direction(0), 0);
    // Nothing went to the sweep drivers.
    for (const std::string& c : calls(0)) {
        EXPECT_EQ(c.find("sweep"), std::string::npos) << c;
    }
    // The wrappers let "no channel" through; the handlers refuse it.
    unit_value_t v = hz(100);
    EXPECT_EQ(cfg_if_set_sweep_start_frq(CFG_CH_NONE, &v), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_set_sweep_mode(CFG_CH_NONE, 1), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_set_sweep_manual_trg(CFG_CH_NONE), RESULT_INVALID_PARAM);
}

TEST_F(Sweep, TheTrackingMasterReplaysOnTheOtherChannelFirst)
{
    // Switched on before tracking starts, so that the two channels differ and a copied trigger
    // output would be noticed.
    ASSERT_EQ(cfg_if_set_sweep_trig_out(0, 1), 1);
    // With channel 0 current, turning tracking on copies its settings to channel 1, which SetUp
    // left without a sweep and which is then found sweeping.
    ASSERT_EQ(cfg_if_set_current_ch(0), RESULT_OK);
    ASSERT_EQ(cfg_if_set_coupling_track(1), RESULT_OK);
    ASSERT_EQ(cfg_if_get_wave_switch(1), CFG_WAVE_SWITCH_SWEEP);
    // The copy keeps the other channel's trigger output.
    EXPECT_EQ(cfg_if_get_sweep_trig_out(1), 0);
    cfg_if_set_sweep_trig_out(0, 0);
    // The other channel clamps the start to its stop first; channel 1 then
    // gets 1500 Hz and has nothing to clamp.
    unit_value_t start = hz(5000);
    // Without tracking this request would give RESULT_ABOVE_MAX. Here 5000 is clamped in place to
    // 1500 during the replay, and the master then receives 1500, equal to its own stop, so the
    // result is 1.
    EXPECT_EQ(cfg_if_set_sweep_start_frq(0, &start), 1);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(cfg_if_get_sweep_start_frq(ch).value, 1500) << ch;
        EXPECT_EQ(cfg_if_get_sweep_span_frq(ch).value, 0) << ch;
    }
    cfg_if_set_sweep_mode(0, CFG_SWEEP_MODE_LOG);
    EXPECT_EQ(cfg_if_get_sweep_mode(1), CFG_SWEEP_MODE_LOG);
    // One manual trigger for both channels, not two.
    sim_fpga().clear_logs();
    // Taken as a baseline, so the check does not depend on whether clearing the logs also resets
    // these counters.
    const int before[2] = {sim_fpga().sweep_state(0).manual_triggers, sim_fpga().sweep_state(1).manual_triggers};
    EXPECT_EQ(cfg_if_set_sweep_manual_trg(0), 1);
    EXPECT_EQ(sim_fpga().sweep_state(0).manual_triggers, before[0] + 1);
    EXPECT_EQ(sim_fpga().sweep_state(1).manual_triggers, before[1] + 1);
    // Asking for -1 leaves just the entries without a channel: one joint trigger and one commit.
    // The counters above would show an additional trigger sent to a single channel.
    EXPECT_EQ(calls(-1), (std::vector<std::string>{"sweep_manual_trigger_both", "take_effect"}));
    // Channel 2 alone while tracking.
    unit_value_t stop = hz(3000);
    // The replay runs from the master to the other channel and not back, so channel 0 keeps its
    // stop of 1500.
    EXPECT_EQ(cfg_if_set_sweep_stop_frq(1, &stop), 1);
    EXPECT_EQ(cfg_if_get_sweep_stop_frq(0).value, 1500);
    cfg_if_set_coupling_track(0);
}

TEST_F(Sweep, AnExternalSourceTakesTheSharedInputWithANotice)
{
    // Channel 1 first occupies the shared input through its modulation source, so the sweep of
    // channel 0 has something to displace.
    ASSERT_EQ(cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_MOD), RESULT_OK);
    ASSERT_EQ(cfg_if_set_mod_source(1, 1), RESULT_OK);
    g_notices.clear();
    cfg_if_set_sweep_source(0, CFG_SWEEP_SOURCE_EXT);
    EXPECT_EQ(cfg_if_get_sweep_source(0), CFG_SWEEP_SOURCE_EXT);
    // The displaced modulation falls back to source 0, and the user hears of it through exactly
    // one notice.
    EXPECT_EQ(cfg_if_get_mod_source(1), 0);
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].kind, 5);
    sim_sweep_state_t fpga = sim_fpga().sweep_state(0);
    EXPECT_EQ(fpga.source, "EXT");
    EXPECT_FALSE(fpga.ext_input_path);
    // Its own trigger output then gives the input back, with its notice.
    g_notices.clear();
    // On one channel the trigger output and the external source exclude each other, and the later
    // request wins: the source drops from EXT to INT.
    cfg_if_set_sweep_trig_out(0, 1);
    EXPECT_EQ(cfg_if_get_sweep_source(0), CFG_SWEEP_SOURCE_INT);
    ASSERT_EQ(g_notices.size(), 1u);
    EXPECT_EQ(g_notices[0].kind, 7);
}

TEST_F(Sweep, SettingsKeysInTheirTextFormsAndLoadsInTheirDomains)
{
    const std::string file = "usr/config/sweep_keys.xml";
    // 2500.25 has an exact binary form and fits in six decimals, so the loaded value can be
    // compared with EXPECT_EQ. With the start at 500 it makes the span 2000.25.
    unit_value_t stop = hz(2500.25);
    cfg_if_set_sweep_stop_frq(1, &stop);
    cfg_if_set_sweep_source(1, CFG_SWEEP_SOURCE_MAN);
    cfg_if_set_sweep_mode(1, CFG_SWEEP_MODE_LOG);
    cfg_if_set_sweep_direction(1, CFG_SWEEP_DIRECTION_DOWN);
    cfg_if_set_sweep_extern_trig_edge(1, 1);
    in_config([&] { cfg_main_instance()->save_all(file); });
    const std::string text = vek_test::read_file(g_app + file);
    // The searches below start at this offset, so they find the keys of channel 1 and not the same
    // keys of a section before it.
    size_t ch1 = text.find("<ch_1>");
    ASSERT_NE(ch1, std::string::npos);
    // The cut ends just before the closing tag, which is why the expected text ends with a line
    // break and four blanks, the indentation of that tag.
    const std::string sweep1 = text.substr(text.find("<sweep>", ch1), text.find("</sweep>", ch1) - text.find("<sweep>", ch1));
    EXPECT_EQ(sweep1,
              "<sweep>\n      <sweep_time>1.000000</sweep_time>\n      <start_frq>500.000000</start_frq>\n"
              "      <stop_frq>2500.250000</stop_frq>\n      <span_frq>2000.250000</span_frq>\n"
              "      <source>2</source>\n      <extern_trig_edge>1</extern_trig_edge>\n"
              "      <trig_out>0</trig_out>\n      <sweep_mode>1</sweep_mode>\n      <direction>1</direction>\n    ");

    // A fresh object reads them back; a start of 2 GHz loads unclamped.
    std::string big = text;
    // 33 is the length of the element being replaced: 11 for the opening tag, 10 for the number
    // and 12 for the closing tag. It has to change along with the searched text.
    big.replace(big.find("<start_frq>500.000000</start_frq>", ch1), 33, "<start_frq>2000000000.000000</start_frq>");
    vek_test::write_file(g_app + "usr/config/sweep_big.xml", big);
    in_config([] {
        cfg_sweep_main_t fresh;
        fresh.init(1);
        fresh.load("usr/config/sweep_big.xml");
        // Loading does not enforce the relation that the setters keep either: the start ends up
        // far above the stop of 2500.25.
        EXPECT_EQ(fresh.get_start_frq().value, 2e9);
        EXPECT_EQ(fresh.get_stop_frq().value, 2500.25);
        EXPECT_EQ(fresh.get_source(), CFG_SWEEP_SOURCE_MAN);
        EXPECT_EQ(fresh.get_extern_trig_edge(), 1);
        EXPECT_EQ(fresh.get_sweep_mode(), CFG_SWEEP_MODE_LOG);
        EXPECT_EQ(fresh.get_direction(), CFG_SWEEP_DIRECTION_DOWN);
        // The sweep state is not among the saved keys, so a loaded object stays off.
        EXPECT_EQ(fresh.get_state(), 0);
    });

    // Values outside their domain, and a file without the keys, keep the
    // values in force.
    std::string bad = text;
    // Searches from the same offset, which stays valid because every edit lies behind it. An
    // ASSERT inside a lambda leaves just the lambda, so a missing key is reported and the test
    // carries on.
    auto replace = [&](const std::string& from, const std::string& to) {
        size_t at = bad.find(from, ch1);
        ASSERT_NE(at, std::string::npos) << from;
        bad.replace(at, from.size(), to);
    };
    // Not a number, a source and a mode above their lists and a negative direction: one bad value
    // for each getter checked below.
    replace("<sweep_time>1.000000</sweep_time>", "<sweep_time>nan</sweep_time>");
    replace("<source>2</source>", "<source>3</source>");
    replace("<sweep_mode>1</sweep_mode>", "<sweep_mode>7</sweep_mode>");
    replace("<direction>1</direction>", "<direction>-1</direction>");
    vek_test::write_file(g_app + "usr/config/sweep_bad.xml", bad);
    // Here the channel section exists but is empty, so the load finds no sweep keys at all.
    vek_test::write_file(g_app + "usr/config/sweep_none.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vek_config><ch_1></ch_1></vek_config>\n");
    in_config([] {
        for (const char* path : {"usr/config/sweep_bad.xml", "usr/config/sweep_none.xml"}) {
            SCOPED_TRACE(path);
            // A new object for each file, so the second load cannot pass on values left by the
            // first. The values in force are the defaults of init, which differ from the MAN, LOG
            // and DOWN saved earlier.
            cfg_sweep_main_t m;
            m.init(1);
            m.load(path);
            EXPECT_EQ(m.get_time().value, 1);
            EXPECT_EQ(m.get_source(), CFG_SWEEP_SOURCE_INT);
            EXPECT_EQ(m.get_sweep_mode(), CFG_SWEEP_MODE_LINE);
            EXPECT_EQ(m.get_direction(), CFG_SWEEP_DIRECTION_UP);
        }
    });
}

}  // namespace
