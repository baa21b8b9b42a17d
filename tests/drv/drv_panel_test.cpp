// The front-panel drivers reach the LEDs, the buzzer and the backlight only
// through the panel seam: each call drives its lines before
// the seam's trace gets it, and the drivers write no file of their own.
#include "drv/panel/drv_panel.h"

#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/panel_io.h"
#include "platform/plat.h"
#include "tests/support/app_dir.h"

namespace {

class recording_panel_t : public panel_io_t {
public:
    void led_write(int id, int state) override { seen.push_back("led " + std::to_string(id) + "=" + std::to_string(state)); }
    void buzzer_enable(int on) override { seen.push_back("buzzer enable " + std::to_string(on)); }
    void buzzer_click() override { seen.push_back("buzzer click"); }
    void buzzer_tone() override { seen.push_back("buzzer tone"); }
    void backlight_write(int on) override { seen.push_back("backlight " + std::to_string(on)); }
    void raw_key_taken(int raw_code) override { seen.push_back("key " + std::to_string(raw_code)); }
    void op(const std::string& call) override { seen.push_back("op " + call); }

    std::vector<std::string> seen;
};

class DrvPanel : public ::testing::Test {
protected:
    DrvPanel() : dir_(false)
    {
        plat_set_app_dir(dir_.path());
        panel_io_install(&panel_);
    }
    ~DrvPanel() override
    {
        panel_io_install(nullptr);
        plat_set_app_dir("");
    }

    vek_test::temp_app_dir dir_;
    recording_panel_t panel_;
};

TEST_F(DrvPanel, EachCallDrivesItsLinesThenReachesTheTrace)
{
    drv_led_t* led = drv_get_led();
    led->show_run_mode(1);
    led->set_led(3, 1);  // the port has no LED 3
    led->show_output(1, 1);
    EXPECT_EQ(panel_.seen, (std::vector<std::string>{
                               "op led show_run_mode 1",
                               "led 6=0", "op led set_led 6 0",
                               "led 8=1", "op led set_led 8 1",
                               "led 10=0", "op led set_led 10 0",
                               "op led set_led 3 1",
                               "op led show_output 1 1",
                               "led 12=1", "op led set_led 12 1",
                           }));

    panel_.seen.clear();
    led->set_led(DRV_LED_ALL, 0);
    std::vector<std::string> all;
    for (int id : PANEL_LED_IDS) {
        all.push_back("led " + std::to_string(id) + "=0");
    }
    all.push_back("op led set_led 16 0");
    EXPECT_EQ(panel_.seen, all);

    panel_.seen.clear();
    drv_beeper_t* beeper = drv_beeper_get_instance();
    beeper->set_enable(7);
    beeper->tone();
    drv_backlight_set(0);
    drv_backlight_set(2);  // not a state of the line
    drv_backlight_set(1);
    EXPECT_EQ(panel_.seen, (std::vector<std::string>{
                               "buzzer enable 1", "op beeper set_enable 7",
                               "buzzer tone", "op beeper tone",
                               "backlight 0", "op backlight 0",
                               "backlight 1", "op backlight 1",
                           }));

    // The files are the simulation's; the drivers know no path.
    EXPECT_NE(::access(dir_.path().c_str(), F_OK), -1);
    EXPECT_EQ(::access(dir_.file("sim/panel").c_str(), F_OK), -1);
}

}  // namespace
