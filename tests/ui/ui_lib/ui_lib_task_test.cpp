// The UI task of the built instrument: it starts, says so in its log, and
// its first paint puts the menu shown after start-up on the screen with the
// titles of the stored language, as this process paints the same start-up
// over its own Config task; started on other settings it opens the menu of
// their wave, and a remote output setting opens the output set-up menu.
// Keys over the simulated panel's socket: a function key opens its menu on
// the screen and lights its key; digits and a unit key write the value into
// the configuration and the board and show it in the panel.
#include "ui/ui_lib/ui_lib_task.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "core/module.h"
#include "core/vek_os.h"
#include "platform/plat.h"
#include "platform/sim/sim_panel_input.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"
#include "tests/support/instrument_files.h"
#include "tests/support/vxi11_instrument.h"
#include "tests/ui/ui_instrument_screen.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_init.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_widget_parameter.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_menu_wm.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_para_table.h"

namespace {

using ui_test::paint_start_up;
using ui_test::reference_t;

// The frequency's value text in the parameter panel (row 0) as the
// start-up screen shows it with that text, painted here.
reference_t frequency_shown(const char* text)
{
    return paint_start_up(0, -1, [&](GUI_RECT* region) {
        pui_if_set_parameter_value_text(28, text);
        ui_if_get_wm_rect(region, pui_get_child_wm_hwnd(28));
    });
}

template <class Base>
using instrument_screen_test = ui_test::instrument_screen_test<Base>;

using UiTask = instrument_screen_test<::testing::TestWithParam<int>>;

TEST_P(UiTask, StartsAndShowsTheStartUpMenuInTheStoredLanguage)
{
    const int language = GetParam();
    const reference_t ref = paint_start_up(language);
    ASSERT_GT(ref.bar.x1, ref.bar.x0);
    start();
    ASSERT_TRUE(proc->wait_for_output("$Task start:: UI", 60000)) << proc->stderr_text();
    if (language == 1) {
        w("LAGG CH");
        ASSERT_EQ(q("LAGG?"), "LAGG CH\n");
        stop();
        start();
        ASSERT_TRUE(proc->wait_for_output("$Task start:: UI", 60000)) << proc->stderr_text();
    }
    EXPECT_TRUE(shows(ref)) << "language " << language;
}

INSTANTIATE_TEST_SUITE_P(Languages, UiTask, ::testing::Values(0, 1));

using UiTaskStart = instrument_screen_test<::testing::Test>;

// Started on settings other than the defaults (CH1 a ramp), the front panel
// opens the ramp's menu, not the sine's of the defaults.
TEST_F(UiTaskStart, OpensTheMenuOfTheWaveItStartsWith)
{
    constexpr int kRampMenu = 4;
    const reference_t ramp = paint_start_up(0, kRampMenu);
    ASSERT_NE(ramp.px, paint_start_up(0).px) << "the ramp's menu looks like the start-up's";
    start();
    w("C1:BSWV WVTP,RAMP");
    ASSERT_NO_FATAL_FAILURE(restart_with_last_settings());
    ASSERT_TRUE(proc->wait_for_output("$Task start:: UI", 60000)) << proc->stderr_text();
    EXPECT_EQ(q("C1:BSWV?").rfind("C1:BSWV WVTP,RAMP,", 0), 0u);
    EXPECT_TRUE(shows(ramp));
}

// A remote output setting is followed by the front panel: it opens the
// output set-up menu that the command's window update names.
TEST_F(UiTaskStart, FollowsARemoteOutputSettingToItsMenu)
{
    constexpr int kOutputSetupMenu = 33;
    const reference_t output = paint_start_up(0, kOutputSetupMenu);
    ASSERT_NE(output.px, paint_start_up(0).px) << "the output set-up menu looks like the start-up's";
    start();
    ASSERT_TRUE(proc->wait_for_output("$Task start:: UI", 60000)) << proc->stderr_text();
    w("C1:OUTP LOAD,HZ");
    EXPECT_EQ(q("*OPC?"), "1\n");
    EXPECT_TRUE(shows(output));
}

class UiTaskKeys : public instrument_screen_test<::testing::Test> {
protected:
    void SetUp() override
    {
        start();
        ASSERT_TRUE(proc->wait_for_output("$Task start:: UI", 60000)) << proc->stderr_text();
    }
    // A key tapped on the panel, answered once the panel has taken it.
    void tap(const std::string& key)
    {
        std::string answer;
        ASSERT_EQ(sim_panel_input_request(dir->file("sim/panel/input.sock"), "tap " + key, &answer), 0)
            << key << ": " << answer;
    }
    // Read over VXI-11 until the answer holds the text (a generous minute).
    bool answers(const std::string& query, const std::string& text)
    {
        for (int tries = 0; tries < 1200; ++tries) {
            if (q(query).find(text) != std::string::npos) {
                return true;
            }
            gos_usleep(50000);
        }
        return false;
    }
    std::string led(int id)
    {
        return vek_test::state_fields(vek_test::read_file(dir->file("sim/panel/state.txt")))["led" + std::to_string(id)];
    }
};

// Utility opens the utility menu on the screen and lights its key;
// Waveforms then opens the wave menu and moves the light to its own key.
TEST_F(UiTaskKeys, AFunctionKeyOpensItsMenuOnTheScreenAndLightsItsKey)
{
    constexpr int kUtilityLed = 9, kWaveformsLed = 14;
    const reference_t utility = paint_start_up(0, 31);
    const reference_t waveforms = paint_start_up(0, 0);
    ASSERT_NE(utility.px, waveforms.px);
    tap("utility");
    EXPECT_TRUE(shows(utility)) << ui_test::keep_png();
    EXPECT_EQ(led(kUtilityLed), "1");
    tap("waveforms");
    EXPECT_TRUE(shows(waveforms)) << ui_test::keep_png();
    EXPECT_EQ(led(kWaveformsLed), "1");
    EXPECT_EQ(led(kUtilityLed), "0");
}

// The output key switches channel 1's output on; on the focused
// frequency, digits open its unit menu; the kHz key writes
// 125 kHz into the configuration (read back over VXI-11) and the board,
// returns to the sine's menu, and the panel shows what it shows over that
// value.
TEST_F(UiTaskKeys, TypedDigitsWithAUnitKeyReachTheConfigurationTheBoardAndTheScreen)
{
    const reference_t unit_menu = paint_start_up(0, 18);
    const reference_t sine = paint_start_up(0, 2);
    // The frequency's row as this process paints the value written.
    const reference_t written = frequency_shown("125.000 000kHz");
    tap("out1");  // the board then shows the frequency
    for (const char* digit : {"1", "2", "5"}) {
        tap(digit);
    }
    ASSERT_TRUE(shows(unit_menu)) << ui_test::keep_png();  // the keys before are handled
    EXPECT_EQ(q("C1:OUTP?").rfind("C1:OUTP ON,", 0), 0u);
    tap("soft2");
    ASSERT_TRUE(shows(sine)) << ui_test::keep_png();  // the key is handled
    const std::string bswv = q("C1:BSWV?");
    EXPECT_NE(bswv.find("FRQ,125000HZ"), std::string::npos) << bswv;
    EXPECT_NEAR(std::atof(vek_test::fpga_state(*dir)["ch0.frequency"].c_str()), 125000, 0.5);
    EXPECT_TRUE(shows(written)) << ui_test::keep_png();
}

// Cancel in the unit menu writes nothing and returns to the sine's menu;
// an output key during an entry drops the entry, toggles the output and
// returns there too.
TEST_F(UiTaskKeys, CancelAndAnOutputKeyDropAnEntryWritingNothing)
{
    const reference_t unit_menu = paint_start_up(0, 18);
    const reference_t sine = paint_start_up(0, 2);
    const std::string before = q("C1:BSWV?");
    tap("7");
    ASSERT_TRUE(shows(unit_menu));
    tap("soft6");  // Cancel
    ASSERT_TRUE(shows(sine));
    EXPECT_EQ(q("C1:BSWV?"), before);

    tap("3");
    ASSERT_TRUE(shows(unit_menu));
    tap("out1");
    EXPECT_TRUE(answers("C1:OUTP?", "C1:OUTP ON,"));
    EXPECT_TRUE(shows(sine));
    EXPECT_EQ(q("C1:BSWV?"), before);
}

// Mod, Sweep and Burst switch channel 1's run mode on, and off again from
// the mode's own menu, as read back over VXI-11.
TEST_F(UiTaskKeys, ModSweepAndBurstSwitchTheRunModeOnAndOff)
{
    const struct {
        const char* key;
        const char* query;
    } modes[] = {{"mod", "C1:MDWV?"}, {"sweep", "C1:SWWV?"}, {"burst", "C1:BTWV?"}};
    for (const auto& m : modes) {
        tap(m.key);
        EXPECT_TRUE(answers(m.query, "STATE,ON")) << m.key << ": " << q(m.query);
        tap(m.key);
        EXPECT_TRUE(answers(m.query, "STATE,OFF")) << m.key << ": " << q(m.query);
    }
}

}  // namespace
