// The channel wave object of the configuration root's two channels and the
// run-mode interlock between them, over the device task and the simulated
// FPGA: the run-mode table and its refusals, the output gate around each
// change, polarity, wave selection, the channel keys, and the interlock's
// switch-offs and UI notices.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cali/output/cali_output.h"
#include "cfg/channel/cfg_wv_main.h"
#include "cfg/mode/interlock/cfg_mode_interlock.h"
#include "cfg/root/cfg_lib_xml.h"
#include "cfg/root/cfg_main.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/sim/sim_fpga.h"
#include "tests/drv/drv_fixture.h"
#include "tests/support/app_dir.h"
#include "tests/support/task_env.h"

namespace {

// Application folder, filled once by the environment's SetUp. File names are appended with no
// separator in between, so it has to end with one.
std::string g_app;
// Notices received since the last clear. Tests clear it again after preparing steps, so that only
// the call under test is judged.
std::vector<cfg_info_record_t> g_notices;

void record_notice(cfg_info_record_t record) { g_notices.push_back(record); }

// Brings the process up once for all tests of this binary. The channel objects and the simulator
// therefore carry their state from one test into the next, and WaveObject::SetUp has to put it
// back.
class wv_env : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_app = vek_test::start_device_task();
        // Reset before init_hardware, so what the bring-up writes into the simulator is still
        // there when the tests run.
        sim_fpga().reset();
        cfg_build_in_wave_gen_install();  // as the Config task's start-up does
        drv_instance_manage_t::get_instance().select_series(drv_test::product_id(DRV_SERIES_TOVAN));
        // A failed assertion returns from SetUp here, which leaves the calibration reader and the
        // notice callback unregistered.
        ASSERT_EQ(drv_if_t::get_instance().init_hardware(), 1);
        drv_amp_set_cali_reader(cali_amp_reader());  // the amplitude path's calibration, as at start-up
        cfg_main_instance()->register_info_msg(record_notice);
    }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new wv_env);

// The facade calls of that name on the channel, their arguments in order.
std::vector<std::string> calls(const std::string& name, int ch)
{
    // Journal order is kept, so a caller can compare the whole sequence. Switching channel 1 on
    // gives "open=0", "open=1"; calls for the other channel are left out.
    std::vector<std::string> out;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        if (op.name == name && op.ch == ch) {
            out.push_back(op.args);
        }
    }
    return out;
}

cfg_wv_main_t* wv(int ch) { return cfg_main_get_channel(ch); }

// Starts each test with both outputs off, external sources and trigger outputs off and empty logs.
// It does this through the channels' own setters, since the objects live for the whole process.
class WaveObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int ch = 0; ch < 2; ++ch) {
            wv(ch)->set_ch_switch(0);
            wv(ch)->init(ch);
            cfg_main_get_mod(ch)->set_source(0);
            cfg_main_get_sweep(ch)->set_source(0);
            cfg_main_get_sweep(ch)->set_trig_out(0);
            cfg_main_get_burst(ch)->set_source(0);
            // Burst counts 2 as "no trigger output", while 0 and 1 both drive it; sweep uses 0 for
            // off. A 0 here would leave the burst output claiming the connector.
            cfg_main_get_burst(ch)->set_trig_out(2);
        }
        cfg_main_get_sync()->set_state(0);
        cfg_main_get_sync()->set_ch(0);
        g_notices.clear();
        // Cleared last, because the setters above drive the simulator too. A test then finds only
        // its own calls in the journal.
        sim_fpga().clear_logs();
    }
    // The order follows the run-mode numbers: mode 0 sets element 0, mode 1 element 1, mode 2
    // element 2. Modulation running alone reads {1, 0, 0}.
    static std::vector<int> states(int ch)
    {
        return {cfg_main_get_mod(ch)->get_state(), cfg_main_get_sweep(ch)->get_state(),
                cfg_main_get_burst(ch)->get_state()};
    }
};

TEST_F(WaveObject, RunModeTableAndItsRefusals)
{
    // One request: the wave and harmonic switch in force, the run mode asked for, the expected
    // answer and what runs afterwards.
    struct mode_case {
        int type;
        int harmonics;
        int mode;
        int rc;
        std::vector<int> running;  // modulation, sweep, burst afterwards
    };
    // Shared by the refused rows and by the accepted mode 3, which also leaves nothing running.
    const std::vector<int> none{0, 0, 0};
    // Plain sine carries all three modes, but none once harmonics are on. Pulse refuses only
    // sweep, noise takes only burst, and DC takes nothing. The last row shows that mode 3 is
    // accepted even for noise, because it starts nothing.
    const mode_case cases[] = {
        {CFG_WAVE_SINE, 0, 0, RESULT_OK, {1, 0, 0}},
        {CFG_WAVE_SINE, 0, 1, RESULT_OK, {0, 1, 0}},
        {CFG_WAVE_SINE, 0, 2, RESULT_OK, {0, 0, 1}},
        {CFG_WAVE_SINE, 1, 0, RESULT_REFUSED, none},
        {CFG_WAVE_SINE, 1, 1, RESULT_REFUSED, none},
        {CFG_WAVE_SINE, 1, 2, RESULT_REFUSED, none},
        {CFG_WAVE_SQUARE, 0, 1, RESULT_OK, {0, 1, 0}},
        {CFG_WAVE_RAMP, 0, 0, RESULT_OK, {1, 0, 0}},
        {CFG_WAVE_PULSE, 0, 0, RESULT_OK, {1, 0, 0}},
        {CFG_WAVE_PULSE, 0, 1, RESULT_REFUSED, none},
        {CFG_WAVE_PULSE, 0, 2, RESULT_OK, {0, 0, 1}},
        {CFG_WAVE_NOISE, 0, 0, RESULT_REFUSED, none},
        {CFG_WAVE_NOISE, 0, 1, RESULT_REFUSED, none},
        {CFG_WAVE_NOISE, 0, 2, RESULT_OK, {0, 0, 1}},
        {CFG_WAVE_DC, 0, 0, RESULT_REFUSED, none},
        {CFG_WAVE_DC, 0, 1, RESULT_REFUSED, none},
        {CFG_WAVE_DC, 0, 2, RESULT_REFUSED, none},
        {CFG_WAVE_ARB, 0, 1, RESULT_OK, {0, 1, 0}},
        {CFG_WAVE_NOISE, 0, 3, RESULT_OK, none},
    };
    for (const mode_case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type) + " harmonics " + std::to_string(c.harmonics) + " mode " +
                     std::to_string(c.mode));
        cfg_wv_main_t* w = wv(0);
        // Back to no run mode before the wave changes; otherwise selecting a wave the old mode
        // cannot carry would change the mode by itself and blur the starting point.
        w->set_wave_switch(CFG_WAVE_SWITCH_NONE);
        // The harmonic switch selects the sine wave itself.
        w->set_harmonic_switch(c.harmonics);
        // Has to follow the harmonic switch. In the other order every row would be tested as sine.
        w->set_current_basic_wave(c.type);
        // Another mode running first: the switch turns it off either way.
        w->set_wave_switch(c.mode == 2 ? 0 : 2);
        // Rows asking for mode 2 start from modulation, the others from burst. For DC even that
        // first switch is refused, and the wave type must survive it either way.
        EXPECT_EQ(w->get_wave_type(), c.type);
        EXPECT_EQ(w->set_wave_switch(c.mode), c.rc);
        // A refused mode stays stored with nothing running.
        EXPECT_EQ(w->get_wave_switch(), c.mode);
        EXPECT_EQ(states(0), c.running);
        // The driver's copy takes the refused mode as well. Noise with sweep leaves run_mode at 1
        // although no sweep runs.
        EXPECT_EQ(drv_get_ch_wave_state()[0].run_mode, c.mode);
        // The refusal path must leave the gate as often as it entered it. A count left above zero
        // would keep the output closed through later changes.
        EXPECT_EQ(w->get_mute_count(), 0);
    }
}

// Differs from a refusal in the table: a known mode the wave cannot carry is stored, while an
// unknown number is turned away before anything is stored.
TEST_F(WaveObject, ARunModeOutsideTheTableIsRefusedAndKeepsTheOldOne)
{
    cfg_wv_main_t* w = wv(0);
    ASSERT_EQ(w->set_wave_switch(CFG_WAVE_SWITCH_SWEEP), RESULT_OK);
    sim_fpga().clear_logs();
    // The table ends at 3, so 4 and -1 are the nearest values outside it on either side, and 7
    // lies further out.
    for (int bad : {7, -1, 4}) {
        EXPECT_EQ(w->set_wave_switch(bad), RESULT_INVALID_PARAM);
        EXPECT_EQ(w->get_wave_switch(), CFG_WAVE_SWITCH_SWEEP);
    }
    EXPECT_EQ(states(0), (std::vector<int>{0, 1, 0}));
    EXPECT_EQ(drv_get_ch_wave_state()[0].run_mode, CFG_WAVE_SWITCH_SWEEP);
    // An empty journal means that not even the gate was closed: the range check comes before the
    // output is muted.
    EXPECT_TRUE(sim_fpga().journal().empty());
}

TEST_F(WaveObject, EachOutputSwitchClosesAndOpensTheGateOnce)
{
    cfg_wv_main_t* w = wv(1);
    w->set_ch_switch(1);
    // The first call mutes the output for the change. The second sets the gate from the new switch
    // value once the settings are in.
    EXPECT_EQ(calls("set_output_gate", 1), (std::vector<std::string>{"open=0", "open=1"}));
    EXPECT_TRUE(sim_fpga().decode_channel(1).output_on);
    EXPECT_TRUE(sim_fpga().decode_channel(1).gate_open);
    EXPECT_EQ(w->get_ch_switch(), 1);
    EXPECT_EQ(w->is_output_active(), 1);

    // Already on: the same re-apply, one closure.
    sim_fpga().clear_logs();
    w->set_ch_switch(1);
    EXPECT_EQ(calls("set_output_gate", 1), (std::vector<std::string>{"open=0", "open=1"}));
    // Setting the same value again is not skipped. The settings are applied and latched once more,
    // which callers can use to refresh the hardware.
    EXPECT_GE(sim_fpga().take_effect_count(), 1);

    sim_fpga().clear_logs();
    w->set_ch_switch(0);
    // Still two calls: closed for the change, then set from a switch that is now off. An "open=1"
    // anywhere in the list would let the output through for a moment.
    EXPECT_EQ(calls("set_output_gate", 1), (std::vector<std::string>{"open=0", "open=0"}));
    EXPECT_FALSE(sim_fpga().decode_channel(1).gate_open);
    EXPECT_EQ(w->is_output_active(), 0);
    // The gate of the channel that was not switched is never touched.
    EXPECT_TRUE(calls("set_output_gate", 0).empty());
}

TEST_F(WaveObject, AnApplyInsideAnOuterChangeLeavesTheGateClosedUntilItEnds)
{
    cfg_wv_main_t* w = wv(0);
    w->set_ch_switch(1);
    sim_fpga().clear_logs();
    w->mute_enter();
    w->apply();
    // The apply enters and leaves the mute itself, but the count only goes from 1 to 2 and back to
    // 1. Neither step reaches the gate, so the journal holds just the outer closure.
    EXPECT_EQ(calls("set_output_gate", 0), (std::vector<std::string>{"open=0"}));
    w->mute_leave();
    // The count reaches zero here, and the gate opens because the output switch is on.
    EXPECT_EQ(calls("set_output_gate", 0), (std::vector<std::string>{"open=0", "open=1"}));
    // A leave without an enter sets the gate from the output switch again.
    w->mute_leave();
    // The extra leave must stop at zero. A count of -1 would put the next enter and leave out of
    // step with the gate.
    EXPECT_EQ(w->get_mute_count(), 0);
    EXPECT_EQ(calls("set_output_gate", 0).back(), "open=1");
}

TEST_F(WaveObject, PolarityReachesTheDriverAndReoutputsTheOffset)
{
    cfg_wv_main_t* w = wv(0);
    w->set_ch_switch(1);
    // DC puts out nothing but its offset, so the repeated offset output shows up as an output_dc
    // call.
    w->set_current_basic_wave(CFG_WAVE_DC);
    w->set_offset(unit_value_t{1.5, UNIT_CODE_BASE});
    sim_fpga().clear_logs();
    // 0 is the inverted polarity, as the simulator's inverted flag confirms at the end of the
    // test.
    w->set_polarity(0);
    EXPECT_EQ(w->get_polarity(), 0);
    EXPECT_EQ(calls("set_polarity", 0), (std::vector<std::string>{"polarity=0"}));
    ASSERT_FALSE(calls("output_dc", 0).empty());
    // The test latches the pending settings itself before it reads the channel state.
    drv_if_t::get_instance().take_effect();
    EXPECT_TRUE(sim_fpga().channel_state(0).inverted);
}

TEST_F(WaveObject, SelectingAWaveTheRunningModeCannotCarryDropsToNone)
{
    cfg_wv_main_t* w = wv(0);
    ASSERT_EQ(w->set_wave_switch(CFG_WAVE_SWITCH_SWEEP), RESULT_OK);
    // This setter answers 1 for accepted and 0 for refused, unlike set_wave_switch with its RESULT
    // codes. The new wave wins here, and the mode gives way.
    EXPECT_EQ(w->set_current_basic_wave(CFG_WAVE_NOISE), 1);
    EXPECT_EQ(w->get_wave_switch(), CFG_WAVE_SWITCH_NONE);
    EXPECT_EQ(w->get_current_basic_wave(), CFG_WAVE_NOISE);

    // Burst is the one mode noise can carry, so going to sine and back to noise must leave it
    // alone.
    ASSERT_EQ(w->set_wave_switch(CFG_WAVE_SWITCH_BURST), RESULT_OK);
    EXPECT_EQ(w->set_current_basic_wave(CFG_WAVE_SINE), 1);
    w->set_current_basic_wave(CFG_WAVE_NOISE);
    EXPECT_EQ(w->get_wave_switch(), CFG_WAVE_SWITCH_BURST);

    // Sine with harmonics on cannot modulate.
    w->set_current_basic_wave(CFG_WAVE_SINE);
    ASSERT_EQ(w->set_wave_switch(CFG_WAVE_SWITCH_MOD), RESULT_OK);
    w->set_harmonic_switch(1);
    // The wave type does not change here, yet the mode still drops: the pair is checked on every
    // selection, with the harmonic switch as it stands then.
    EXPECT_EQ(w->set_current_basic_wave(CFG_WAVE_SINE), 1);
    EXPECT_EQ(w->get_wave_switch(), CFG_WAVE_SWITCH_NONE);

    // Types nobody sends are refused without a change.
    EXPECT_EQ(w->set_current_basic_wave(31), 0);
    EXPECT_EQ(w->set_current_basic_wave(-2), 0);
    EXPECT_EQ(w->get_current_basic_wave(), CFG_WAVE_SINE);
}

TEST_F(WaveObject, ChannelKeysAreWrittenLastAndLoadedWithinTheirDomain)
{
    const std::string file = "usr/config/wv_keys_test.xml";
    cfg_wv_main_t* w = wv(1);
    w->set_current_basic_wave(CFG_WAVE_SQUARE);
    w->set_wave_switch(CFG_WAVE_SWITCH_BURST);
    w->set_polarity(0);
    w->set_ch_switch(1);
    w->save(file);
    std::string text = vek_test::read_file(g_app + file);
    // Burst is stored as its number, 2. The element name below is the spelling used in the file,
    // so a different spelling here would find nothing.
    size_t sw = text.find("<switch>2</switch>");
    size_t pol = text.find("<poarity>0</poarity>");
    ASSERT_NE(sw, std::string::npos) << text;
    ASSERT_NE(pol, std::string::npos) << text;
    // This also fails when the harmonic node is missing, since npos is larger than any real
    // position.
    EXPECT_LT(text.find("harmonic_phase_10_node"), sw);
    EXPECT_LT(sw, pol);
    // A save writes only the channel it is called on.
    EXPECT_EQ(text.find("ch_0"), std::string::npos);

    // A load stores without switching; the output switch is not touched.
    w->set_wave_switch(CFG_WAVE_SWITCH_NONE);
    // Both values are moved away from the saved ones, so that the load has something visible to
    // change.
    w->set_polarity(1);
    sim_fpga().clear_logs();
    w->load(file);
    EXPECT_EQ(w->get_wave_switch(), CFG_WAVE_SWITCH_BURST);
    EXPECT_EQ(w->get_polarity(), 0);
    EXPECT_EQ(w->get_ch_switch(), 1);
    // Burst is the stored mode again, but nothing starts until an apply.
    EXPECT_EQ(states(1), (std::vector<int>{0, 0, 0}));
    EXPECT_TRUE(calls("set_polarity", 1).empty());

    // Out-of-domain values keep the values in force.
    cfg_lib_xml_t(file, "").set_node_and_content("ch_1:wv_main:switch:", "7");
    // Each path names channel, object and key, ending with a colon. Neither 7 nor -3 is a
    // permitted value, so the burst mode and polarity 0 from the first load stay in force.
    cfg_lib_xml_t(file, "").set_node_and_content("ch_1:wv_main:poarity:", "-3");
    w->load(file);
    EXPECT_EQ(w->get_wave_switch(), CFG_WAVE_SWITCH_BURST);
    EXPECT_EQ(w->get_polarity(), 0);
}

// The file is edited to pair noise with sweep, so the pair arrives by a load instead of through
// set_wave_switch. Apply then starts nothing but keeps the stored mode, whereas selecting a wave
// would have dropped it to none.
TEST_F(WaveObject, AStoredModeTheWaveCannotCarryStaysStoredAfterApply)
{
    cfg_wv_main_t* w = wv(0);
    w->set_current_basic_wave(CFG_WAVE_NOISE);
    const std::string file = "usr/config/wv_apply_test.xml";
    w->save(file);
    cfg_lib_xml_t(file, "").set_node_and_content("ch_0:wv_main:switch:", "1");
    w->load(file);
    w->apply();
    EXPECT_EQ(w->get_wave_switch(), CFG_WAVE_SWITCH_SWEEP);
    EXPECT_EQ(states(0), (std::vector<int>{0, 0, 0}));
}

TEST_F(WaveObject, CopyKeepsTheDestinationsKeys)
{
    const std::string file = "usr/config/wv_copy_test.xml";
    wv(0)->set_wave_switch(CFG_WAVE_SWITCH_SWEEP);
    // The destination comes first and the source second: channel 1 takes over the sweep mode set
    // on channel 0.
    ASSERT_EQ(cfg_main_instance()->copy_ch_parameters(1, 0), RESULT_OK);
    EXPECT_EQ(wv(1)->get_wave_switch(), CFG_WAVE_SWITCH_SWEEP);
    wv(1)->save(file);
    std::string text = vek_test::read_file(g_app + file);
    // The copy brings values only. If the source's key prefix came along, channel 1 would save
    // itself under ch_0 and overwrite the other channel's settings.
    EXPECT_NE(text.find("<ch_1>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<ch_0>"), std::string::npos) << text;
}

// --- interlock -----------------------------------------------------------------

class Interlock : public WaveObject {
protected:
    static cfg_mode_interlock_t* lock() { return cfg_main_get_mode_interlock(); }
    // Plain integer lists, so that a test can compare all notices, their order and their number in
    // one expectation.
    static std::vector<std::vector<int>> notices()
    {
        std::vector<std::vector<int>> out;
        for (const cfg_info_record_t& r : g_notices) {
            out.push_back({r.kind, r.detail1, r.detail2});
        }
        return out;
    }
    // The feature's setters store, then call their hook, as the mode models do.
    static void sweep_source(int ch, int s)
    {
        cfg_main_get_sweep(ch)->set_source(s);
        lock()->on_sweep_source(ch, s);
    }
    static void burst_source(int ch, int s)
    {
        cfg_main_get_burst(ch)->set_source(s);
        lock()->on_burst_source(ch, s);
    }
    // The other way round from sweep and burst: the hook settles conflicts while the old source is
    // still stored, and the new source is stored afterwards.
    static void mod_source(int ch, int s)
    {
        lock()->on_mod_source(ch, s);
        cfg_main_get_mod(ch)->set_source(s);
    }
};

TEST_F(Interlock, SharedInputAndConflictsSwitchTheOtherFeatureOffWithANotice)
{
    wv(0)->set_wave_switch(CFG_WAVE_SWITCH_SWEEP);
    wv(1)->set_wave_switch(CFG_WAVE_SWITCH_BURST);
    sweep_source(0, 1);
    // External sweep and burst sources share the input.
    burst_source(1, 1);
    // Both external sources stay on and no notice is raised.
    EXPECT_EQ(cfg_main_get_sweep(0)->get_source(), 1);
    EXPECT_TRUE(notices().empty());

    wv(1)->set_wave_switch(CFG_WAVE_SWITCH_MOD);
    // Only the modulation source below may account for the notice, not the run-mode change before
    // it.
    g_notices.clear();
    mod_source(1, 1);
    EXPECT_EQ(cfg_main_get_sweep(0)->get_source(), 0);
    // Kind 7 reports that a sweep source was switched off. Modulation cannot share the input with
    // the sweep of the other channel, and the latest request wins.
    EXPECT_EQ(notices(), (std::vector<std::vector<int>>{{7, 0, 0}}));
}

TEST_F(Interlock, OwnTriggerOutputWinsOverOwnSourceAndOverTheOtherChannels)
{
    wv(0)->set_wave_switch(CFG_WAVE_SWITCH_SWEEP);
    sweep_source(0, 1);
    cfg_main_get_sweep(0)->set_trig_out(1);
    lock()->on_sweep_trig_out(0, 1);
    // Sweep source and sweep trigger output exclude each other even within one channel; the one
    // set last stays.
    EXPECT_EQ(cfg_main_get_sweep(0)->get_source(), 0);
    EXPECT_EQ(notices(), (std::vector<std::vector<int>>{{7, 0, 0}}));

    g_notices.clear();
    wv(0)->set_wave_switch(CFG_WAVE_SWITCH_BURST);
    wv(1)->set_wave_switch(CFG_WAVE_SWITCH_BURST);
    cfg_main_get_burst(0)->set_trig_out(0);
    cfg_main_get_burst(1)->set_trig_out(1);
    lock()->on_burst_trig_out(1, 1);
    // Both 0 and 1 are active burst trigger outputs, so channel 0 has to give way and falls to 2,
    // its off value. Kind 10 tells the UI.
    EXPECT_EQ(cfg_main_get_burst(0)->get_trig_out(), 2);
    EXPECT_EQ(cfg_main_get_burst(1)->get_trig_out(), 1);
    EXPECT_EQ(notices(), (std::vector<std::vector<int>>{{10, 0, 0}}));
}

TEST_F(Interlock, TheSyncOutputGoesFirstAndChannelOneIsNotExamined)
{
    wv(1)->set_wave_switch(CFG_WAVE_SWITCH_SWEEP);
    // Both on at once, as a settings file can leave them: a load claims nothing.
    const std::string both_on = "usr/config/trig_out_on.xml";
    vek_test::write_file(g_app + both_on,
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vek_config><ch_1><sweep>"
                         "<trig_out>1</trig_out></sweep></ch_1></vek_config>\n");
    // Each number is the feature making the claim, matched to its hook in the switch below.
    // Whichever hook and channel it is, the outcome must be the same.
    for (int kind : {5, 7, 8, 9, 10}) {
        SCOPED_TRACE(kind);
        // Switching the sync output on claims the connector: the trigger
        // output comes after it.
        cfg_main_get_sync()->set_state(1);
        cfg_main_get_sweep(1)->load(both_on);
        // Without this precondition the last check of the loop would say nothing about the
        // examination order.
        ASSERT_EQ(cfg_main_get_sweep(1)->get_trig_out(), 1);
        g_notices.clear();
        switch (kind) {
        case 5: lock()->on_mod_source(0, 1); break;
        case 7: lock()->on_sweep_source(0, 1); break;
        case 8: lock()->on_sweep_trig_out(1, 1); break;
        case 9: lock()->on_burst_source(1, 1); break;
        default: lock()->on_burst_trig_out(0, 1); break;
        }
        EXPECT_EQ(cfg_main_get_sync()->get_state(), 0);
        // Exactly one notice, kind 6 for the sync output. The search ends at the first conflict it
        // finds.
        EXPECT_EQ(notices(), (std::vector<std::vector<int>>{{6, 0, 0}}));
        // Channel 1's trigger output is still on, so one claim removes one holder, not every
        // holder.
        EXPECT_EQ(cfg_main_get_sweep(1)->get_trig_out(), 1);
    }
}

TEST_F(Interlock, TwoChannelsMayModulateFromTheExternalInput)
{
    // Asked directly, before either channel has an external source.
    EXPECT_EQ(lock()->find_conflict(0, 1, 5), CFG_INTERLOCK_NONE);
    wv(0)->set_wave_switch(CFG_WAVE_SWITCH_MOD);
    wv(1)->set_wave_switch(CFG_WAVE_SWITCH_MOD);
    mod_source(0, 1);
    mod_source(1, 1);
    // Two channels may modulate from the external input.
    EXPECT_EQ(cfg_main_get_mod(0)->get_source(), 1);
    // Modulation against modulation is the permitted pair, while an external sweep source on the
    // other channel would have been switched off with a notice.
    EXPECT_TRUE(notices().empty());
}

TEST_F(Interlock, ARunModeChangeClearsTheOtherChannelWithoutANotice)
{
    wv(1)->set_wave_switch(CFG_WAVE_SWITCH_SWEEP);
    sweep_source(1, 1);
    cfg_main_get_sweep(1)->set_trig_out(1);
    cfg_main_get_sweep(0)->set_trig_out(1);
    // Leaves the run-mode change as the only possible cause of a notice.
    g_notices.clear();
    // Channel 0 changes to sweep with its trigger output on.
    wv(0)->set_wave_switch(CFG_WAVE_SWITCH_SWEEP);
    // Channel 1 loses its external source and its trigger output in one go, and channel 0 keeps
    // its own. A setter's hook would have removed one holder and reported it.
    EXPECT_EQ(cfg_main_get_sweep(1)->get_source(), 0);
    EXPECT_EQ(cfg_main_get_sweep(1)->get_trig_out(), 0);
    EXPECT_EQ(cfg_main_get_sweep(0)->get_trig_out(), 1);
    EXPECT_TRUE(notices().empty());

    // Run mode none with the sync output on channel 0: channel 1's burst
    // source and trigger output are cleared.
    // (The sync output cannot be on while its channel sweeps.) The burst's
    // own setters would take the connectors from the sync output, so the
    // conflicting burst settings come from a recalled settings file.
    wv(1)->set_wave_switch(CFG_WAVE_SWITCH_BURST);
    wv(0)->set_wave_switch(CFG_WAVE_SWITCH_MOD);
    cfg_main_get_sync()->set_ch(0);
    // Accepted because channel 0 modulates at this point. The assertion guards the last part of
    // the test, which needs the sync output on.
    ASSERT_EQ(cfg_main_get_sync()->set_state(1), 1);
    const std::string recalled = "usr/config/wv_burst_recalled.xml";
    cfg_lib_xml_t(recalled, "").set_node_and_content("ch_1:burst:source:", "1");
    cfg_lib_xml_t(recalled, "").set_node_and_content("ch_1:burst:trig_out:", "0");
    cfg_main_get_burst(1)->load(recalled);
    // Confirms that the load kept the conflicting source, so the clearing below is the run-mode
    // change's doing.
    ASSERT_EQ(cfg_main_get_burst(1)->get_source(), 1);
    wv(0)->set_wave_switch(CFG_WAVE_SWITCH_NONE);
    EXPECT_EQ(cfg_main_get_burst(1)->get_source(), 0);
    // 2 is off for burst; the recalled 0 was an active output.
    EXPECT_EQ(cfg_main_get_burst(1)->get_trig_out(), 2);
    // The sync output belongs to the channel whose mode changed, so it is the side that stays.
    EXPECT_EQ(cfg_main_get_sync()->get_state(), 1);
    EXPECT_TRUE(notices().empty());
}

}  // namespace

namespace {

// A loaded value outside the limits is stored as read, but the apply that
// follows every load re-checks it before anything reaches the FPGA.
TEST_F(WaveObject, ALoadedValueBeyondItsLimitIsClampedBeforeItIsOutput)
{
    const std::string file = "usr/config/wv_limit_test.xml";
    cfg_wv_main_t* w = wv(0);
    w->save(file);
    cfg_lib_xml_t(file, "").set_node_and_content("ch_0:bswv:amp:", "1000.000000");
    cfg_lib_xml_t(file, "").set_node_and_content("ch_0:bswv:frq:", "1000000000000.000000");
    w->load(file);
    // Has to come between the load and the switch-on, so the output opens only with re-checked
    // values.
    w->apply();
    w->set_ch_switch(1);
    unit_value_t amp{}, frq{};
    w->get_amp(&amp);
    w->get_frq(&frq);
    // Compared with the loaded value instead of a fixed limit, so the test holds when the limits
    // differ.
    EXPECT_LT(amp.value, 1000);
    EXPECT_LT(frq.value, 1e12);
    sim_channel_state_t out = sim_fpga().channel_state(0);
    // The output must follow the corrected setting, not the loaded one. The tolerances scale with
    // the value: one part in a thousand for amplitude, one in a million for frequency.
    EXPECT_NEAR(out.amplitude, amp.value, amp.value * 1e-3);
    EXPECT_NEAR(out.frequency, frq.value, frq.value * 1e-6);
}

}  // namespace
