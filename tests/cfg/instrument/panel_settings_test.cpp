// The beeper, the number format, the front-panel LEDs, the board test and
// the touch adjustment through the running Config task, read back from
// the front-panel drivers, the simulated panel and chips: the sounds and
// their silencing, the keys saved and reloaded (the buzzer follows at apply),
// the run-mode LEDs of the current channel, save and restore around all
// LEDs off, every chip's result in name order, and the touch reader's
// delay and raw position.
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/root/cfg_main.h"
#include "cfg/root/cfg_settings_save.h"
#include "cfg/instrument/panel/cfg_board_test.h"
#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "cfg/instrument/panel/cfg_panel_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/result.h"
#include "drv/fpga/drv_instance_manage.h"
#include "dev/dev_if.h"
#include "drv/drv_if.h"
#include "drv/panel/drv_panel.h"
#include "platform/panel_io.h"
#include "platform/sim/sim_board_lines.h"
#include "platform/sim/sim_panel.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"
#include "tests/support/instrument_files.h"

namespace {

std::string g_app;

class PanelSettings : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_app = vek_test::start_config_task(vek_test::cfg_env_options{}); }
    void SetUp() override
    {
        sim_chip_clear_faults();
        ASSERT_EQ(cfg_if_set_beeper(1), RESULT_OK);
    }
};

TEST_F(PanelSettings, TheConfigTaskAnswersItIsUp) { EXPECT_EQ(cfg_if_get_is_init_finished(), 1); }

TEST_F(PanelSettings, ClicksAndTonesSoundOnlyWhileTheBeeperIsOn)
{
    // Each request is heard before the next is made: the buzzer thread
    // sounds one request at a time.
    const int heard = vek_test::panel_sounds_heard(g_app, 0);
    const size_t mark = static_cast<size_t>(heard);
    EXPECT_EQ(cfg_if_set_beeping(0), RESULT_OK);
    ASSERT_EQ(vek_test::panel_sounds_heard(g_app, heard + 1), heard + 1);
    EXPECT_EQ(cfg_if_set_beeping(1), RESULT_OK);
    ASSERT_EQ(vek_test::panel_sounds_heard(g_app, heard + 2), heard + 2);
    std::vector<sim_panel_t::sound_t> sounds = sim_panel().sounds_since(mark);
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].frequency, 650);  // the click
    EXPECT_EQ(sounds[1].frequency, 2160);  // the second tone
    ASSERT_EQ(cfg_if_set_beeper(0), RESULT_OK);
    EXPECT_EQ(cfg_if_get_beeper(), 0);
    EXPECT_EQ(drv_beeper_get_instance()->enabled(), 0);
    cfg_if_set_beeping(0);
    cfg_if_set_beeping(2);
    ASSERT_EQ(cfg_if_set_beeper(1), RESULT_OK);
    EXPECT_EQ(drv_beeper_get_instance()->enabled(), 1);
    cfg_if_set_beeping(0);
    // Nothing was asked for while off: the next sound is this click.
    ASSERT_EQ(vek_test::panel_sounds_heard(g_app, heard + 3), heard + 3);
    sounds = sim_panel().sounds_since(mark);
    EXPECT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds.at(2).frequency, 650);
    // The simulated panel shows the same in its state file.
    EXPECT_NE(vek_test::read_file(g_app + "sim/panel/state.txt").find("buzzer.sounds=" + std::to_string(heard + 3)),
              std::string::npos);
}

TEST_F(PanelSettings, TheKeysAreSavedAndReloadedAndTheBuzzerFollowsTheLoad)
{
    struct format_case {
        int beeper, point, separator;
    };
    const format_case cases[] = {{0, 0, 0}, {1, 1, 1}, {0, 1, 2}, {1, 0, 2}};
    const std::string file = g_app + "usr/config/VEK_config.xml";
    for (const format_case& c : cases) {
        ASSERT_EQ(cfg_if_set_beeper(c.beeper), RESULT_OK);
        ASSERT_EQ(cfg_if_set_number_format_point(c.point), RESULT_OK);
        ASSERT_EQ(cfg_if_set_number_format_seperator(c.separator), RESULT_OK);
        EXPECT_EQ(cfg_if_get_number_format_point(), c.point);
        EXPECT_EQ(cfg_if_get_number_format_seperator(), c.separator);
        ASSERT_GE(cfg_if_save(), 0);
        cfg_if_get_beeper();  // served after the save
        std::string text = vek_test::read_file(file);
        EXPECT_NE(text.find("<beeper>\n    <switch>" + std::to_string(c.beeper) + "</switch>"), std::string::npos)
            << text;
        EXPECT_NE(text.find("<point>" + std::to_string(c.point) + "</point>"), std::string::npos);
        EXPECT_NE(text.find("<seperator>" + std::to_string(c.separator) + "</seperator>"), std::string::npos);

        // Other values, then the file again.
        cfg_if_set_beeper(1 - c.beeper);
        cfg_if_set_number_format_point(1 - c.point);
        cfg_if_set_number_format_seperator((c.separator + 1) % 3);
        cfg_if_inform_update("usr/config/VEK_config.xml");
        EXPECT_EQ(cfg_if_get_beeper(), c.beeper);
        EXPECT_EQ(cfg_if_get_number_format_point(), c.point);
        EXPECT_EQ(cfg_if_get_number_format_seperator(), c.separator);
        EXPECT_EQ(drv_beeper_get_instance()->enabled(), c.beeper);
    }
}

TEST_F(PanelSettings, TheRunModeLedsShowTheCurrentChannelsMode)
{
    drv_led_t* led = drv_get_led();
    struct mode_case {
        int mode;
        int mod, sweep, burst;
    };
    const mode_case cases[] = {{1, 0, 1, 0}, {0, 1, 0, 0}, {2, 0, 0, 1}, {3, 0, 0, 0}};
    ASSERT_EQ(cfg_if_set_current_ch(0), RESULT_OK);
    ASSERT_EQ(cfg_if_get_wave_switch(0), 3);
    for (const mode_case& c : cases) {
        cfg_if_set_wave_switch(1, c.mode);
        ASSERT_EQ(cfg_if_set_current_ch(1), RESULT_OK);
        EXPECT_EQ(led->get_led(6), c.mod) << c.mode;
        EXPECT_EQ(led->get_led(8), c.sweep) << c.mode;
        EXPECT_EQ(led->get_led(10), c.burst) << c.mode;
        // Channel 1 runs no mode: all three dark.
        ASSERT_EQ(cfg_if_set_current_ch(0), RESULT_OK);
        EXPECT_EQ(led->get_led(6) + led->get_led(8) + led->get_led(10), 0) << c.mode;
    }
}

TEST_F(PanelSettings, TheOutputLedsFollowTheOutputSwitches)
{
    drv_led_t* led = drv_get_led();
    EXPECT_EQ(led->get_led(13), cfg_if_get_ch_switch(0));  // start-up shows the loaded switches
    EXPECT_EQ(led->get_led(12), cfg_if_get_ch_switch(1));
    struct switch_case {
        int ch, on;
        int led13, led12;
    };
    const switch_case cases[] = {{0, 1, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 1}, {1, 0, 0, 0}};
    cfg_if_set_ch_switch(0, 0);
    cfg_if_set_ch_switch(1, 0);
    for (const switch_case& c : cases) {
        cfg_if_set_ch_switch(c.ch, c.on);
        ASSERT_EQ(cfg_if_get_ch_switch(c.ch), c.on);  // handled
        EXPECT_EQ(led->get_led(13), c.led13) << c.ch << " " << c.on;
        EXPECT_EQ(led->get_led(12), c.led12) << c.ch << " " << c.on;
    }
}

TEST_F(PanelSettings, SaveAllOffRestoreBringsEveryLedBack)
{
    drv_led_t* led = drv_get_led();
    ASSERT_EQ(cfg_if_set_led(7, 1), RESULT_OK);
    ASSERT_EQ(cfg_if_set_led(14, 1), RESULT_OK);
    ASSERT_EQ(cfg_if_set_led(15, 0), RESULT_OK);
    EXPECT_EQ(cfg_if_set_led(3, 1), RESULT_OK);  // no such LED: nothing changes
    EXPECT_EQ(led->get_led(3), -1);
    ASSERT_EQ(cfg_if_save_led(), RESULT_OK);
    ASSERT_EQ(cfg_if_set_led(DRV_LED_ALL, 0), RESULT_OK);
    EXPECT_EQ(led->get_led(7), 0);
    EXPECT_EQ(led->get_led(14), 0);
    ASSERT_EQ(cfg_if_set_led(15, 1), RESULT_OK);
    size_t words = sim_panel().latched_count();
    ASSERT_EQ(cfg_if_restore_led(), RESULT_OK);
    EXPECT_EQ(led->get_led(7), 1);
    EXPECT_EQ(led->get_led(14), 1);
    EXPECT_EQ(led->get_led(15), 0);
    // One word per LED of the map, the all-LEDs entry 16 not replayed; the
    // last holds them all as saved.
    std::vector<uint32_t> latched = sim_panel().latched_words();
    EXPECT_EQ(sim_panel().latched_count() - words, std::size(PANEL_LED_BITS));
    EXPECT_EQ(latched.back() & (0x80u | 0x100u | 0x20u), 0x80u | 0x100u);
}

TEST_F(PanelSettings, TheBoardTestReportsEveryChipInNameOrder)
{
    std::map<std::string, std::string> results;
    EXPECT_EQ(cfg_if_board_test(&results), RESULT_OK);
    // The multiplexer in front of the feedback ADC is the larger series' only.
    std::map<std::string, std::string> all_pass = {
        {"74HC595", "pass"}, {"AD9122", "pass"}, {"ADF4360", "pass"}, {"FPGA", "pass"}};
    if (drv_get_series() == DRV_SERIES_TOVAN) {
        all_pass["74HC4051"] = "pass";
    }
    EXPECT_EQ(results, all_pass);
    EXPECT_EQ(cfg_board_test_selftest_cb(), 0);
    EXPECT_EQ(dev_if_run_selftest(), 0);

    sim_chip_set_fail("ADF4360", "no lock");
    results.clear();
    EXPECT_EQ(cfg_if_board_test(&results), RESULT_REFUSED);
    std::map<std::string, std::string> one_failed = all_pass;
    one_failed["ADF4360"] = "failed(no lock)";
    EXPECT_EQ(results, one_failed);
    EXPECT_EQ(dev_if_run_selftest(), 1);
    EXPECT_EQ(cfg_if_board_test(nullptr), RESULT_REFUSED);
}

TEST_F(PanelSettings, TouchDelayAndRawPosition)
{
    EXPECT_EQ(drv_if_t::get_instance().get_touch_settle_delay(), 80);
    ASSERT_EQ(cfg_if_set_touch_adjust_time(150), RESULT_OK);
    EXPECT_EQ(drv_if_t::get_instance().get_touch_settle_delay(), 150);
    ASSERT_EQ(cfg_if_set_touch_adjust_time(80), RESULT_OK);
    EXPECT_EQ(drv_if_t::get_instance().get_touch_settle_delay(), 80);
    sim_panel().pen_at_raw(0x123, 0xFED);
    int x = -1, y = -1;
    EXPECT_EQ(cfg_if_get_touch_adjust_raw_coordinate(&x, &y), RESULT_OK);
    EXPECT_EQ(x, 0x123);
    EXPECT_EQ(y, 0xFED);
    EXPECT_EQ(cfg_if_get_touch_adjust_raw_coordinate(nullptr, &y), RESULT_NULL_POINTER);
}

}  // namespace
