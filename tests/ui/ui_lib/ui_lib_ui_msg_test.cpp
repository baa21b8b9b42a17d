// The UI task's messages other than the input ones, over the running Config
// task and UI task: the order their ids are handed out in, what each
// progress code asks of the progress bar and the message boxes, the window
// update's lines and refreshes, the USB-stick notices' message boxes, the
// LAN page's refresh and the configuration's notices. What the handlers ask of
// parts not built yet is read from their stand-ins' notes, the message boxes
// from the lines the dialog shows.
#include "ui/ui_lib/ui_lib_ui_msg.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "cali/cali_if.h"
#include "cfg/task/cfg_task.h"
#include "cfg/types/cfg_info.h"
#include "dev/dev_if.h"
#include "platform/ui_hooks.h"
#include "remote/scpi_lib.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_module.h"
#include "tests/ui/ui_task_without_screen.h"
#include "ui/pui_if/pui_if_widget_message_dialog.h"
#include "ui/ui_if/ui_if_task.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_msg.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

class UiLibUiMsg : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::cfg_env_options o;
        o.with_timer = true;
        o.ui_task = ui_test::ui_without_screen;
        // The calibration's messages, as the instrument registers them, so
        // the UI's calibration progress callbacks reach the Config task.
        cfg_task_set_cali_registrar(cali_if_register_all);
        vek_test::start_config_task(o);
        ASSERT_TRUE(ui_test::wait_for_ui_task()) << "the UI task did not start";
    }

    // Every message posted so far has been handled once this returns: the
    // long key with id 0 is synchronous and does nothing past the
    // screen-saver wake.
    static void handled() { ASSERT_EQ(ui_long_key_message_send(0), 0); }

    // The stand-ins' notes since the mark, once the posts are handled; the
    // menu changes of the message dialog are left out (its timer closes it
    // at its own time).
    static std::vector<std::string> notes_since(size_t mark)
    {
        handled();
        const std::vector<std::string> all = ui_lib_stand_in_notes();
        std::vector<std::string> out;
        for (size_t i = std::min(mark, all.size()); i < all.size(); ++i) {
            // The basic wave's rows, focus and preview that every run-mode
            // refresh and menu switch asks for are left out.
            const bool refresh = all[i].rfind("bswv_ui_update_", 0) == 0;
            if (all[i].rfind("set_curr_menu_id ", 0) != 0 && !refresh) {
                out.push_back(all[i]);
            }
        }
        return out;
    }
    // What the message dialog shows once the posts are handled (none while
    // it is hidden).
    static std::vector<std::string> dialog()
    {
        handled();
        return pui_message_dialog_lines();
    }
    // Closes the dialog as its timer does.
    static void close_dialog()
    {
        ASSERT_EQ(ui_msg_post_when_registered<ui_lib_message_dialog_timer_to_ui_msg_t>(int32_t{0}), 0);
        ASSERT_TRUE(dialog().empty());
    }
    static size_t mark() { return ui_lib_stand_in_notes().size(); }

};

// After the three input messages, from 103 on; the key-to-focus message the
// task registers itself comes last.
TEST_F(UiLibUiMsg, TheTimersMessagesHaveTheirPlacesInTheIdOrder)
{
    EXPECT_EQ(ui_lib_message_dialog_timer_to_ui_msg_t::id().load(), 106);
    EXPECT_EQ(ui_lib_eth_update_window_timer_to_ui_msg_t::id().load(), 114);
}

TEST_F(UiLibUiMsg, EachProgressCodeReachesTheBarAndTheBoxItAsksFor)
{
    struct case_t {
        float fraction;
        int code;
        std::vector<std::string> notes;
        bool failed_line;
        std::vector<std::string> box;  // the dialog's lines; none: no box
        int percent;                   // the bar's; -1: not asked for
        const char* title;             // the bar's title when it is shown anew
    };
    // A reload's end: the number format, the full redraw (its wave preview
    // colour reset), the counter window.
    const std::vector<std::string> finished = {"number_format_ui_update_from_cfg", "set_wave_window_normal_color",
                                               "update_counter_window"};
    const std::vector<std::string> done = {"Operation finished.", "Please restart the instrument."};
    const std::vector<std::string> failed = {"Update failed!", ""};
    const char* const kStart = "Updating firmware...";
    const case_t cases[] = {
        {0.5f, 0, {}, false, {}, 50, nullptr},
        {0.255f, 1, {}, false, {}, 25, nullptr},
        {0.0f, 1, {}, false, {}, 0, kStart},
        {1.0f, 1, {}, false, done, 100, nullptr},
        // Fractions outside 0 to 1 take the nearer end.
        {-0.5f, 0, {}, false, {}, 0, kStart},
        {1.7f, 0, {}, false, done, 100, nullptr},
        {0.2f, 7, {}, true, failed, 100, nullptr},
        {0.2f, -1, {}, true, failed, 100, nullptr},
        {0.3f, 1000, finished, false, {}, -1, nullptr},
    };
    for (const case_t& c : cases) {
        close_dialog();
        const size_t m = mark();
        testing::internal::CaptureStdout();
        update_ui_msg_send(c.fraction, c.code);
        const std::vector<std::string> notes = notes_since(m);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(notes, c.notes) << c.fraction << " " << c.code;
        EXPECT_EQ(dialog(), c.box) << c.fraction << " " << c.code;
        const pui_progress_bar_view_t bar = pui_progress_bar_view();
        if (c.percent >= 0) {
            EXPECT_TRUE(bar.shown) << c.fraction << " " << c.code;
            EXPECT_EQ(bar.percent, static_cast<unsigned>(c.percent)) << c.fraction << " " << c.code;
        }
        if (c.title != nullptr) {
            EXPECT_EQ(bar.title, c.title) << c.fraction << " " << c.code;
        }
        EXPECT_EQ(printed.find("++++++++++++UPDATE_FAIL+++++++++++") != std::string::npos, c.failed_line)
            << c.fraction << " " << c.code;
    }
}

TEST_F(UiLibUiMsg, CalibrationPercentsShowTheBarWithTheirTitles)
{
    struct case_t {
        unsigned percent;
        unsigned shown;
        const char* title;  // null: the title it had
    };
    const case_t cases[] = {
        {0, 0, "Working..."},
        {40, 40, nullptr},
        {100, 100, "Finished."},
        {250, 100, nullptr},
    };
    for (const case_t& c : cases) {
        const size_t m = mark();
        testing::internal::CaptureStdout();
        EXPECT_EQ(ui_lib_if_do_update_ui_progress_bar_percent(c.percent), 1);
        const std::vector<std::string> notes = notes_since(m);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(notes.empty()) << c.percent;
        const pui_progress_bar_view_t bar = pui_progress_bar_view();
        EXPECT_TRUE(bar.shown) << c.percent;
        EXPECT_EQ(bar.percent, c.shown) << c.percent;
        if (c.title != nullptr) {
            EXPECT_EQ(bar.title, c.title) << c.percent;
        }
        EXPECT_NE(printed.find("ui_lib_if_do_update_ui_progress_bar_percent()percent=" + std::to_string(c.percent)),
                  std::string::npos);
    }
    static const char kTitle[] = "Calibrating......";
    EXPECT_EQ(ui_progress_bar_info_msg_send_text(kTitle), 1);
    handled();
    EXPECT_EQ(pui_progress_bar_view().title, kTitle);
}

// The UI hands its progress callbacks over at start-up; the Config task
// calls them from the table it keeps, and each reaches the UI.
TEST_F(UiLibUiMsg, TheProgressCallbacksHandedOverAtStartUpReachTheUi)
{
    // The calibration's four are posted to the Config task: wait until stored.
    while (ui_hooks().cali_finish_info == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The conversion's two were stored before the UI went on.
    const ui_hooks_t hooks = ui_hooks();
    ASSERT_TRUE(hooks.cali_percent && hooks.cali_info && hooks.cali_begin_info && hooks.convert_progress &&
                hooks.download_progress);
    struct case_t {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> notes;
        int percent;        // the bar's; -1: not asked for
        const char* title;  // the bar's; null: not asked for
    };
    const case_t cases[] = {
        {"percent", [&] { hooks.cali_percent(40); }, {}, 40, nullptr},
        {"info", [&] { hooks.cali_info("Step 2"); }, {}, -1, "Step 2"},
        {"begin", [&] { hooks.cali_begin_info(nullptr); }, {}, -1, "Calibrating......"},
        {"finish", [&] { hooks.cali_finish_info(nullptr); }, {}, -1, "Please press any key to exit !"},
        {"conversion", [&] { hooks.convert_progress(0.5f, 1); }, {"outfile2bin_progress 50 1"}, -1, nullptr},
        {"download", [&] { hooks.download_progress(0.25f, -1); }, {"bin2fpga_progress 25 -1"}, -1, nullptr},
    };
    for (const case_t& c : cases) {
        const size_t m = mark();
        c.call();
        EXPECT_EQ(notes_since(m), c.notes) << c.what;
        const pui_progress_bar_view_t bar = pui_progress_bar_view();
        if (c.percent >= 0) {
            EXPECT_EQ(bar.percent, static_cast<unsigned>(c.percent)) << c.what;
        }
        if (c.title != nullptr) {
            EXPECT_EQ(bar.title, c.title) << c.what;
        }
    }
}

// Update id 0 prints its line and refreshes everything; another id prints
// the error line and still runs the channel refresh. The SCPI menu code's
// menu (code 3: menu 1) becomes the current one; a code the map does not
// hold switches no menu. (The notes leave out the windows the switch
// itself refreshes.)
TEST_F(UiLibUiMsg, AWindowUpdatePrintsItsLineAndRefreshes)
{
    struct case_t {
        int update_id;
        int scpi_menu;
        const char* line;
        std::vector<std::string> notes;
        uint16_t menu_after;
        int wave_redraws, button_refreshes;
    };
    // Every special screen's exit, in order.
    const std::vector<std::string>& exits = ui_test::screen_exit_notes();
    std::vector<std::string> update_all = {"number_format_ui_update_from_cfg"};
    update_all.insert(update_all.end(), exits.begin(), exits.end());
    // The full redraw resets the wave preview's colours and redraws the wave
    // windows once more.
    update_all.push_back("set_wave_window_normal_color");
    const case_t cases[] = {
        {0, 3, "UPDATE_WINDOW_ALL deal_message()update_id = 0", update_all, 1, 2, 1},
        {5, 3, "update_id = 5", {"set_wave_window_normal_color"}, 1, 1, 1},
        {5, 1000, "update_id = 5", {"set_wave_window_normal_color"}, 2, 1, 0},
    };
    const std::vector<std::string> switch_windows = {"bswv_ui_update_para_show", "bswv_ui_update_focus_para_by_menu",
                                                     "bswv_ui_update_wave_sketch_map_id", "update_ch_bar"};
    for (const case_t& c : cases) {
        handled();
        ui_lib_data_t* data = ui_lib_data_instance();  // the UI task waits for its next message
        data->curr_menu_id[data->curr_ch] = 2;
        scpi_update_window_t record{c.update_id, static_cast<uint16_t>(c.scpi_menu), 0};
        const size_t m = mark();
        const int redraws = ui_lib_redraw_wave_windows_runs(), refreshes = ui_lib_update_menu_buttons_runs();
        testing::internal::CaptureStdout();
        EXPECT_EQ(ui_lib_update_window_msg_send(&record), 1);
        std::vector<std::string> notes = notes_since(m);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find(c.line), std::string::npos) << c.update_id << printed;
        notes.erase(std::remove_if(notes.begin(), notes.end(),
                                   [&](const std::string& n) {
                                       return std::find(switch_windows.begin(), switch_windows.end(), n) !=
                                              switch_windows.end();
                                   }),
                    notes.end());
        EXPECT_EQ(notes, c.notes) << c.update_id;
        EXPECT_EQ(ui_lib_redraw_wave_windows_runs() - redraws, c.wave_redraws) << c.update_id;
        EXPECT_EQ(ui_lib_update_menu_buttons_runs() - refreshes, c.button_refreshes) << c.update_id;
        uint16_t menu = 0;
        ASSERT_EQ(ui_lib_if_get_curr_menu_id(&menu), 1);
        EXPECT_EQ(menu, c.menu_after) << c.update_id;
    }
    EXPECT_EQ(ui_lib_update_window_msg_send(nullptr), 0);
}

// The report at start asks for no message box, later ones for theirs.
TEST_F(UiLibUiMsg, StickNoticesAskForTheirBoxesAfterTheFirst)
{
    close_dialog();
    size_t m = mark();
    ui_usb_alert(UI_USB_KIND_STICK, 0);
    EXPECT_EQ(notes_since(m), (std::vector<std::string>{"file_browser_set_usb_present 0", "file_browser_init"}));

    EXPECT_TRUE(dialog().empty());

    m = mark();
    ui_usb_alert(UI_USB_KIND_STICK, 1);
    EXPECT_EQ(notes_since(m), (std::vector<std::string>{"file_browser_set_usb_present 1", "file_browser_update_drives"}));
    EXPECT_EQ(dialog(), (std::vector<std::string>{"USB stick inserted", ""}));
    m = mark();
    ui_usb_alert(UI_USB_KIND_STICK, 0);
    EXPECT_EQ(notes_since(m), (std::vector<std::string>{"file_browser_set_usb_present 0", "file_browser_init"}));
    EXPECT_EQ(dialog(), (std::vector<std::string>{"USB stick removed", ""}));
    // The LAN link and other kinds ask for no box.
    close_dialog();
    m = mark();
    ui_usb_alert(UI_USB_KIND_LAN, 1);
    ui_usb_alert(7, 1);
    EXPECT_TRUE(notes_since(m).empty());
    EXPECT_TRUE(dialog().empty());
}

// The LAN page's refresh reads nothing yet (the LAN service answers "not
// read"): its error line, no redraw.
TEST_F(UiLibUiMsg, TheLanRefreshReportsAnAddressItCannotRead)
{
    const int32_t refresh = 0;
    const size_t m = mark();
    testing::internal::CaptureStdout();
    ASSERT_EQ(ui_msg_post_when_registered<ui_lib_eth_update_window_timer_to_ui_msg_t>(refresh), 0);
    const std::vector<std::string> notes = notes_since(m);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("eth_update_window_check_ip_information error!"), std::string::npos);
    EXPECT_TRUE(notes.empty());
}

// The UI hands the device services its virtual-key function at start-up.
TEST_F(UiLibUiMsg, TheDeviceServicesHoldTheVirtualKeyFunction)
{
    EXPECT_EQ(dev_scpi_get_virtual_key(), &ui_virtual_key_to_focus);
}

// A notice of the configuration reaches the dialog's dispatcher whole: its
// kind and both details choose the box.
TEST_F(UiLibUiMsg, ANoticeOfTheConfigurationReachesTheDialogs)
{
    close_dialog();
    cfg_info_record_t record{};
    record.kind = 2;
    record.detail1 = 0;
    record.detail2 = 10000000;
    ui_lib_cfg_notice_send(record);
    EXPECT_EQ(dialog(), (std::vector<std::string>{"Sync output refused:", "frequency above 10 MHz."}));
}

}  // namespace
