// The front-panel output drivers over the simulated panel, read back from
// the panel's own reading of its lines: the LED words latched on GPIO 15
// (run modes, outputs, all LEDs, unmapped ids, save and restore), one set
// of descriptors however often the LEDs are brought up, the buzzer
// thread's timing stepped through its sleeper (one sound at a time,
// a second request during a sound after it, nothing while disabled), and
// the backlight line. The drivers know no file: what lands under "sim/" is
// the simulation's.
#include "drv/panel/drv_panel.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/panel_io.h"
#include "platform/plat.h"
#include "platform/sim/sim_panel.h"
#include "tests/support/app_dir.h"

namespace {

class DrvPanel : public ::testing::Test {
protected:
    DrvPanel() : dir_(false) { plat_set_app_dir(dir_.path()); }
    ~DrvPanel() override { plat_set_app_dir(""); }

    // The words latched since the mark (a count of words latched).
    std::vector<uint32_t> words_since(size_t mark) { return sim_panel().latched_since(mark); }

    vek_test::temp_app_dir dir_;
};

TEST_F(DrvPanel, TheBringUpSetsTheLinesAndSwitchesEveryLedOff)
{
    drv_led_t* led = drv_get_led();
    const size_t mark = sim_panel().latched_count();
    led->init_hardware();
    EXPECT_EQ(sim_panel().sysfs_value(panel_gpio_file(PANEL_GPIO_LED_ENABLE)), "1");
    EXPECT_EQ(sim_panel().sysfs_value(panel_gpio_file(PANEL_GPIO_LED_ENABLE, "direction")), "out");
    EXPECT_EQ(sim_panel().sysfs_value(panel_gpio_file(PANEL_GPIO_LED_LATCH, "direction")), "out");
    EXPECT_EQ(words_since(mark), (std::vector<uint32_t>{0}));
    EXPECT_EQ(vek_test::read_file(dir_.file("sim/sys/class/gpio/gpio113/value")), "1");
}

TEST_F(DrvPanel, ABringUpRunAgainKeepsOneSetOfDescriptors)
{
    drv_led_t* led = drv_get_led();
    led->init_hardware();
    const size_t open = sim_panel().open_files();
    for (int i = 0; i < 3; ++i) {
        led->init_hardware();
        EXPECT_EQ(sim_panel().open_files(), open) << i;
    }
    // The descriptors kept are the ones open: a word still reaches the LEDs.
    led->set_led(13, 1);
    EXPECT_EQ(sim_panel().led_word(), 0x02u);
}

TEST_F(DrvPanel, EachLedChangeLatchesOneWholeWord)
{
    drv_led_t* led = drv_get_led();
    led->init_hardware();
    size_t mark = sim_panel().latched_count();
    led->show_run_mode(1);
    EXPECT_EQ(words_since(mark), (std::vector<uint32_t>{0x00, 0x00, 0x08}));  // 10 off, 6 off, 8 on
    mark = sim_panel().latched_count();
    led->show_run_mode(7);   // no mode
    led->set_led(3, 1);      // no LED of the map
    led->show_wave_type(2);  // neither series has the wave-type LEDs
    EXPECT_TRUE(words_since(mark).empty());
    led->show_output(0, 1);
    led->show_output(1, 1);
    led->show_output(2, 1);  // no channel
    EXPECT_EQ(words_since(mark), (std::vector<uint32_t>{0x0A, 0x0B}));
    EXPECT_EQ(sim_panel().led_word(), 0x0Bu);
    led->set_led(8, 7);  // any state but 1 switches off
    EXPECT_EQ(sim_panel().led_word(), 0x03u);
    led->set_led(DRV_LED_ALL, 1);
    EXPECT_EQ(sim_panel().led_word(), 0x1FFu);
    EXPECT_EQ(led->get_led(14), 1);
    EXPECT_EQ(led->get_led(3), -1);

    // The panel's state file decodes the word with its own table.
    const std::string state = vek_test::read_file(dir_.file("sim/panel/state.txt"));
    EXPECT_NE(state.find("led.word=0x000001ff\n"), std::string::npos) << state;
    EXPECT_NE(state.find("led13=1\n"), std::string::npos) << state;
}

TEST_F(DrvPanel, RestoreReplaysEachSavedLedButTheAllLedsEntry)
{
    drv_led_t* led = drv_get_led();
    led->init_hardware();
    led->set_led(7, 1);
    led->set_led(13, 1);
    led->save_state();
    led->set_led(7, 0);
    led->set_led(9, 1);
    led->set_led(13, 0);
    const size_t mark = sim_panel().latched_count();
    led->restore_state();
    // In id order 6, 7, 8, 9, 10, 12, 13, 14, 15: one word each.
    EXPECT_EQ(words_since(mark),
              (std::vector<uint32_t>{0x40, 0xC0, 0xC0, 0x80, 0x80, 0x80, 0x82, 0x82, 0x82}));

    // An all-off after the save is not replayed over the saved states.
    led->set_led(DRV_LED_ALL, 0);
    led->restore_state();
    EXPECT_EQ(sim_panel().led_word(), 0x82u);
}

// Steps the buzzer thread: each sleep waits until the test lets it end.
struct stepper_t {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<unsigned> asked;  // every sleep asked for, in order
    int allowed = 0;
};
stepper_t g_stepper;

void step_sleep(unsigned us)
{
    std::unique_lock<std::mutex> hold(g_stepper.lock);
    g_stepper.asked.push_back(us);
    g_stepper.changed.notify_all();
    g_stepper.changed.wait(hold, [] { return g_stepper.allowed > 0; });
    --g_stepper.allowed;
}

// Waits until the thread is in its nth sleep; the lengths asked so far.
std::vector<unsigned> asleep(size_t n)
{
    std::unique_lock<std::mutex> hold(g_stepper.lock);
    g_stepper.changed.wait(hold, [n] { return g_stepper.asked.size() >= n; });
    return g_stepper.asked;
}

void wake()
{
    std::lock_guard<std::mutex> hold(g_stepper.lock);
    ++g_stepper.allowed;
    g_stepper.changed.notify_all();
}

TEST_F(DrvPanel, TheBuzzerSoundsOneRequestAtATime)
{
    drv_beeper_set_sleeper(step_sleep);  // before the thread's first sleep
    drv_beeper_t* beeper = drv_beeper_get_instance();
    const std::string pwm = PANEL_BUZZER_PWM_DIR;
    EXPECT_EQ(sim_panel().sysfs_value(pwm + "request"), "1");
    EXPECT_EQ(sim_panel().sysfs_value(pwm + "duty_percent"), "50");
    beeper->set_enable(1);
    asleep(1);  // idle between two looks
    const size_t heard = sim_panel().sounds_count();

    // Two clicks before the thread looks again sound once.
    beeper->beep();
    beeper->beep();
    wake();
    EXPECT_EQ(asleep(2).back(), 30000u);
    ASSERT_EQ(sim_panel().sounds_count(), heard + 1);
    std::vector<sim_panel_t::sound_t> sounds = sim_panel().sounds_since(heard);
    EXPECT_EQ(sounds.back().frequency, 650);
    EXPECT_EQ(sounds.back().end_us, 0);  // sounding

    // A tone asked for during the click sounds after it, longer and higher.
    beeper->tone();
    wake();
    EXPECT_EQ(asleep(3).back(), 100000u);
    wake();
    EXPECT_EQ(asleep(4).back(), 180000u);
    ASSERT_EQ(sim_panel().sounds_count(), heard + 2);
    sounds = sim_panel().sounds_since(heard);
    EXPECT_NE(sounds[0].end_us, 0);
    EXPECT_LE(sounds[0].end_us, sounds[1].begin_us);
    EXPECT_EQ(sounds.back().frequency, 2160);
    wake();
    asleep(5);

    // Disabled: the sound stops at once, and nothing is asked for.
    beeper->set_enable(0);
    EXPECT_EQ(sim_panel().sysfs_value(pwm + "run"), "0");
    beeper->beep();
    beeper->tone();
    wake();
    asleep(6);
    EXPECT_EQ(sim_panel().sounds_count(), heard + 2);
    EXPECT_EQ(sim_panel().sysfs_value(pwm + "period_freq"), "2160");  // nothing written either

    // The timeline holds each write with its time.
    const std::vector<std::string> timeline = vek_test::split_lines(vek_test::read_file(dir_.file("sim/panel/buzzer.log")));
    ASSERT_FALSE(timeline.empty());
    EXPECT_NE(timeline.back().find(" run 0"), std::string::npos) << timeline.back();

    drv_beeper_set_sleeper(nullptr);
    {
        std::lock_guard<std::mutex> hold(g_stepper.lock);
        g_stepper.allowed = 1 << 20;  // let the thread go on by itself
        g_stepper.changed.notify_all();
    }
}

TEST_F(DrvPanel, TheBacklightTakesOnlyItsTwoStates)
{
    const std::string line = panel_gpio_file(PANEL_GPIO_BACKLIGHT);
    drv_backlight_set(0);
    EXPECT_EQ(sim_panel().sysfs_value(panel_gpio_file(PANEL_GPIO_BACKLIGHT, "direction")), "out");
    EXPECT_EQ(sim_panel().sysfs_value(line), "0");
    drv_backlight_set(2);  // not a state of the line
    EXPECT_EQ(sim_panel().sysfs_value(line), "0");
    drv_backlight_set(1);
    EXPECT_EQ(sim_panel().sysfs_value(line), "1");
    EXPECT_EQ(vek_test::read_file(dir_.file("sim/sys/class/gpio/gpio115/value")), "1");
}

}  // namespace
