// The modulation messages through the running Config task on the simulated
// FPGA: the replay on the other channel while tracking and the single
// take-effect strobe, the DDS-reset bracket only for the messages that
// have it, refused channels, and the getters that fill the caller's
// objects.
#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/limits/cfg_bswv_type.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "platform/sim/sim_fpga.h"
#include "tests/support/cfg_task_env.h"

namespace {

// The suite runs one Config task for all of its tests, sends it messages through the cfg_if_ calls
// and judges each by its return code, by the getters and by the operations the simulated board has
// journalled. SetUp brings both channels to one known state and clears the journal, which
// otherwise keeps growing, so a test that counts the effect of a later message clears it again
// first. The helpers pick operations out of the journal by name.
std::string g_app;

// The unit comes back separately and is dropped here, so the result compares directly only with
// values set in UNIT_CODE_BASE.
double mod_frq(int ch)
{
    double v = 0;
    int unit = 0;
    cfg_if_get_mod_frq(ch, &v, &unit);
    return v;
}

// The channels of the modulation driver calls since the logs were cleared.
std::vector<int> mod_channels()
{
    std::vector<int> out;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        // Matching is by substring and keeps journal order and repeats. Strobes and DDS-reset
        // operations match none of the three, but an operation with "mode" in its name would be
        // picked up too.
        if (op.name.find("mod") != std::string::npos || op.name.find("fsk") != std::string::npos ||
            op.name.find("psk") != std::string::npos) {
            out.push_back(op.ch);
        }
    }
    return out;
}

int count_ops(const char* name)
{
    int n = 0;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        // The whole name must match here, unlike the substring search of mod_channels.
        n += op.name == name ? 1 : 0;
    }
    return n;
}

class ModMessages : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_app = vek_test::start_config_task(vek_test::cfg_env_options{}); }

    // Tracking off, both channels a 1 kHz sine with the output on, channel 1
    // modulating (AM), channel 2 not.
    void SetUp() override
    {
        // Tracking goes off first: with it on, a set on the master is replayed on the other
        // channel, and the two could not be brought to different states.
        ASSERT_EQ(cfg_if_set_coupling_track(0), RESULT_OK);
        for (int ch = 0; ch < 2; ++ch) {
            // The run mode is ended before the carrier changes, so a mode left by an earlier test
            // does not react to the new carrier.
            ASSERT_EQ(cfg_if_set_wave_switch(ch, CFG_WAVE_SWITCH_NONE), RESULT_OK);
            ASSERT_EQ(cfg_if_set_current_bswv(ch, CFG_WAVE_SINE), RESULT_OK);
            cfg_if_set_bswv_frq(ch, 1000, UNIT_CODE_BASE);
            ASSERT_EQ(cfg_if_set_ch_switch(ch, 1), RESULT_OK);
        }
        ASSERT_EQ(cfg_if_set_current_ch(0), RESULT_OK);
        ASSERT_EQ(cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_MOD), RESULT_OK);
        // The type comes after the wave switch because a channel that does not modulate refuses a
        // type.
        ASSERT_EQ(cfg_if_set_mod_type(0, 1), RESULT_OK);
        sim_fpga().clear_logs();
    }

    // Runs even when a failed assertion ended the test body early, so tracking does not leak into
    // the next test.
    void TearDown() override { cfg_if_set_coupling_track(0); }

    // Tracking on with channel 1 as the base: both channels modulate alike.
    static void track()
    {
        ASSERT_EQ(cfg_if_set_coupling_track(1), RESULT_OK);
        // SetUp left channel 2 without a run mode, so reading MOD here shows that switching
        // tracking on copied channel 1's mode.
        ASSERT_EQ(cfg_if_get_wave_switch(1), CFG_WAVE_SWITCH_MOD);
        sim_fpga().clear_logs();
    }
};

TEST_F(ModMessages, TheTrackingMasterChangesTheOtherChannelFirstWithOneStrobe)
{
    track();
    ASSERT_GE(cfg_if_set_mod_frq(0, 250, UNIT_CODE_BASE), 0);
    std::vector<int> chs = mod_channels();
    ASSERT_FALSE(chs.empty());
    // Channels are indices: front 1 and back 0 mean that the replay on channel 2 starts before the
    // master's calls and the master's come last. The single strobe afterwards covers both
    // channels.
    EXPECT_EQ(chs.front(), 1);
    EXPECT_EQ(chs.back(), 0);
    EXPECT_EQ(count_ops("take_effect"), 1);
    EXPECT_DOUBLE_EQ(mod_frq(0), 250);
    EXPECT_DOUBLE_EQ(mod_frq(1), 250);

    // A set on the other channel stays there.
    sim_fpga().clear_logs();
    ASSERT_GE(cfg_if_set_mod_frq(1, 400, UNIT_CODE_BASE), 0);
    // The loop would also pass on an empty list; the 400 read back below shows that the set did
    // happen.
    for (int ch : mod_channels()) {
        EXPECT_EQ(ch, 1);
    }
    EXPECT_DOUBLE_EQ(mod_frq(0), 250);
    EXPECT_DOUBLE_EQ(mod_frq(1), 400);
}

TEST_F(ModMessages, ARefusedSetStillStrobesOnce)
{
    // Channel 2 does not modulate: its type is refused and kept.
    int before = cfg_if_get_mod_type(1);
    // SetUp sets a type on channel 1 only, so channel 2's may come from an earlier test's
    // tracking; it is compared with the value read before, not with a constant.
    EXPECT_EQ(cfg_if_set_mod_type(1, 2), RESULT_REFUSED);
    EXPECT_EQ(cfg_if_get_mod_type(1), before);
    EXPECT_EQ(count_ops("take_effect"), 1);
}

TEST_F(ModMessages, OnlyTheBracketedMessagesOpenTheDdsResetBracket)
{
    // bracket tells whether the message must cause the pair of DDS-reset operations, one to enable
    // and one to disable.
    struct bracket_case {
        const char* name;
        std::function<int()> set;
        bool bracket;
    };
    unit_value_t psk_rate{300, UNIT_CODE_BASE};
    unit_value_t psk_phase{90, UNIT_CODE_BASE};
    // The cases run in this order on one state and build on each other: the FSK type is chosen
    // before the FSK rate and hop are sent.
    const bracket_case cases[] = {
        {"type", [] { return cfg_if_set_mod_type(0, 2); }, true},
        {"deviation", [] { return cfg_if_set_mod_deviation(0, 500); }, true},
        {"frequency", [] { return cfg_if_set_mod_frq(0, 150, UNIT_CODE_BASE); }, true},
        {"PWM frequency", [] { return cfg_if_set_pwm_frq(0, 160, UNIT_CODE_BASE); }, false},
        {"shape", [] { return cfg_if_set_mod_wave_id(0, 1); }, false},
        {"FSK type", [] { return cfg_if_set_mod_type(0, 5); }, true},
        {"FSK rate", [] { return cfg_if_set_mod_fsk_key_frq(0, 20, UNIT_CODE_BASE); }, true},
        {"FSK hop", [] { return cfg_if_set_mod_fsk_jump_frq(0, 5000, UNIT_CODE_BASE); }, true},
        {"ASK rate", [] { return cfg_if_set_mod_ask_key_frq(0, 30, UNIT_CODE_BASE); }, true},
        {"PSK rate", [&] { return cfg_if_set_mod_psk_key_frq(0, &psk_rate); }, true},
        {"PSK phase", [&] { return cfg_if_set_mod_psk_phase(0, &psk_phase); }, false},
        {"PSK polarity", [] { return cfg_if_set_mod_psk_polarity(0, 0); }, false},
        {"PWM duty deviation", [] { return cfg_if_set_pwm_deviation_duty(0, 10); }, false},
        {"PWM width deviation", [] { return cfg_if_set_pwm_deviation_width(0, 1e-5, UNIT_CODE_BASE); }, false},
    };
    track();
    for (const bracket_case& c : cases) {
        sim_fpga().clear_logs();
        // The return code is left unchecked; only the operations the message causes matter here.
        // Both counts are for the whole message, so the replay on the second channel must not
        // double them.
        c.set();
        // With tracking on, the bracket enables the DDS reset and disables it again.
        EXPECT_EQ(count_ops("set_enable_dds_reset"), c.bracket ? 2 : 0) << c.name;
        EXPECT_EQ(count_ops("take_effect"), 1) << c.name;
    }
    double percent = 0;
    EXPECT_GE(cfg_if_get_pwm_deviation_duty(0, &percent), 0);
    unit_value_t phase{};
    // The cases set phase and polarity on channel 1 only, so finding them on channel 2 proves the
    // replay. Polarity starts at -1 so that the 0 must come from the getter.
    EXPECT_EQ(cfg_if_get_mod_psk_phase(1, &phase), RESULT_OK);
    EXPECT_DOUBLE_EQ(phase.value, 90);
    int polarity = -1;
    EXPECT_EQ(cfg_if_get_mod_psk_polarity(1, &polarity), RESULT_OK);
    EXPECT_EQ(polarity, 0);
}

TEST_F(ModMessages, AChannelOtherThanOneOrTwoIsRefusedWithNothingTouched)
{
    std::vector<int16_t> samples;
    std::string name;
    double v = 0;
    int unit = 0;
    // Setters and getters are both covered, and the index 5 stands beside CFG_CH_NONE as a second
    // value out of range.
    const std::function<int()> requests[] = {
        [] { return cfg_if_set_mod_type(CFG_CH_NONE, 2); },
        [] { return cfg_if_set_mod_frq(CFG_CH_NONE, 300, UNIT_CODE_BASE); },
        [] { return cfg_if_set_mod_source(CFG_CH_NONE, 1); },
        [] { return cfg_if_set_mod_wave_id(CFG_CH_NONE, 1); },
        [] { return cfg_if_set_pwm_deviation_duty(CFG_CH_NONE, 5); },
        [] { return cfg_if_get_mod_type(CFG_CH_NONE); },
        [&] { return cfg_if_get_mod_frq(CFG_CH_NONE, &v, &unit); },
        [&] { return cfg_if_get_mod_arb_wave(CFG_CH_NONE, &name); },
        [&] { return cfg_if_get_current_mod_wave_data(CFG_CH_NONE, &samples); },
        [] { return cfg_if_set_mod_type(5, 2); },
    };
    for (const auto& r : requests) {
        EXPECT_EQ(r(), RESULT_INVALID_PARAM);
    }
    EXPECT_TRUE(mod_channels().empty());
    // A refused set still strobes, but a bad channel is turned away before that point. The type
    // still being 1 shows that no request fell through to channel 1.
    EXPECT_EQ(count_ops("take_effect"), 0);
    EXPECT_EQ(cfg_if_get_mod_type(0), 1);
    EXPECT_TRUE(samples.empty());
}

TEST_F(ModMessages, GettersFillTheCallersObjects)
{
    // The marker text makes a getter that returns OK without writing the name fail.
    std::string name = "stale";
    EXPECT_EQ(cfg_if_get_mod_arb_wave(0, &name), RESULT_OK);
    EXPECT_NE(name, "stale");
    std::vector<int16_t> samples;
    EXPECT_GE(cfg_if_get_current_mod_wave_data(0, &samples), 0);
    EXPECT_FALSE(samples.empty());
    EXPECT_EQ(cfg_if_get_current_mod_wave_data(0, nullptr), RESULT_NULL_POINTER);
    // The PWM and modulation frequencies are one stored value.
    ASSERT_GE(cfg_if_set_pwm_frq(0, 123, UNIT_CODE_BASE), 0);
    double v = 0;
    int unit = 0;
    EXPECT_GE(cfg_if_get_pwm_frq(0, &v, &unit), 0);
    EXPECT_DOUBLE_EQ(v, 123);
    EXPECT_DOUBLE_EQ(mod_frq(0), 123);
    // SetUp resets neither source nor shape, so both zeros rely on earlier tests leaving them
    // alone for the type that is current here.
    EXPECT_EQ(cfg_if_get_mod_source(0), 0);
    EXPECT_EQ(cfg_if_get_mod_wave_id(0), 0);
}

}  // namespace
