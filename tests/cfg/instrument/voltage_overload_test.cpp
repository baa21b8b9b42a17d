// The voltage-overload protection through the running Config task over the
// simulated FPGA and its overload input: an edge for each channel and for
// no channel bit switches the right outputs off with one notice each, a
// masked detection raises nothing, the event of the input's opening is
// discarded, the watch pauses instead of spinning while the input is not
// open, the detection windows follow the power-on range codes, and the
// protection flag in the system-information file.
#include <atomic>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/instrument/overload/cfg_voltage_overload.h"
#include "cfg/root/cfg_main.h"
#include "cfg/instrument/overload/cfg_voltage_overload_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/module.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/amp/drv_overload.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_board_lines.h"
#include "platform/sim/sim_fpga.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"

namespace {

std::string g_app;
std::atomic<int> g_overload_notices{0};
std::atomic<int> g_pauses{0};
std::atomic<unsigned> g_last_pause{0};

void record_notice(cfg_info_record_t record)
{
    if (record.kind == CFG_INFO_OVERLOAD && record.detail1 == 0 && record.detail2 == 0) {
        ++g_overload_notices;
    }
}

void count_pause(unsigned ms)
{
    g_last_pause = ms;
    ++g_pauses;
}

// One pass of the watch loop, in a task the Config task accepts.
int watch_once()
{
    int r = -1;
    vek_test::run_in_module(MOD_ID_UI, [&] { r = voltage_overload_watch_once(); });
    return r;
}

bool masked() { return (sim_fpga().reg(DRV_REG_OUTPUT_CTRL) & DRV_OUTPUT_CTRL_OVERLOAD_MASKED) != 0; }

std::string flag_file() { return vek_test::read_file(g_app + "usr/config/VEK_usr_system_info.xml"); }

class VoltageOverload : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_app = vek_test::start_config_task(vek_test::cfg_env_options{});
        cfg_voltage_overload_set_pause(count_pause);
        vek_test::run_in_module(MOD_ID_UI, [] { ASSERT_EQ(cfg_if_register_info_msg(record_notice), RESULT_OK); });
    }

    // Protection on, both outputs on, the input open with its opening event taken.
    void SetUp() override
    {
        ASSERT_EQ(cfg_if_set_voltage_overload_switch_flag(1), RESULT_OK);
        for (int ch = 0; ch < 2; ++ch) {
            ASSERT_EQ(cfg_if_set_ch_switch(ch, 1), RESULT_OK);
        }
        open_input();
    }

    static void open_input()
    {
        ASSERT_EQ(drv_overload_open_input(), RESULT_OK);
        EXPECT_EQ(watch_once(), 0);  // the opening's own event
        ASSERT_EQ(sim_edge_input_pending(SIM_OVERLOAD_GPIO), 0);
    }
};

TEST_F(VoltageOverload, AnEdgeSwitchesTheTrippedOutputsOffWithOneNotice)
{
    struct trip_case {
        int ch;  // the channel flagged, -1 none
        int ch1_on;
        int ch2_on;
    };
    const trip_case cases[] = {{0, 0, 1}, {1, 1, 0}, {-1, 0, 0}};
    for (const trip_case& c : cases) {
        for (int ch = 0; ch < 2; ++ch) {
            ASSERT_EQ(cfg_if_set_ch_switch(ch, 1), RESULT_OK);
        }
        int notices = g_overload_notices;
        ASSERT_TRUE(sim_overload_raise(c.ch)) << c.ch;
        EXPECT_EQ(watch_once(), 1) << c.ch;
        EXPECT_EQ(cfg_if_get_ch_switch(0), c.ch1_on) << c.ch;
        EXPECT_EQ(cfg_if_get_ch_switch(1), c.ch2_on) << c.ch;
        EXPECT_EQ(sim_fpga().decode_channel(0).output_on, c.ch1_on == 1) << c.ch;
        EXPECT_EQ(sim_fpga().decode_channel(1).output_on, c.ch2_on == 1) << c.ch;
        EXPECT_EQ(g_overload_notices, notices + 1) << c.ch;
        EXPECT_EQ(sim_edge_input_pending(SIM_OVERLOAD_GPIO), 0);
    }
}

TEST_F(VoltageOverload, TheEventOfTheOpeningIsDiscarded)
{
    drv_overload_open_input();
    ASSERT_TRUE(sim_overload_raise(1));
    int notices = g_overload_notices;
    EXPECT_EQ(watch_once(), 0);
    EXPECT_EQ(cfg_if_get_ch_switch(1), 1);
    EXPECT_EQ(g_overload_notices, notices);
    EXPECT_EQ(watch_once(), 1);
    EXPECT_EQ(cfg_if_get_ch_switch(1), 0);
    EXPECT_EQ(cfg_if_get_ch_switch(0), 1);
    EXPECT_EQ(g_overload_notices, notices + 1);
}

TEST_F(VoltageOverload, TheWatchPausesWhileTheInputIsNotOpen)
{
    sim_edge_input_close(SIM_OVERLOAD_GPIO);
    int pauses = g_pauses;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(watch_once(), 0);
    }
    EXPECT_EQ(g_pauses, pauses + 3);
    EXPECT_EQ(g_last_pause, 100u);
    EXPECT_EQ(cfg_if_get_ch_switch(0), 1);
    open_input();
    // An edge pauses nothing.
    pauses = g_pauses;
    ASSERT_TRUE(sim_overload_raise(0));
    EXPECT_EQ(watch_once(), 1);
    EXPECT_EQ(g_pauses, pauses);
}

TEST_F(VoltageOverload, ProtectionOffMasksTheDetectionAndIsStored)
{
    EXPECT_EQ(cfg_if_get_voltage_overload_switch_flag(), 1);
    EXPECT_FALSE(masked());
    EXPECT_NE(flag_file().find("<Voltage_overload_flag>1</Voltage_overload_flag>"), std::string::npos);
    ASSERT_EQ(cfg_if_set_voltage_overload_switch_flag(0), RESULT_OK);
    EXPECT_EQ(cfg_if_get_voltage_overload_switch_flag(), 0);
    EXPECT_TRUE(masked());
    EXPECT_NE(flag_file().find("<Voltage_overload_flag>0</Voltage_overload_flag>"), std::string::npos);
    EXPECT_FALSE(sim_overload_raise(0));
    EXPECT_EQ(sim_edge_input_pending(SIM_OVERLOAD_GPIO), 0);
    EXPECT_EQ(cfg_if_get_ch_switch(0), 1);
    // A set request suspends the armed detection only around itself.
    ASSERT_EQ(cfg_if_set_voltage_overload_switch_flag(1), RESULT_OK);
    ASSERT_EQ(cfg_if_set_ch_switch(1, 1), RESULT_OK);
    EXPECT_FALSE(masked());
}

TEST_F(VoltageOverload, TheWindowsFollowTheRangeCodes)
{
    struct window_case {
        int ch;
        int code;
        uint16_t low;
        uint16_t high;
    };
    // The range mask is the last coarse stage: 16 on the smaller series, 32 on the larger.
    int last = drv_get_series() == DRV_SERIES_MIREL ? 16 : 32;
    drv_if_t& drv = drv_if_t::get_instance();
    // At start-up: the codes of the power-on amplitudes (4 Vpp sines, no offset).
    double extra = 1;
    int power_on = drv.get_amp_range_code(4.0, 0.0, extra);
    EXPECT_EQ(extra, 0.0);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(drv.get_amp_range_code_of(ch), power_on);
        EXPECT_EQ(sim_fpga().reg(DRV_REG_OVERLOAD_WINDOW[ch][0]), (power_on & last) ? 0x5DDD : 0x2222);
    }
    EXPECT_EQ(drv.get_dc_range_code(0, 5.0), drv_get_series() == DRV_SERIES_MIREL ? 28 : 60);
    EXPECT_EQ(drv.get_dc_range_code(0, 0.5), drv_get_series() == DRV_SERIES_MIREL ? 12 : 28);
    const window_case cases[] = {{0, last | 12, 0x5DDD, 0xA222}, {0, 12, 0x2222, 0xDDDD}, {1, last, 0x5DDD, 0xA222},
                                 {1, 0, 0x2222, 0xDDDD}};
    for (const window_case& c : cases) {
        ASSERT_EQ(drv_if_t::get_instance().set_amp_range_code(c.ch, c.code), RESULT_OK);
        EXPECT_EQ(sim_fpga().reg(DRV_REG_OVERLOAD_WINDOW[c.ch][0]), c.low) << c.code;
        EXPECT_EQ(sim_fpga().reg(DRV_REG_OVERLOAD_WINDOW[c.ch][1]), c.high) << c.code;
    }
    EXPECT_EQ(drv_if_t::get_instance().set_amp_range_code(2, 0), RESULT_INVALID_PARAM);
}

}  // namespace
