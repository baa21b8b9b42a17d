// The screen saver through the running Config task and Timer task, the
// Timer's automatic ticks stopped so that the test runs the countdown's
// passes itself: blanking after delay x 10 ticks, waking, delay 0, a set
// while blanked, a settings load while counting, and which requests mark
// the settings changed.
#include <string>

#include <gtest/gtest.h>

#include "cfg/root/cfg_main.h"
#include "cfg/root/cfg_settings_save.h"
#include "cfg/instrument/system/cfg_scrnsvr_msg.h"
#include "core/result.h"
#include "core/timer_main.h"
#include "platform/panel_io.h"
#include "platform/sim/sim_panel.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"

namespace {

std::string g_app;

// The backlight's line on the simulated panel.
bool lit() { return sim_panel().sysfs_value(panel_gpio_file(PANEL_GPIO_BACKLIGHT)) == "1"; }

class ScreenSaver : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        timer_set_tick_us(0);  // the countdown moves only by timer_run_ticks
        vek_test::cfg_env_options options;
        options.with_timer = true;
        g_app = vek_test::start_config_task(options);
    }

    void SetUp() override
    {
        ASSERT_EQ(cfg_if_set_scrnsvr_time(0), RESULT_OK);
        ASSERT_TRUE(lit());
    }
};

TEST_F(ScreenSaver, StartsLitAndIdle)
{
    timer_run_ticks(10000);
    EXPECT_TRUE(lit());
    EXPECT_EQ(cfg_if_get_scrnsvr_flag(), 0);
}

TEST_F(ScreenSaver, BlanksAfterTheDelayAndAnInputWakesIt)
{
    ASSERT_EQ(cfg_if_set_scrnsvr_time(3), RESULT_OK);
    EXPECT_EQ(cfg_if_get_scrnsvr_time(), 3);
    timer_run_ticks(29);
    EXPECT_TRUE(lit());
    EXPECT_EQ(cfg_if_get_scrnsvr_flag(), 0);
    timer_run_ticks(1);
    EXPECT_FALSE(lit());
    EXPECT_EQ(cfg_if_get_scrnsvr_flag(), 1);
    timer_run_ticks(100);  // blanked: the countdown is idle
    EXPECT_FALSE(lit());

    EXPECT_EQ(cfg_if_reset_scrnsvr(), 0);
    EXPECT_TRUE(lit());
    EXPECT_EQ(cfg_if_get_scrnsvr_flag(), 0);
    timer_run_ticks(29);
    EXPECT_TRUE(lit());
    // Each input restarts the countdown.
    EXPECT_EQ(cfg_if_reset_scrnsvr(), 0);
    timer_run_ticks(29);
    EXPECT_TRUE(lit());
    timer_run_ticks(1);
    EXPECT_FALSE(lit());
}

TEST_F(ScreenSaver, DelayZeroNeverBlanks)
{
    ASSERT_EQ(cfg_if_set_scrnsvr_time(1), RESULT_OK);
    ASSERT_EQ(cfg_if_set_scrnsvr_time(0), RESULT_OK);
    timer_run_ticks(1000);
    EXPECT_TRUE(lit());
    EXPECT_EQ(cfg_if_reset_scrnsvr(), 0);
    timer_run_ticks(1000);
    EXPECT_TRUE(lit());
}

TEST_F(ScreenSaver, SettingTheDelayWhileBlankedLightsAndCountsAgain)
{
    ASSERT_EQ(cfg_if_set_scrnsvr_time(1), RESULT_OK);
    timer_run_ticks(10);
    ASSERT_FALSE(lit());
    ASSERT_EQ(cfg_if_set_scrnsvr_time(2), RESULT_OK);
    EXPECT_TRUE(lit());
    EXPECT_EQ(cfg_if_get_scrnsvr_flag(), 0);
    timer_run_ticks(19);
    EXPECT_TRUE(lit());
    timer_run_ticks(1);
    EXPECT_FALSE(lit());
}

TEST_F(ScreenSaver, ALoadChangesTheDelayButNotARunningCountdown)
{
    // The current settings file holds a delay of 5 s.
    ASSERT_EQ(cfg_if_set_scrnsvr_time(5), RESULT_OK);
    ASSERT_GE(cfg_if_save(), 0);
    ASSERT_EQ(cfg_if_get_scrnsvr_time(), 5);  // served after the save
    EXPECT_NE(vek_test::read_file(g_app + "usr/config/VEK_config.xml").find("<time>5</time>"), std::string::npos);

    ASSERT_EQ(cfg_if_set_scrnsvr_time(2), RESULT_OK);
    cfg_if_inform_update("usr/config/VEK_config.xml");
    EXPECT_EQ(cfg_if_get_scrnsvr_time(), 5);
    timer_run_ticks(20);  // still the old countdown
    EXPECT_FALSE(lit());
    EXPECT_EQ(cfg_if_reset_scrnsvr(), 0);
    timer_run_ticks(49);
    EXPECT_TRUE(lit());
    timer_run_ticks(1);
    EXPECT_FALSE(lit());
}

TEST_F(ScreenSaver, WakingMarksNothingChangedAndSettingTheDelayDoes)
{
    ASSERT_GE(cfg_if_save(), 0);
    cfg_if_get_scrnsvr_time();
    ASSERT_FALSE(cfg_main_get_save()->is_changed());
    EXPECT_EQ(cfg_if_reset_scrnsvr(), 0);
    EXPECT_FALSE(cfg_main_get_save()->is_changed());
    ASSERT_EQ(cfg_if_set_scrnsvr_time(7), RESULT_OK);
    EXPECT_TRUE(cfg_main_get_save()->is_changed());
}

}  // namespace
