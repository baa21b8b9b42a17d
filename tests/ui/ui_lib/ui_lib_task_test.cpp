// The UI task of the built instrument: it starts, says so in its log, and
// its first paint puts the menu shown after start-up on the screen with the
// titles of the stored language, as this process paints the same start-up
// over its own Config task; started on other settings it opens the menu of
// their wave, and a remote output setting opens the output set-up menu.
#include "ui/ui_lib/ui_lib_task.h"

#include <string>

#include <gtest/gtest.h>

#include "core/module.h"
#include "core/vek_os.h"
#include "platform/plat.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"
#include "tests/support/vxi11_instrument.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_init.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_menu_wm.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_menu.h"

namespace {

// The picture and the soft-key bar's rectangle of the start-up with the
// language, painted here; with a menu, once that menu is opened.
struct reference_t {
    GUI_RECT bar;
    std::vector<GUI_COLOR> px;
};

reference_t paint_start_up(int language, int menu = -1)
{
    reference_t ref{};
    vek_test::cfg_env_options o;
    o.with_timer = true;
    vek_test::start_config_task(o);
    vek_test::run_in_module(MOD_ID_UI, [&] {
        ui_test::screen_t screen;
        pui_if_init();
        ui_if_set_curr_language(language);
        ui_if_menu_wm_creat_init();
        ui_if_run_widget_inits();
        ui_if_load_all_text_info();
        if (menu >= 0) {
            ui_lib_if_switch_menu(static_cast<uint16_t>(menu));
        }
        ui_if_get_wm_rect(&ref.bar, pui_get_menu_hwnd_by_id(0));
        const ui_test::shot_t shot = screen.show();
        for (int y = ref.bar.y0; y <= ref.bar.y1; ++y) {
            for (int x = ref.bar.x0; x <= ref.bar.x1; ++x) {
                ref.px.push_back(shot.at(x, y));
            }
        }
    });
    return ref;
}

template <class Base>
class instrument_screen_test : public vek_test::vxi11_instrument_test<Base> {
protected:
    void TearDown() override { this->stop(); }

    // The instrument's screen shows the reference's bar (it is painted
    // right after the start line; read until it is there).
    bool shows(const reference_t& ref)
    {
        const std::string app = plat_app_dir();
        bool same = false;
        for (int tries = 0; tries < 1200 && !same; ++tries) {
            plat_set_app_dir(this->dir->path());
            const ui_test::shot_t shot;
            plat_set_app_dir(app);
            same = true;
            size_t i = 0;
            for (int y = ref.bar.y0; y <= ref.bar.y1 && same; ++y) {
                for (int x = ref.bar.x0; x <= ref.bar.x1 && same; ++x) {
                    same = shot.at(x, y) == ref.px[i++];
                }
            }
            if (!same) {
                gos_usleep(50000);
            }
        }
        return same;
    }
};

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

}  // namespace
