// The UI task of the built instrument: it starts, says so in its log, and
// its first paint puts the menu shown after start-up on the screen with the
// titles of the stored language, as this process paints the same start-up
// over its own Config task; started on other settings it opens the menu of
// their wave, and a remote output setting opens the output set-up menu.
#include "ui/ui_lib/ui_lib_task.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/ui/ui_instrument_screen.h"

namespace {

using ui_test::paint_start_up;
using ui_test::reference_t;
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

}  // namespace
