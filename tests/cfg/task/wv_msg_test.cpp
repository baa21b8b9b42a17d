// The channel and basic-wave client functions through the running Config
// task: each set and its get round-trip, the channel checks, the two posted
// (asynchronous) sets with their path limit and changed mark.
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/root/cfg_main.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/result.h"
#include "core/vek_os.h"
#include "platform/sim/sim_fpga.h"
#include "tests/support/cfg_task_env.h"

namespace {

// One unit code above the base multiplies by 1000: the frequency row below sets 2 with this code
// and reads 2000 back in base units.
const int KILO = UNIT_CODE_BASE + 1;

// The tests of this suite share one Config task and so one set of settings. What one test leaves
// behind is still there when the next begins, so the cases put back run mode, output and similar
// values when they finish.
class WvMessages : public ::testing::Test {
protected:
    // GoogleTest calls this once before the first test of the suite, not before each one, so the
    // task is not restarted between tests.
    static void SetUpTestSuite() { vek_test::start_config_task(vek_test::cfg_env_options{}); }
};

TEST_F(WvMessages, IntParametersRoundTripOnBothChannels)
{
    // Plain function pointers let one loop drive parameters of different kinds, as long as the set
    // takes a channel and an int and the get takes a channel.
    struct int_case {
        const char* name;
        int (*set)(int, int);
        int (*get)(int);
        int value;
    };
    const int_case cases[] = {
        {"wave type", cfg_if_set_current_bswv, cfg_if_get_current_bswv, CFG_WAVE_RAMP},
        {"run mode", cfg_if_set_wave_switch, cfg_if_get_wave_switch, CFG_WAVE_SWITCH_BURST},
        {"polarity", cfg_if_set_polarity, cfg_if_get_polarity, 0},
        {"load", cfg_if_set_input_load, cfg_if_get_input_load, 50},
        {"output", cfg_if_set_ch_switch, cfg_if_get_ch_switch, 1},
        {"harmonic type", cfg_if_set_harmonic_type, cfg_if_get_harmonic_type, 2},
        {"arb wave", cfg_if_set_arb_current_wave, cfg_if_get_arb_current_wave, 3},
    };
    for (int ch = 0; ch < 2; ++ch) {
        for (const int_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " ch " + std::to_string(ch));
            EXPECT_EQ(c.set(ch, c.value), RESULT_OK);
            EXPECT_EQ(c.get(ch), c.value);
        }
        // 9 is no run mode. The refused set must leave in place the burst mode that the table row
        // has just stored.
        EXPECT_EQ(cfg_if_set_wave_switch(ch, 9), RESULT_INVALID_PARAM);
        EXPECT_EQ(cfg_if_get_wave_switch(ch), CFG_WAVE_SWITCH_BURST);
        // Run mode, output and load are put back before the next channel and the later tests. An
        // active run mode, for one, makes the task refuse Sampex.
        EXPECT_EQ(cfg_if_set_wave_switch(ch, CFG_WAVE_SWITCH_NONE), RESULT_OK);
        EXPECT_EQ(cfg_if_set_ch_switch(ch, 0), RESULT_OK);
        EXPECT_EQ(cfg_if_set_input_load(ch, CFG_LOAD_HIGH_Z), RESULT_OK);
    }
    // The output takes 0 or 1. After the refused 2, the get still shows the 0 written at the end
    // of the loop.
    EXPECT_EQ(cfg_if_set_ch_switch(0, 2), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_get_ch_switch(0), 0);
    // Channels are 0 and 1, so 2 is the first one out of range. The next line has a valid channel
    // with a bad value, and the polarity of 0 from the table survives both.
    EXPECT_EQ(cfg_if_set_polarity(2, 1), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_set_polarity(0, 5), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_get_polarity(0), 0);

    // This mode takes no channel, so it is tested outside the channel loop and set back to 0 at
    // the end.
    EXPECT_EQ(cfg_if_set_bswv_pulse_duty_width_mode(1), RESULT_OK);
    EXPECT_EQ(cfg_if_get_bswv_pulse_duty_width_mode(), 1);
    EXPECT_EQ(cfg_if_set_bswv_pulse_duty_width_mode(0), RESULT_OK);

    // The order travels as a whole unit value (the limits of this series
    // decide what is kept).
    cfg_if_set_harmonic_order(1, unit_value_t{3, UNIT_CODE_BASE});
    unit_value_t order = cfg_if_get_harmonic_order(1);
    // The expected order is read from the channel's own wave object instead of being written as 3,
    // because the limits may have changed what was stored.
    EXPECT_EQ(order.value, cfg_main_get_bswv(1)->get_harmonic_order());
    EXPECT_EQ(order.unit, UNIT_CODE_BASE);
    EXPECT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_SINE), 1);
    EXPECT_EQ(cfg_if_set_current_bswv(1, CFG_WAVE_SINE), 1);
}

TEST_F(WvMessages, UnitValuesRoundTripInBaseUnits)
{
    struct unit_case {
        const char* name;
        int (*set)(int, double, int);
        int (*get)(int, double*, int*);
        double value;
        int unit;
        double base;
        // Some of these sets answer 0 and others RESULT_OK when the value is taken as it is, so
        // the expected code is part of the row.
        int result;  // what the set answers within the limits
    };
    // The rows run in order on the same channel. The frequency row gives 2 kHz, a period of 0.5
    // ms, which leaves room for the later pulse width of 0.1 ms. The period row comes last, as it
    // replaces that frequency.
    const unit_case cases[] = {
        {"frequency", cfg_if_set_bswv_frq, cfg_if_get_bswv_frq, 2, KILO, 2000, 0},
        {"amplitude", cfg_if_set_bswv_amp, cfg_if_get_bswv_amp, 1.5, UNIT_CODE_BASE, 1.5, 0},
        {"offset", cfg_if_set_bswv_offset, cfg_if_get_bswv_offset, 0.25, UNIT_CODE_BASE, 0.25, RESULT_OK},
        {"phase", cfg_if_set_bswv_phase, cfg_if_get_bswv_phase, 45, UNIT_CODE_BASE, 45, 0},
        {"square duty", cfg_if_set_bswv_square_duty, cfg_if_get_bswv_square_duty, 30, UNIT_CODE_BASE, 30, RESULT_OK},
        {"symmetry", cfg_if_set_bswv_sym, cfg_if_get_bswv_sym, 25, UNIT_CODE_BASE, 25, RESULT_OK},
        {"pulse width", cfg_if_set_bswv_pulse_width, cfg_if_get_bswv_pulse_width, 1e-4, UNIT_CODE_BASE, 1e-4,
         RESULT_OK},
        {"noise stdev", cfg_if_set_bswv_noise_stdev, cfg_if_get_bswv_noise_stdev, 0.1, UNIT_CODE_BASE, 0.1, 0},
        {"period", cfg_if_set_bswv_prd, cfg_if_get_bswv_prd, 1e-3, UNIT_CODE_BASE, 1e-3, 0},
    };
    for (int ch = 0; ch < 2; ++ch) {
        for (const unit_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " ch " + std::to_string(ch));
            EXPECT_EQ(c.set(ch, c.value, c.unit), c.result);
            // No row expects -1, so a get that answers RESULT_OK without writing the value fails
            // the comparison below.
            double v = -1;
            int unit = -1;
            EXPECT_EQ(c.get(ch, &v, &unit), RESULT_OK);
            // The tolerance is relative, because the values span many decades: 2000 may be off by
            // 2e-6, but 1e-4 only by 1e-13.
            EXPECT_NEAR(v, c.base, std::fabs(c.base) * 1e-9);
            EXPECT_EQ(unit, UNIT_CODE_BASE);
        }
    }
    // Clamped: the code comes back, the bound is stored.
    EXPECT_EQ(cfg_if_set_bswv_amp(0, 1000, UNIT_CODE_BASE), RESULT_ABOVE_MAX);
    EXPECT_EQ(cfg_if_set_bswv_frq(5, 1, UNIT_CODE_BASE), RESULT_INVALID_PARAM);
    EXPECT_GT(cfg_if_get_bandwidth(0), 0);
}

// The facade calls since the last clear, "name on=<v>" for the coupling bit.
std::vector<std::string> strobe_ops()
{
    std::vector<std::string> out;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        // The argument is kept for the coupling call, since its on or off is what the test
        // compares. The take-effect calls are told apart by name alone, and other calls are
        // dropped.
        if (op.name == "set_track_or_special_coupling") {
            out.push_back(op.name + " " + op.args);
        } else if (op.name == "take_effect" || op.name == "take_effect_with_dds_reset") {
            out.push_back(op.name);
        }
    }
    return out;
}

TEST_F(WvMessages, FrequencySetsStrobeWithTheCouplingBitAndTheOutputSwitchDoesNotRepeat)
{
    // Phase-locked, the default: the commit pulses the base channel's DDS
    // phase reset inside the take effect.
    const std::vector<std::string> framed = {"set_track_or_special_coupling on=1", "take_effect_with_dds_reset",
                                             "set_track_or_special_coupling on=0"};
    // The same 0.002 suits both functions: 2 mHz as a frequency, 2 ms as a period.
    for (auto set : {cfg_if_set_bswv_frq, cfg_if_set_bswv_prd}) {
        sim_fpga().clear_logs();
        ASSERT_GE(set(1, 0.002, UNIT_CODE_BASE), 0);
        std::vector<std::string> ops = strobe_ops();
        // This has to be an ASSERT: with fewer than three calls, end() - 3 below would point
        // before the start of the vector.
        ASSERT_GE(ops.size(), framed.size());
        // Only the last three calls are compared, so a set may strobe earlier as well, but it must
        // end with this frame.
        EXPECT_EQ(std::vector<std::string>(ops.end() - 3, ops.end()), framed);
    }
    // The output switch reaches only its own channel; phase-locked, the
    // change ends with CH1's phase-reset pulse. The sync output, refreshed,
    // names the channel it follows.
    sim_fpga().clear_logs();
    ASSERT_EQ(cfg_if_set_ch_switch(1, 1), RESULT_OK);
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        // These two calls may name channel 0 even though channel 1 was switched. Any other call on
        // channel 0 would mean that the switch touched the wrong output.
        if (op.name != "drv_ch_dds_reset" && op.name != "set_sync_output") {
            EXPECT_NE(op.ch, 0) << op.name << " " << op.args;
        }
    }
    EXPECT_EQ(cfg_if_set_ch_switch(1, 0), RESULT_OK);
}

TEST_F(WvMessages, ChannelSelectionCopyAndQueries)
{
    EXPECT_EQ(cfg_if_set_current_ch(1), RESULT_OK);
    EXPECT_EQ(cfg_if_get_current_ch(), 1);
    EXPECT_EQ(cfg_if_set_current_ch(5), RESULT_INVALID_PARAM);
    // CFG_CH_NONE is refused like a channel out of range, and the selection made first stays at 1.
    EXPECT_EQ(cfg_if_set_current_ch(CFG_CH_NONE), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_get_current_ch(), 1);
    EXPECT_EQ(cfg_if_set_current_ch(0), RESULT_OK);

    ASSERT_EQ(cfg_if_set_bswv_frq(0, 1234, UNIT_CODE_BASE), 0);
    // The destination comes first and the source second: the 1234 Hz set on channel 0 is then read
    // from channel 1.
    EXPECT_EQ(cfg_if_copy_ch_parameters(1, 0), RESULT_OK);
    double v = 0;
    int unit = 0;
    EXPECT_EQ(cfg_if_get_bswv_frq(1, &v, &unit), RESULT_OK);
    EXPECT_DOUBLE_EQ(v, 1234);
    // A bad source channel is answered with RESULT_REFUSED here, not with the RESULT_INVALID_PARAM
    // of the other channel checks.
    EXPECT_EQ(cfg_if_copy_ch_parameters(1, 7), RESULT_REFUSED);

    ASSERT_EQ(cfg_if_set_bswv_phase(0, 90, UNIT_CODE_BASE), 0);
    EXPECT_EQ(cfg_if_set_equal_phase(), RESULT_OK);
    EXPECT_EQ(cfg_if_get_bswv_phase(1, &v, &unit), RESULT_OK);
    EXPECT_DOUBLE_EQ(v, 90);

    std::vector<int16_t> samples;
    EXPECT_EQ(cfg_if_get_current_basic_wave_data(0, &samples), 0);
    EXPECT_FALSE(samples.empty());
    std::map<int, double> amps;
    EXPECT_EQ(cfg_if_get_harmonic_amp_parameter(0, &amps), RESULT_OK);
    EXPECT_EQ(amps.size(), 9u);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(cfg_if_get_sampex_support(ch), 1) << ch;
        EXPECT_EQ(cfg_if_get_noise_bandset_support(ch), 1) << ch;
        EXPECT_EQ(cfg_if_get_timebase_calib_support(ch), 1) << ch;
        EXPECT_EQ(cfg_if_get_square_wave_combine_support(ch), 1) << ch;
        EXPECT_GT(cfg_if_get_arb_current_wave_points(ch), 0);
    }
}

TEST_F(WvMessages, PostedSetsApplyInOrderAndMarkTheSettingsChanged)
{
    // Flush the changed mark: the save is posted, the get waits behind it.
    cfg_if_save();
    cfg_if_get_arb_mode(0);
    ASSERT_FALSE(cfg_main_get_save()->is_changed());

    EXPECT_EQ(cfg_if_set_arb_mode(0, 1), RESULT_OK);
    // The get queues behind the posted set, so its answer also proves that the set was handled.
    // The changed mark can be checked only after it.
    EXPECT_EQ(cfg_if_get_arb_mode(0), 1);
    EXPECT_TRUE(cfg_main_get_save()->is_changed());
    EXPECT_EQ(cfg_if_set_arb_mode(0, 0), RESULT_OK);
    EXPECT_EQ(cfg_if_get_arb_mode(0), 0);
    EXPECT_EQ(cfg_if_set_arb_mode(3, 1), RESULT_INVALID_PARAM);
    // A set whose post could not be sent answers failure and changes nothing.
    gos_msgsnd_fail_next(1);
    EXPECT_EQ(cfg_if_set_arb_mode(0, 1), RESULT_INVALID_PARAM);
    // Zero disarms the failure injection, so that the following messages are sent normally.
    gos_msgsnd_fail_next(0);
    EXPECT_EQ(cfg_if_get_arb_mode(0), 0);

    // Sampex is refused while a run mode is active: still 1, mode unchanged.
    ASSERT_EQ(cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_BURST), RESULT_OK);
    // The answer to a posted set tells that the message was sent, not that the task accepted the
    // value. The refusal shows only in the get that follows.
    EXPECT_EQ(cfg_if_set_arb_mode(1, 1), RESULT_OK);
    EXPECT_EQ(cfg_if_get_arb_mode(1), 0);
    ASSERT_EQ(cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_NONE), RESULT_OK);

    // At most 99 characters of path travel.
    std::string path99 = "usr/wave/" + std::string(86, 'a') + ".bin";
    // 9 characters of folder, 86 letters and 4 of extension make 99, so path100 is the first
    // length past the limit.
    ASSERT_EQ(path99.size(), 99u);
    std::string path100 = path99 + "x";
    EXPECT_EQ(cfg_if_set_arb_usr_defined_wave(0, path100), RESULT_INVALID_PARAM);
    EXPECT_EQ(cfg_if_set_arb_usr_defined_wave(0, path99), 0);
    EXPECT_EQ(cfg_if_set_arb_usr_defined_wave(2, "usr/wave/a.bin"), RESULT_INVALID_PARAM);
    // The get is answered after the posted set was handled.
    cfg_if_get_arb_usr_defined_wave(0);
    ASSERT_EQ(cfg_if_set_arb_current_wave(0, 2), RESULT_OK);
    EXPECT_EQ(cfg_if_get_arb_usr_defined_wave(0), "");
}

}  // namespace
