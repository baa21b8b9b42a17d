// The message boxes over the running Config task, Timer task and UI task:
// the lines of the configuration's notices (kinds the table lacks show
// nothing), a value message with the value re-read, the auto-close after
// 3 seconds counted on the Timer's ticks (a second message restarts it),
// the message-box flag and the menu under the dialog; the progress bar from
// the calibration's percents, clamped at 100 and hidden 3 seconds after
// 100 while the UI task goes on.
#include "ui/ui_lib/ui_lib_message_box.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/sync/cfg_sync_msg.h"
#include "cfg/types/cfg_info.h"
#include "cfg/types/cfg_wave_types.h"
#include "core/timer_main.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_task_without_screen.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_widget_message_dialog.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_msg.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_ui_msg.h"

namespace {

using lines_t = std::vector<std::string>;

class UiLibMessageBox : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::cfg_env_options o;
        o.with_timer = true;
        o.ui_task = ui_test::ui_without_screen;
        vek_test::start_config_task(o);
        ASSERT_TRUE(ui_test::wait_for_ui_task()) << "the UI task did not start";
        // The countdowns advance only when a test runs the Timer's passes.
        timer_set_tick_us(0);
    }
    void SetUp() override { close_dialog(); }

    // Every message posted so far has been handled once this returns.
    static void handled() { ASSERT_EQ(ui_long_key_message_send(0), 0); }
    static lines_t dialog()
    {
        handled();
        return pui_message_dialog_lines();
    }
    static int flag()
    {
        handled();
        return ui_lib_get_message_box_flag();
    }
    static uint16_t curr_menu()
    {
        handled();
        const ui_lib_data_t* data = ui_lib_data_instance();
        return data->curr_menu_id[data->curr_ch];
    }
    // Closes a dialog that is up as its timer does.
    static void close_dialog()
    {
        ASSERT_EQ(ui_msg_post_when_registered<ui_lib_message_dialog_timer_to_ui_msg_t>(int32_t{0}), 0);
        ASSERT_TRUE(dialog().empty());
    }
    // Runs the Timer's 100 ms passes.
    static void ticks(int n) { timer_run_ticks(n); }
    // Waits until the condition holds (the timer's message was handled).
    static bool wait_until(const std::function<bool()>& done)
    {
        for (int i = 0; i < 20000; ++i) {
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static bool wait_closed()
    {
        return wait_until([] { return dialog().empty(); });
    }
    static pui_progress_bar_view_t bar()
    {
        handled();
        return pui_progress_bar_view();
    }
    static bool wait_bar_hidden()
    {
        return wait_until([] { return !bar().shown; });
    }
    static void notice(int kind, int detail1, int detail2)
    {
        cfg_info_record_t record{};
        record.kind = kind;
        record.detail1 = detail1;
        record.detail2 = detail2;
        ui_lib_cfg_notice_send(record);
    }
};

// Each notice the configuration sends, by kind and details: the lines of
// its box, or none.
TEST_F(UiLibMessageBox, EachNoticeShowsItsLinesAndOthersShowNothing)
{
    struct case_t {
        int kind, detail1, detail2;
        lines_t lines;
    };
    const case_t cases[] = {
        {0, 0, 0, {"Overload: outputs switched off", ""}},
        {1, 0, 0, {"Reference clock lost: internal", ""}},
        {2, 1, 0, {"No sync output for noise or DC.", ""}},
        {2, 0, 1000000, {"Sync output refused:", "frequency above 1 MHz."}},
        {2, 0, 10000000, {"Sync output refused:", "frequency above 10 MHz."}},
        {2, 0, 5000000, {}},
        {3, 0, 0, {}},
        {5, 0, 0, {"CH1: external mod source off.", ""}},
        {5, 1, 0, {"CH2: external mod source off.", ""}},
        {6, 0, 0, {"CH1: sync output off.", ""}},
        {6, 1, 0, {"CH2: sync output off.", ""}},
        {7, 0, 0, {"CH1: external sweep source off.", ""}},
        {7, 1, 0, {"CH2: external sweep source off.", ""}},
        {8, 0, 0, {"CH1: sweep trigger output off.", ""}},
        {8, 1, 0, {"CH2: sweep trigger output off.", ""}},
        {9, 0, 0, {"CH1: external burst source off.", ""}},
        {9, 1, 0, {"CH2: external burst source off.", ""}},
        {10, 0, 0, {"CH1: burst trigger output off.", ""}},
        {10, 1, 0, {"CH2: burst trigger output off.", ""}},
        {5, 2, 0, {}},
        {10, -1, 0, {}},
        {11, 0, 0, {}},
        {-1, 0, 0, {}},
    };
    for (const case_t& c : cases) {
        close_dialog();
        notice(c.kind, c.detail1, c.detail2);
        EXPECT_EQ(dialog(), c.lines) << c.kind << " " << c.detail1 << " " << c.detail2;
        EXPECT_EQ(flag(), c.lines.empty() ? 0 : 1) << c.kind << " " << c.detail1;
    }
    close_dialog();
}

// A sync output the configuration refuses for a noise wave: its notice
// reaches the box.
TEST_F(UiLibMessageBox, ARefusedSyncOutputShowsItsBox)
{
    ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_NOISE), 1);
    cfg_if_set_sync_ch(0);
    cfg_if_set_sync_state(1);
    EXPECT_EQ(dialog(), (lines_t{"No sync output for noise or DC.", ""}));
    cfg_if_set_sync_state(0);
    cfg_if_set_current_bswv(0, CFG_WAVE_SINE);
    close_dialog();
}

// A value message shows its text with the value the panel shows; the menu
// under it is 95 until the timer closes it 3 seconds (30 passes) after the
// last message, when the menu before it is current again and the flag
// is 0. The same message again shows the value once.
TEST_F(UiLibMessageBox, AValueMessageClosesThreeSecondsAfterTheLastMessage)
{
    const uint16_t before = curr_menu();
    ASSERT_NE(before, PUI_MESSAGE_DIALOG_MENU);
    notice(CFG_INFO_SAMPEX_FRQ, 0, 0);  // the frequency's value message, "min" texts
    const lines_t first = dialog();
    ASSERT_EQ(first.size(), 2u);
    const std::string label = "Frequency min: ";
    EXPECT_EQ(first[0].compare(0, label.size(), label), 0) << first[0];
    EXPECT_GT(first[0].size(), label.size()) << "the value follows";
    EXPECT_EQ(first[0].substr(first[0].size() - 2), "Hz") << first[0];
    EXPECT_EQ(first[1], "");
    EXPECT_EQ(flag(), 1);
    EXPECT_EQ(curr_menu(), PUI_MESSAGE_DIALOG_MENU);

    ticks(20);
    EXPECT_EQ(dialog(), first) << "2 s after the first message";
    notice(CFG_INFO_SYNC_OFF, 1, 0);
    EXPECT_EQ(dialog(), (lines_t{"CH2: sync output off.", ""}));
    ticks(20);
    EXPECT_FALSE(dialog().empty()) << "2 s after the second message: the time was restarted";
    EXPECT_EQ(flag(), 1);
    ticks(10);
    ASSERT_TRUE(wait_closed());
    EXPECT_EQ(flag(), 0);
    EXPECT_EQ(curr_menu(), before) << "the menu before the dialog returns";

    // The texts were given back after the showing: the same message again
    // appends the value once.
    notice(CFG_INFO_SAMPEX_FRQ, 0, 0);
    EXPECT_EQ(dialog(), first);
    close_dialog();
}

// A channel change while the dialog is up (a remote command, followed at
// the next notice): each channel gets back the menu it showed before the
// dialog, and none is left in the dialog's menu, where every key is
// dropped.
TEST_F(UiLibMessageBox, EachChannelGetsItsMenuBackWhenTheChannelChangedUnderTheDialog)
{
    const auto menu_of = [](int ch) {
        handled();
        return ui_lib_data_instance()->curr_menu_id[ch];
    };
    const uint16_t before0 = menu_of(0), before1 = menu_of(1);
    ASSERT_NE(before0, PUI_MESSAGE_DIALOG_MENU);
    ASSERT_NE(before1, PUI_MESSAGE_DIALOG_MENU);
    notice(CFG_INFO_SAMPEX_FRQ, 0, 0);
    ASSERT_EQ(menu_of(0), PUI_MESSAGE_DIALOG_MENU);
    ASSERT_GE(cfg_if_set_current_ch(1), 0);
    notice(CFG_INFO_OVERLOAD, 1, 0);  // re-reads the channel bar: channel 2 current, its own message
    uint16_t ch = 9;
    handled();
    ui_lib_if_get_curr_ch(&ch);
    ASSERT_EQ(ch, 1);
    EXPECT_EQ(menu_of(1), PUI_MESSAGE_DIALOG_MENU);
    close_dialog();
    EXPECT_EQ(menu_of(0), before0);
    EXPECT_EQ(menu_of(1), before1);

    ASSERT_GE(cfg_if_set_current_ch(0), 0);
    notice(CFG_INFO_OVERLOAD, 0, 0);
    close_dialog();
    EXPECT_EQ(menu_of(0), before0);
}

// The percents are posted: each is handled before the passes run. The bar
// shows its percents, 150 as 100; 3 seconds (30 passes) after 100
// it closes, and meanwhile keys are still taken. A bar that went back below
// 100 before its countdown ended stays.
TEST_F(UiLibMessageBox, TheProgressBarClosesThreeSecondsAfterItsEnd)
{
    ASSERT_EQ(ui_lib_if_do_update_ui_progress_bar_percent(0), 1);
    pui_progress_bar_view_t now = bar();
    EXPECT_TRUE(now.shown);
    EXPECT_EQ(now.percent, 0u);
    EXPECT_EQ(now.title, "Working...");
    ui_lib_if_do_update_ui_progress_bar_percent(40);
    EXPECT_EQ(bar().percent, 40u);
    ui_lib_if_do_update_ui_progress_bar_percent(150);
    now = bar();
    EXPECT_TRUE(now.shown);
    EXPECT_EQ(now.percent, 100u);

    ticks(29);
    EXPECT_EQ(ui_long_key_message_send(0), 0) << "a key is taken while the bar counts down";
    EXPECT_TRUE(bar().shown);
    ticks(1);
    ASSERT_TRUE(wait_bar_hidden());
    EXPECT_EQ(bar().percent, 0u);

    ui_lib_if_do_update_ui_progress_bar_percent(100);
    EXPECT_EQ(bar().title, "Finished.");
    ticks(10);
    ui_lib_if_do_update_ui_progress_bar_percent(50);
    handled();
    ticks(20);
    now = bar();
    EXPECT_TRUE(now.shown) << "the countdown found the bar below 100";
    EXPECT_EQ(now.percent, 50u);
    ui_lib_if_do_update_ui_progress_bar_percent(100);
    handled();
    ticks(30);
    ASSERT_TRUE(wait_bar_hidden());

    // A new operation within the countdown of the one before: its own 100
    // stays up its own 3 seconds.
    ui_lib_if_do_update_ui_progress_bar_percent(100);
    handled();
    ticks(25);
    ui_lib_if_do_update_ui_progress_bar_percent(0);
    ui_lib_if_do_update_ui_progress_bar_percent(100);
    handled();
    ticks(10);
    EXPECT_TRUE(bar().shown) << "closed by the countdown of the operation before";
    ticks(20);
    ASSERT_TRUE(wait_bar_hidden());
}

}  // namespace
