// The start-up of the soft-key menus and the screens in the UI task's
// module, over the running device and Config tasks and the shipped menu
// and help files: every menu built with its selected button and its texts
// in both languages, menu 0 last and focused with its keys on the bar, the
// run mode's UI refreshed once, the screens made in ascending id order with
// the post-initialisation hook last; the message dialog's menu; and the
// LAN page's refresh timer.
#include "ui/pui_if/pui_if_init.h"

#include <sys/ipc.h>
#include <sys/msg.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/module.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_button_draw.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_ui_msg.h"

namespace {

namespace fs = std::filesystem;

vek_test::cfg_env_options options()
{
    vek_test::cfg_env_options o;
    o.with_timer = true;
    return o;
}

// The UI task's start-up steps of the menus and screens, as its
// initialisation runs them.
void start_up()
{
    pui_if_init();
    ui_if_set_curr_language(0);
    ui_if_menu_wm_creat_init();
    ui_if_run_widget_inits();
    ui_if_load_all_text_info();
}

class PuiIfInit : public ::testing::Test {
protected:
    PuiIfInit() : app_(vek_test::start_config_task(options())) {}
    std::string app_;
};

// The width of a text's widest line in the keys' face.
int widest_line(const char* text)
{
    GUI_SetFont(&gb16_hz_button);
    int widest = 0;
    std::string rest = text;
    for (;;) {
        const size_t end = rest.find('\n');
        const std::string line = rest.substr(0, end);
        widest = std::max(widest, gb16_hz_button.pEnc->pfGetLineDistX(line.c_str(), static_cast<int>(line.size())));
        if (end == std::string::npos) {
            return widest;
        }
        rest = rest.substr(end + 1);
    }
}

TEST_F(PuiIfInit, StartUpBuildsEveryMenuWithItsTextsAndEveryScreen)
{
    vek_test::run_in_module(MOD_ID_UI, [] {
        ui_test::screen_t screen;
        const int mode_refreshes = ui_lib_update_function_mode_ui_runs();
        const int syncs = ui_lib_sync_ui_from_cfg_runs(), placings = ui_lib_update_input_windows_runs();
        start_up();

        // 97 menus: ids 0 to 97 but 65.
        std::vector<ui_hwnd_t> made;
        for (unsigned id = 0; id < PUI_MENU_ID_COUNT; ++id) {
            const ui_hwnd_t m = pui_get_menu_hwnd_by_id(id);
            EXPECT_EQ(m != 0, id != 65) << id;
            if (m != 0) {
                made.push_back(m);
            }
        }
        ASSERT_EQ(made.size(), 97u);
        std::vector<ui_hwnd_t> stacked;
        for (const WM_DUMP_ITEM& d : WM_DumpTree()) {
            if (std::find(made.begin(), made.end(), d.hWin) != made.end()) {
                stacked.push_back(d.hWin);
            }
        }
        // Made from menu 1 up, menu 0 last; the run mode's UI, refreshed as
        // menu 0 is made, opens the menu of the UI data's first wave (a
        // square on channel 1: menu 3); then the synchronisation opens the
        // current wave's menu, which comes on top with the focus.
        uint16_t ui_wave = 9, curr = 99;
        ASSERT_EQ(ui_lib_if_get_curr_ch_wave(&ui_wave), 1);
        ASSERT_EQ(ui_lib_if_get_curr_menu_id(&curr), 1);
        EXPECT_EQ(curr, 2 + ui_wave) << "the wave's menu";
        const ui_hwnd_t opened = pui_get_menu_hwnd_by_id(curr);
        std::vector<ui_hwnd_t> expected(made.begin() + 1, made.end());
        expected.push_back(made[0]);
        for (ui_hwnd_t raised : {pui_get_menu_hwnd_by_id(3), opened}) {
            expected.erase(std::find(expected.begin(), expected.end(), raised));
            expected.push_back(raised);
        }
        EXPECT_EQ(stacked, expected);
        EXPECT_EQ(ui_if_get_focus_wm(), opened) << "the opened menu holds the focus";
        EXPECT_EQ(ui_lib_update_function_mode_ui_runs(), mode_refreshes + 1) << "the run mode's UI once";
        pui_menu_text_loader(0);
        EXPECT_EQ(ui_lib_update_function_mode_ui_runs(), mode_refreshes + 1);

        // The selected buttons as made.
        const std::map<unsigned, int> selected = {
            {0, 5},  {1, 6},  {2, 0},  {6, 1},  {7, 2},  {10, 1}, {18, 2}, {24, 3}, {25, 3}, {26, 3}, {28, 1},
            {30, 3}, {36, 4}, {40, 5}, {44, 4}, {62, 2}, {63, 1}, {71, 5}, {72, 5}, {73, 2}, {81, 2}, {86, 2},
            {87, 2}, {89, 3}, {95, 0}, {96, 0}, {97, 0},
        };
        for (const auto& s : selected) {
            EXPECT_EQ(ui_if_get_pitch_on_button_id(pui_get_menu_hwnd_by_id(s.first)), s.second) << s.first;
        }

        // Every menu has its name and six keys in both languages; every
        // title fits its key.
        for (unsigned id = 0; id < PUI_MENU_ID_COUNT; ++id) {
            const ui_hwnd_t m = pui_get_menu_hwnd_by_id(id);
            if (m == 0) {
                continue;
            }
            for (int lang : {0, 1}) {
                const char* name = ui_if_get_menu_title_str(m, lang);
                ASSERT_NE(name, nullptr) << id << " " << lang;
                EXPECT_GT(std::strlen(name), 0u) << id << " " << lang;
                for (const auto& b : ui_if_get_button_hwnd(m)) {
                    const char* title = ui_if_get_button_title_str(b.second, lang);
                    ASSERT_NE(title, nullptr) << id << "/" << b.first << " " << lang;
                    EXPECT_LE(widest_line(title), b.first == 5 ? 80 : 78) << id << "/" << b.first << " " << title;
                }
            }
            EXPECT_EQ(ui_if_get_button_hwnd(m).size(), 6u) << id;
        }
        struct key_t {
            const char* english;
            std::string chinese;
        };
        const key_t wave_keys[] = {{"Sine", "\xD5\xFD\xCF\xD2"},   {"Square", "\xB7\xBD\xB2\xA8"},
                                   {"Ramp", "\xBE\xE2\xB3\xDD\xB2\xA8"}, {"Pulse", "\xC2\xF6\xB3\xE5"},
                                   {"Noise", "\xD4\xEB\xC9\xF9"},  {"Page", "\xD2\xB3"}};
        const ui_hwnd_t wave = pui_get_menu_hwnd_by_id(0);
        EXPECT_STREQ(ui_if_get_menu_title_str(wave, 0), "Waveforms");
        for (int lang : {0, 1}) {
            const ui_hwnd_t dialog = pui_get_menu_hwnd_by_id(95);
            EXPECT_NE(ui_if_get_main_help(dialog, lang), nullptr) << lang;
            for (const auto& b : ui_if_get_button_hwnd(dialog)) {
                EXPECT_NE(ui_if_get_button_help(b.second, lang), nullptr) << b.first << " " << lang;
            }
        }

        // Opened, the bar shows menu 0's keys, then in Chinese.
        ui_lib_if_switch_menu(0);
        ui_test::text_trace_t trace;
        screen.show();
        for (int b = 0; b < 6; ++b) {
            const ui_hwnd_t key = ui_if_get_button_hwnd(wave)[b];
            EXPECT_EQ(trace.texts(key), (std::vector<std::string>{wave_keys[b].english})) << b;
        }
        trace.clear();
        ui_if_set_curr_language(1);
        screen.show();
        for (int b = 0; b < 6; ++b) {
            const ui_hwnd_t key = ui_if_get_button_hwnd(wave)[b];
            EXPECT_EQ(trace.texts(key), (std::vector<std::string>{wave_keys[b].chinese})) << b;
        }
        ui_if_set_curr_language(0);

        // The screens: every initialiser's window, in ascending id order,
        // and the hook once after them.
        const unsigned screens[] = {0,  1,  2,  3,  5,  7,  8,  9,  10, 11, 16, 17, 18, 19, 20,
                                    21, 22, 23, 24, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38};
        std::vector<ui_hwnd_t> top_level;
        for (unsigned id : screens) {
            EXPECT_NE(pui_get_func_wm_hwnd(id), 0) << id;
            if (id != 2 && id != 5) {
                top_level.push_back(pui_get_func_wm_hwnd(id));
            }
        }
        for (unsigned id : {4u, 12u, 13u, 14u, 15u, 25u, 26u, 27u, 28u, 39u, 40u, 41u, 42u}) {
            EXPECT_NE(pui_get_func_wm_hwnd(id), 0) << "made by its parent: " << id;
        }
        EXPECT_EQ(pui_get_func_wm_hwnd(6), 0) << "the output window is not made";
        std::vector<ui_hwnd_t> order;
        for (const WM_DUMP_ITEM& d : WM_DumpTree()) {
            if (std::find(top_level.begin(), top_level.end(), d.hWin) != top_level.end()) {
                order.push_back(d.hWin);
            }
        }
        EXPECT_EQ(order, top_level) << "made in ascending id order";
        EXPECT_EQ(ui_lib_sync_ui_from_cfg_runs(), syncs + 1);
        EXPECT_EQ(ui_lib_update_input_windows_runs(), placings + 5)
            << "by the run mode's two menu switches, the synchronisation's menu, the hook and menu 0 opened above";

        // The texts that the framework and the value entry write into.
        for (unsigned child : {0u, 4u, 5u, 15u, 28u, 38u, 21u, 27u, 44u, 50u, 128u, 129u, 144u, 145u, 147u, 270u, 271u}) {
            EXPECT_NE(pui_get_child_wm_hwnd(child), 0) << child;
        }
        EXPECT_STREQ(ui_if_get_text_check_key_word(pui_get_child_wm_hwnd(143)), "message_dialog_other");
        EXPECT_EQ(ui_if_get_text_tr_info_sum(pui_get_child_wm_hwnd(143)), 57u);
        EXPECT_STREQ(ui_if_get_text_check_key_word(pui_get_child_wm_hwnd(142)), "message_dialog_frq_counter");
        EXPECT_STREQ(ui_if_get_text_check_key_word(pui_get_child_wm_hwnd(128)), "progress_bar_info");
    });
}

// The dialog's menu: six keys titled from the file's blanks whose handlers
// do nothing, and a knob-turn callback that takes turns only for its menu.
TEST_F(PuiIfInit, MessageDialogMenuTakesKnobTurnsAndNothingElse)
{
    vek_test::run_in_module(MOD_ID_UI, [] {
        ui_test::screen_t screen;
        pui_init_menu_layout();
        message_dialog_menu(PUI_MESSAGE_DIALOG_MENU);
        const ui_hwnd_t m = pui_get_menu_hwnd_by_id(PUI_MESSAGE_DIALOG_MENU);
        ASSERT_NE(m, 0);
        EXPECT_STREQ(ui_if_get_menu_check_key_word(m), "message_dialog_menu");
        EXPECT_EQ(ui_if_get_pitch_on_button_id(m), 0);
        const char* titles[] = {"back1", "back2", "back3", "back4", "back5", "back6"};
        for (int b = 0; b < 6; ++b) {
            const ui_hwnd_t key = ui_if_get_button_hwnd(m)[b];
            EXPECT_STREQ(ui_if_get_button_title_str(key, 0), titles[b]);
            ASSERT_NE(ui_if_get_button_data(key)->key_handler, nullptr);
            EXPECT_EQ(ui_if_get_button_data(key)->key_handler(95, {0x02000001, 0}, static_cast<uint16_t>(b)), 0);
        }
        ui_lib_menu_ops_t ops;
        ASSERT_EQ(ui_lib_if_get_menu_ops(PUI_MESSAGE_DIALOG_MENU, &ops), 1);
        EXPECT_EQ(ops.on_enter, nullptr);
        EXPECT_EQ(ops.on_refresh, nullptr);
        EXPECT_EQ(ops.on_knob_press, nullptr);
        ASSERT_NE(ops.on_knob_turn, nullptr);
        EXPECT_EQ(ops.on_knob_turn(95, 19), 1);
        EXPECT_EQ(ops.on_knob_turn(95, 20), 1);
        EXPECT_EQ(ops.on_knob_turn(94, 19), 0);
    });
}

// Without "config/ui_data/" the start-up makes it and still builds every
// menu, each key keeping its builder's title.
TEST_F(PuiIfInit, StartUpMakesTheUiDataFolderWhenMissing)
{
    fs::remove_all(app_ + "config/ui_data");
    vek_test::run_in_module(MOD_ID_UI, [] {
        ui_test::screen_t screen;
        start_up();
        EXPECT_NE(pui_get_menu_hwnd_by_id(97), 0);
        const ui_hwnd_t wave = pui_get_menu_hwnd_by_id(0);
        ASSERT_NE(wave, 0);
        EXPECT_STREQ(ui_if_get_button_title_str(ui_if_get_button_hwnd(wave)[0], 0), " ");
        uint16_t curr = 0;
        ASSERT_EQ(ui_lib_if_get_curr_menu_id(&curr), 1);
        EXPECT_EQ(ui_if_get_focus_wm(), pui_get_menu_hwnd_by_id(curr)) << "the synchronisation's menu";
    });
    EXPECT_TRUE(fs::is_directory(app_ + "config/ui_data"));
}

// A handler of the refresh message in the UI task's module, counting what
// arrives.
struct refresh_seen_t : deal_message_t {
    int deal_message(message_envelope_t* envelope) override
    {
        const int* payload = static_cast<const int*>(get_payload(envelope));
        std::lock_guard<std::mutex> g(lock);
        values.push_back(payload != nullptr && get_payload_length(envelope) == 4 ? *payload : -1);
        return 0;
    }
    std::mutex lock;
    std::vector<int> values;
};

// The callback posts the refresh message only once it has its id; a start
// with 0 seconds leaves the timer unarmed, one with 1 second makes it post
// one refresh (value 0) to the UI task.
TEST_F(PuiIfInit, LanRefreshTimerPostsOnlyWithAnIdAndStaysUnarmedWithZero)
{
    static message_receive_t receiver;
    static refresh_seen_t seen;
    static int id = 0;
    vek_test::run_in_module(MOD_ID_UI, [] {
        receiver.set_module_id(MOD_ID_UI);
        receiver.add_source_module(MOD_ID_TIMER);
        receiver.add_source_module(MOD_ID_MAIN);
        id = receiver.register_message(&seen);
    });
    ASSERT_GT(id, 0);
    ASSERT_EQ(ui_lib_eth_update_window_timer_to_ui_msg_t::id().load(), 0);
    EXPECT_EQ(ui_lib_eth_update_timer_cb(nullptr), 1);
    int taken = 0;
    vek_test::run_in_module(MOD_ID_UI, [&] { taken = receiver.receive_message(IPC_NOWAIT, 0); });
    EXPECT_LT(taken, 0) << "nothing was posted without the id";
    EXPECT_TRUE(seen.values.empty());

    ui_lib_eth_update_window_timer_to_ui_msg_t::id() = id;
    ui_lib_eth_update_timer_register();
    // A timer of the test's own, armed after the LAN one with 0: once it
    // has fired, the LAN one would have had its turn.
    static std::mutex lock;
    static std::condition_variable fired;
    static bool marker = false;
    const int mark = timer_register([](timer_entry_t*) {
        std::lock_guard<std::mutex> g(lock);
        marker = true;
        fired.notify_all();
        return 1;
    });
    ui_lib_eth_update_timer_start(0);
    ASSERT_EQ(timer_start(mark, 1), 1);
    {
        std::unique_lock<std::mutex> g(lock);
        fired.wait(g, [] { return marker; });
    }
    vek_test::run_in_module(MOD_ID_UI, [&] { taken = receiver.receive_message(IPC_NOWAIT, 0); });
    EXPECT_LT(taken, 0) << "unarmed with 0 seconds";

    ui_lib_eth_update_timer_start(1);
    vek_test::run_in_module(MOD_ID_UI, [&] { taken = receiver.receive_message(MSG_NOERROR, 0); });
    EXPECT_EQ(taken, 0);
    std::lock_guard<std::mutex> g(seen.lock);
    EXPECT_EQ(seen.values, (std::vector<int>{0}));
}

}  // namespace
