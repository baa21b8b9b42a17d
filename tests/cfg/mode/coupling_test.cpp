// Channel coupling and tracking through the running Config task: coupling
// by ratio and by deviation from either channel as the current one, the
// coupled ranges with their codes, phase wrapping, the refusals while
// tracking, tracking's copy and replay, and register 10 with the DDS
// phase-reset pulses in the simulated FPGA.
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/root/cfg_main.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/result.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_fpga.h"
#include "platform/vek_paths.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"

namespace {

const int FRQ = CFG_COUPLING_FRQ;
const int AMP = CFG_COUPLING_AMP;
const int PHASE = CFG_COUPLING_PHASE;

double frq(int ch)
{
    double v = 0;
    int unit = 0;
    cfg_if_get_bswv_frq(ch, &v, &unit);
    return v;
}

double amp(int ch)
{
    double v = 0;
    int unit = 0;
    cfg_if_get_bswv_amp(ch, &v, &unit);
    return v;
}

double phase(int ch)
{
    double v = 0;
    int unit = 0;
    cfg_if_get_bswv_phase(ch, &v, &unit);
    return v;
}

bool global_bit(uint16_t bit) { return (sim_fpga().reg(DRV_REG_GLOBAL_CTRL) & bit) != 0; }

std::string g_app;

unit_value_t base(double v) { return unit_value_t{v, UNIT_CODE_BASE}; }

class Coupling : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_app = vek_test::start_config_task(vek_test::cfg_env_options{}); }

    // Every coupling off at its defaults, both channels a 1 kHz sine, CH1 current.
    void SetUp() override
    {
        ASSERT_EQ(cfg_if_set_coupling_track(0), RESULT_OK);
        for (int t = 0; t < 3; ++t) {
            ASSERT_EQ(cfg_if_set_coupling_switch(t, 0), RESULT_OK);
            ASSERT_EQ(cfg_if_set_coupling_mode(t, CFG_COUPLING_MODE_DEVIATION), RESULT_OK);
            cfg_if_set_coupling_ratio(t, 1.0);
            cfg_if_set_coupling_dev(t, base(0));
        }
        ASSERT_EQ(cfg_if_set_channel_mode(CFG_CHANNEL_MODE_PHASE_LOCKED), RESULT_OK);
        for (int ch = 0; ch < 2; ++ch) {
            ASSERT_EQ(cfg_if_set_current_bswv(ch, CFG_WAVE_SINE), RESULT_OK);
            cfg_if_set_bswv_frq(ch, 1000, UNIT_CODE_BASE);
            cfg_if_set_bswv_amp(ch, 1, UNIT_CODE_BASE);
            cfg_if_set_bswv_phase(ch, 0, UNIT_CODE_BASE);
        }
        ASSERT_EQ(cfg_if_set_current_ch(0), RESULT_OK);
    }
};

TEST_F(Coupling, RatioAndDeviationFromEitherChannelAsTheCurrentOne)
{
    struct coupling_case {
        const char* name;
        int type;
        int mode;
        double factor;  // ratio or deviation
        int current;
        double set;
        double other;  // what the other channel then holds
    };
    const coupling_case cases[] = {
        {"frequency ratio from CH1", FRQ, CFG_COUPLING_MODE_RATIO, 2, 0, 1000, 2000},
        {"frequency ratio from CH2", FRQ, CFG_COUPLING_MODE_RATIO, 2, 1, 1000, 500},
        {"frequency deviation from CH1", FRQ, CFG_COUPLING_MODE_DEVIATION, 100, 0, 1000, 1100},
        {"frequency deviation from CH2", FRQ, CFG_COUPLING_MODE_DEVIATION, 100, 1, 1000, 900},
        {"amplitude ratio from CH1", AMP, CFG_COUPLING_MODE_RATIO, 0.5, 0, 2, 1},
        {"amplitude deviation from CH2", AMP, CFG_COUPLING_MODE_DEVIATION, 0.5, 1, 2, 1.5},
    };
    for (const coupling_case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_EQ(cfg_if_set_coupling_switch(c.type, 1), RESULT_OK);
        ASSERT_EQ(cfg_if_set_coupling_mode(c.type, c.mode), RESULT_OK);
        if (c.mode == CFG_COUPLING_MODE_RATIO) {
            ASSERT_EQ(cfg_if_set_coupling_ratio(c.type, c.factor), RESULT_OK);
        } else {
            ASSERT_EQ(cfg_if_set_coupling_dev(c.type, base(c.factor)), RESULT_OK);
        }
        ASSERT_EQ(cfg_if_set_current_ch(c.current), RESULT_OK);
        auto set = c.type == FRQ ? cfg_if_set_bswv_frq : cfg_if_set_bswv_amp;
        auto get = c.type == FRQ ? frq : amp;
        EXPECT_GE(set(c.current, c.set, UNIT_CODE_BASE), 0);
        EXPECT_NEAR(get(c.current), c.set, 1e-9);
        EXPECT_NEAR(get(1 - c.current), c.other, 1e-9);
        // The channel that is not the current one changes alone.
        EXPECT_GE(set(1 - c.current, c.other * 1.25, UNIT_CODE_BASE), 0);
        EXPECT_NEAR(get(c.current), c.set, 1e-9);
    }
}

TEST_F(Coupling, SwitchingOnMovesTheOtherChannelAndEqualFrequenciesAreSpecial)
{
    cfg_if_set_bswv_frq(1, 5000, UNIT_CODE_BASE);
    EXPECT_TRUE(global_bit(DRV_GLOBAL_EN_RESET_DDS));
    ASSERT_EQ(cfg_if_set_coupling_switch(FRQ, 1), RESULT_OK);
    EXPECT_NEAR(frq(1), 1000, 1e-9);
    EXPECT_TRUE(global_bit(DRV_GLOBAL_SPECIAL_COUPLING));
    EXPECT_FALSE(global_bit(DRV_GLOBAL_EN_RESET_DDS));
    EXPECT_EQ(cfg_if_get_track_or_special_coupling(), 0);
    // A deviation other than 0 is plain coupling, locked again.
    ASSERT_EQ(cfg_if_set_coupling_dev(FRQ, base(10)), RESULT_OK);
    EXPECT_NEAR(frq(1), 1010, 1e-9);
    EXPECT_FALSE(global_bit(DRV_GLOBAL_SPECIAL_COUPLING));
    EXPECT_TRUE(global_bit(DRV_GLOBAL_EN_RESET_DDS));
    // Switching off leaves both values as they are.
    ASSERT_EQ(cfg_if_set_coupling_switch(FRQ, 0), RESULT_OK);
    EXPECT_NEAR(frq(1), 1010, 1e-9);
}

TEST_F(Coupling, SwitchesClearedByTheTrackingSwitchResyncTheBoard)
{
    auto special_on = [] {
        ASSERT_EQ(cfg_if_set_coupling_switch(FRQ, 1), RESULT_OK);
        ASSERT_TRUE(global_bit(DRV_GLOBAL_SPECIAL_COUPLING));
        ASSERT_FALSE(global_bit(DRV_GLOBAL_EN_RESET_DDS));
    };
    // Tracking off while it was off: the switches clear, and so does the board.
    special_on();
    ASSERT_EQ(cfg_if_set_coupling_track(0), RESULT_OK);
    EXPECT_EQ(cfg_if_get_coupling_switch(FRQ), 0);
    EXPECT_FALSE(global_bit(DRV_GLOBAL_SPECIAL_COUPLING));
    EXPECT_TRUE(global_bit(DRV_GLOBAL_EN_RESET_DDS));

    // Tracking on whose channel copy fails: the same.
    special_on();
    const std::string name = "resync_gone.bin";
    vek_test::write_file(g_app + "usr/usr/" + name, std::string(2048, '\x01'));
    ASSERT_GE(cfg_if_set_arb_usr_defined_wave(0, VEK_INSTALL_DIR "usr/usr/" + name), 0);
    ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_ARB), RESULT_OK);
    std::remove((g_app + "usr/usr/" + name).c_str());
    EXPECT_LT(cfg_if_set_coupling_track(1), 0);
    EXPECT_EQ(cfg_if_get_coupling_switch(FRQ), 0);
    EXPECT_FALSE(global_bit(DRV_GLOBAL_SPECIAL_COUPLING));
}

TEST_F(Coupling, RangesClampWithTheirCodes)
{
    struct ratio_case {
        int type;
        double ratio;
        int code;
        double stored;
    };
    const ratio_case ratios[] = {
        {FRQ, 0, RESULT_BELOW_MIN, 1e-6},
        {AMP, 5000, RESULT_ABOVE_MAX, 1000},
        {PHASE, 200, RESULT_ABOVE_MAX, 100},
        {FRQ, 3, RESULT_OK, 3},
    };
    for (const ratio_case& c : ratios) {
        EXPECT_EQ(cfg_if_set_coupling_ratio(c.type, c.ratio), c.code) << c.type;
        EXPECT_DOUBLE_EQ(cfg_if_get_coupling_ratio(c.type), c.stored);
    }
    EXPECT_EQ(cfg_if_set_coupling_ratio(3, 2), 0);
    EXPECT_EQ(cfg_if_get_coupling_switch(3), 0);
    EXPECT_DOUBLE_EQ(cfg_if_get_coupling_ratio(3), 0.0);
    // The phase deviation spans the two phase ranges.
    EXPECT_EQ(cfg_if_set_coupling_dev(PHASE, base(1000)), RESULT_ABOVE_MAX);
    EXPECT_DOUBLE_EQ(cfg_if_get_coupling_dev(PHASE).value, 720);
    EXPECT_EQ(cfg_if_get_coupling_dev(PHASE).unit, UNIT_CODE_BASE);

    // Ratio 4: the base channel's range ends at a quarter of the maximum.
    const double max = cfg_main_get_bswv(1)->get_max_frq();
    ASSERT_EQ(cfg_if_set_coupling_switch(FRQ, 1), RESULT_OK);
    ASSERT_EQ(cfg_if_set_coupling_mode(FRQ, CFG_COUPLING_MODE_RATIO), RESULT_OK);
    ASSERT_EQ(cfg_if_set_coupling_ratio(FRQ, 4), RESULT_OK);
    EXPECT_EQ(cfg_if_set_bswv_frq(0, max, UNIT_CODE_BASE), RESULT_ABOVE_MAX);
    EXPECT_NEAR(frq(0), max / 4, max * 1e-12);
    EXPECT_NEAR(frq(1), max, max * 1e-12);
    // From the other channel, below its range (4 x the base minimum).
    ASSERT_EQ(cfg_if_set_current_ch(1), RESULT_OK);
    const double min = cfg_main_get_bswv(0)->get_min_frq();
    EXPECT_EQ(cfg_if_set_bswv_frq(1, 0, UNIT_CODE_BASE), RESULT_BELOW_MIN);
    EXPECT_NEAR(frq(1), std::max(min * 4, cfg_main_get_bswv(1)->get_min_frq()), 1e-9);

    // Modes and phase modes outside 0 and 1 are refused.
    EXPECT_EQ(cfg_if_set_coupling_mode(FRQ, 2), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_get_coupling_mode(FRQ), CFG_COUPLING_MODE_RATIO);
    EXPECT_EQ(cfg_if_set_channel_mode(2), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_get_channel_mode(), CFG_CHANNEL_MODE_PHASE_LOCKED);
}

TEST_F(Coupling, PhaseWrapsAndFollowsByDeviation)
{
    ASSERT_EQ(cfg_if_set_coupling_switch(PHASE, 1), RESULT_OK);
    ASSERT_EQ(cfg_if_set_coupling_dev(PHASE, base(30)), RESULT_OK);
    EXPECT_NEAR(phase(1), 30, 1e-9);
    EXPECT_GE(cfg_if_set_bswv_phase(0, 370, UNIT_CODE_BASE), 0);
    EXPECT_NEAR(phase(0), 10, 1e-9);
    EXPECT_NEAR(phase(1), 40, 1e-9);
    EXPECT_GE(cfg_if_set_bswv_phase(0, -30, UNIT_CODE_BASE), 0);
    EXPECT_NEAR(phase(0), -30, 1e-9);
    EXPECT_NEAR(phase(1), 0, 1e-9);
}

TEST_F(Coupling, TrackingCopiesRefusesAndReplays)
{
    cfg_if_set_bswv_frq(0, 2500, UNIT_CODE_BASE);
    cfg_if_set_bswv_amp(0, 3, UNIT_CODE_BASE);
    ASSERT_EQ(cfg_if_set_current_ch(1), RESULT_OK);
    ASSERT_EQ(cfg_if_set_coupling_track(1), RESULT_OK);
    EXPECT_EQ(cfg_if_get_coupling_track(), 1);
    EXPECT_EQ(cfg_if_get_current_ch(), 0);
    EXPECT_NEAR(frq(1), 2500, 1e-9);
    EXPECT_NEAR(amp(1), 3, 1e-9);
    EXPECT_EQ(cfg_if_get_coupling_switch(PHASE), 1);
    EXPECT_TRUE(global_bit(DRV_GLOBAL_TRACK_OR_SPECIAL_COUPLING) == false);
    EXPECT_FALSE(global_bit(DRV_GLOBAL_EN_RESET_DDS));

    // Each refusal changes nothing.
    struct refusal_t {
        const char* name;
        int (*run)();
    };
    const refusal_t refusals[] = {
        {"frequency mode", [] { return cfg_if_set_coupling_mode(FRQ, CFG_COUPLING_MODE_RATIO); }},
        {"amplitude mode", [] { return cfg_if_set_coupling_mode(AMP, CFG_COUPLING_MODE_DEVIATION); }},
        {"phase ratio mode", [] { return cfg_if_set_coupling_mode(PHASE, CFG_COUPLING_MODE_RATIO); }},
        {"frequency ratio", [] { return cfg_if_set_coupling_ratio(FRQ, 2); }},
        {"phase ratio", [] { return cfg_if_set_coupling_ratio(PHASE, 2); }},
        {"frequency deviation", [] { return cfg_if_set_coupling_dev(FRQ, base(5)); }},
        {"amplitude deviation", [] { return cfg_if_set_coupling_dev(AMP, base(0.5)); }},
        {"frequency switch on", [] { return cfg_if_set_coupling_switch(FRQ, 1); }},
        {"amplitude switch on", [] { return cfg_if_set_coupling_switch(AMP, 1); }},
    };
    for (const refusal_t& r : refusals) {
        EXPECT_EQ(r.run(), RESULT_REFUSED) << r.name;
    }
    EXPECT_EQ(cfg_if_get_coupling_mode(FRQ), CFG_COUPLING_MODE_DEVIATION);
    EXPECT_EQ(cfg_if_get_coupling_mode(PHASE), CFG_COUPLING_MODE_DEVIATION);
    EXPECT_DOUBLE_EQ(cfg_if_get_coupling_ratio(FRQ), 1.0);
    EXPECT_DOUBLE_EQ(cfg_if_get_coupling_dev(FRQ).value, 0.0);
    EXPECT_EQ(cfg_if_get_coupling_switch(FRQ), 0);
    EXPECT_EQ(cfg_if_get_coupling_switch(AMP), 0);
    EXPECT_EQ(cfg_if_set_coupling_switch(AMP, 0), RESULT_OK);

    // The phase deviation is the offset between the tracked channels.
    EXPECT_EQ(cfg_if_set_coupling_dev(PHASE, base(90)), RESULT_OK);
    EXPECT_NEAR(phase(1), phase(0) + 90, 1e-9);

    // A change to CH1 reaches CH2 first, with one commit (the outputs on,
    // so the change reaches the hardware).
    ASSERT_EQ(cfg_if_set_ch_switch(0, 1), RESULT_OK);
    ASSERT_EQ(cfg_if_set_ch_switch(1, 1), RESULT_OK);
    sim_fpga().clear_logs();
    ASSERT_GE(cfg_if_set_bswv_amp(0, 2, UNIT_CODE_BASE), 0);
    std::vector<int> outputs;
    int commits = 0;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        if (op.name.compare(0, 7, "output_") == 0) {
            outputs.push_back(op.ch);
        }
        commits += op.name.compare(0, 11, "take_effect") == 0 ? 1 : 0;
    }
    ASSERT_FALSE(outputs.empty());
    EXPECT_EQ(outputs.front(), 1);
    EXPECT_EQ(outputs.back(), 0);
    EXPECT_EQ(commits, 1);
    EXPECT_NEAR(amp(1), 2, 1e-9);
    cfg_if_set_ch_switch(0, 0);
    cfg_if_set_ch_switch(1, 0);
    // One to CH2 stays there.
    ASSERT_GE(cfg_if_set_bswv_amp(1, 1.5, UNIT_CODE_BASE), 0);
    EXPECT_NEAR(amp(0), 2, 1e-9);
    EXPECT_NEAR(amp(1), 1.5, 1e-9);

    // Off: both keep their settings, every coupling off.
    ASSERT_EQ(cfg_if_set_coupling_track(0), RESULT_OK);
    EXPECT_EQ(cfg_if_get_coupling_switch(PHASE), 0);
    EXPECT_NEAR(amp(1), 1.5, 1e-9);
    EXPECT_TRUE(global_bit(DRV_GLOBAL_EN_RESET_DDS));
}

TEST_F(Coupling, ACopyThatCannotLoadTheArbitraryWaveLeavesTrackingOff)
{
    // CH1 plays a user wave whose file is gone by the time of the copy.
    const std::string name = "track_gone.bin";
    vek_test::write_file(g_app + "usr/usr/" + name, std::string(2048, '\x01'));
    ASSERT_GE(cfg_if_set_arb_usr_defined_wave(0, VEK_INSTALL_DIR "usr/usr/" + name), 0);
    ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_ARB), RESULT_OK);
    ASSERT_FALSE(cfg_if_get_arb_usr_defined_wave(0).empty());
    std::remove((g_app + "usr/usr/" + name).c_str());
    EXPECT_LT(cfg_if_set_coupling_track(1), 0);
    EXPECT_EQ(cfg_if_get_coupling_track(), 0);
    EXPECT_EQ(cfg_if_get_coupling_switch(PHASE), 0);
    EXPECT_EQ(cfg_if_get_current_bswv(1), CFG_WAVE_SINE);
    // The replay stays off: CH2 keeps its own settings.
    cfg_if_set_bswv_amp(0, 2.5, UNIT_CODE_BASE);
    EXPECT_NEAR(amp(1), 1, 1e-9);
}

// Pulses of each channel's DDS phase reset during the call.
std::vector<int> pulses_during(const std::function<void()>& change)
{
    int before[2] = {sim_fpga().dds_reset_count(0), sim_fpga().dds_reset_count(1)};
    change();
    return {sim_fpga().dds_reset_count(0) - before[0], sim_fpga().dds_reset_count(1) - before[1]};
}

TEST_F(Coupling, RegisterTenAndPhaseResetsInEachState)
{
    auto wave_change = [] { cfg_if_set_current_bswv(0, CFG_WAVE_SQUARE); };
    auto frq_change = [] { cfg_if_set_bswv_frq(0, 1234, UNIT_CODE_BASE); };

    // Locked: en_reset_dds stays set; a bracketed change ends with CH1's
    // pulse, a frequency commit pulses CH1 inside the take effect. The
    // channel's modulation and burst, both off, also restart its phase at
    // each re-check of the carrier (once per frequency change, twice per
    // wave change).
    const int off_modes = 2;
    EXPECT_TRUE(global_bit(DRV_GLOBAL_EN_RESET_DDS));
    EXPECT_EQ(pulses_during(wave_change), (std::vector<int>{1 + 2 * off_modes, 0}));
    sim_fpga().clear_logs();
    EXPECT_EQ(pulses_during(frq_change), (std::vector<int>{1 + off_modes, 0}));
    std::vector<uint64_t> effects = sim_fpga().take_effect_seqs();
    std::vector<uint64_t> resets = sim_fpga().dds_reset_seqs(0);
    ASSERT_FALSE(effects.empty());
    EXPECT_GT(resets.back(), effects.back());
    EXPECT_FALSE(global_bit(DRV_GLOBAL_TRACK_OR_SPECIAL_COUPLING));

    // Synchronous (special coupling): set for the change only, both
    // channels pulsed when it is set and again when it is cleared.
    ASSERT_EQ(cfg_if_set_coupling_switch(FRQ, 1), RESULT_OK);
    EXPECT_TRUE(global_bit(DRV_GLOBAL_SPECIAL_COUPLING));
    EXPECT_FALSE(global_bit(DRV_GLOBAL_EN_RESET_DDS));
    EXPECT_EQ(pulses_during([] { cfg_if_set_current_bswv(0, CFG_WAVE_RAMP); }), (std::vector<int>{2 + 2 * off_modes, 2 + off_modes}));
    EXPECT_FALSE(global_bit(DRV_GLOBAL_EN_RESET_DDS));
    ASSERT_EQ(cfg_if_set_coupling_switch(FRQ, 0), RESULT_OK);
    EXPECT_FALSE(global_bit(DRV_GLOBAL_SPECIAL_COUPLING));

    // Independent: cleared at once, then only the off modes' re-checks pulse.
    EXPECT_EQ(pulses_during([] { cfg_if_set_channel_mode(CFG_CHANNEL_MODE_INDEPENDENT); }), (std::vector<int>{1, 1}));
    EXPECT_FALSE(global_bit(DRV_GLOBAL_EN_RESET_DDS));
    EXPECT_EQ(cfg_if_get_channel_mode(), CFG_CHANNEL_MODE_INDEPENDENT);
    EXPECT_EQ(cfg_if_get_enable_reset_dds(), CFG_CHANNEL_MODE_INDEPENDENT);
    EXPECT_EQ(pulses_during(wave_change), (std::vector<int>{2 * off_modes, 0}));
    EXPECT_EQ(pulses_during(frq_change), (std::vector<int>{off_modes, 0}));
    // The DDS-reset message writes the bit alone; 2 does nothing.
    EXPECT_EQ(cfg_if_set_enable_reset_dds(2), RESULT_OK);
    EXPECT_FALSE(global_bit(DRV_GLOBAL_EN_RESET_DDS));
    // The base channel cannot be chosen on this series.
    EXPECT_EQ(cfg_if_set_coupling_basic_ch(1), 0);
    EXPECT_EQ(cfg_if_get_coupling_basic_ch(), 0);
}

}  // namespace
