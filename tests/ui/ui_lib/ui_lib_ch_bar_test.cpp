// The channel bar over the running Config task, in the UI module with its
// screens made: the channels' texts as the configuration holds them (the
// kit's text trace), the grey texts of the channel that follows the
// tracking base channel (the frame buffer), the middle text by menu and
// focus, and a touch on each channel's texts.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_main.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "cfg/instrument/panel/cfg_panel_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/types/cfg_wave_types.h"
#include "drv/panel/drv_lcd.h"
#include "drv/panel/drv_panel.h"
#include "tests/ui/ui_module.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"

namespace {

constexpr GUI_COLOR kGreyText = 0x2F3235;

// The Waveforms and Parameter keys' LEDs.
constexpr int kWaveformsLed = 14, kParameterLed = 15;

class UiLibChBar : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui_test::start_ui_module({});
        // The frame buffer under the windows made.
        vek_test::run_in_module(MOD_ID_UI, [] {
            ui_if_gui_set_aa_factor(6);
            drv_init_lcd_driver();
        });
    }
    void TearDown() override
    {
        cfg_if_set_coupling_track(0);
        vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_set_curr_ch(0); });
    }
};

// The text widget of a bar child.
ui_hwnd_t text_of(unsigned child) { return ui_if_text_get_text_hwnd(pui_get_child_wm_hwnd(child), 0); }

// The bar refreshed in the menu with the focus, painted: the texts its
// children 0 to 4 drew (empty for one not drawn) and the picture.
struct bar_t {
    std::vector<std::string> texts;
    bool middle_shown = false;
    ui_test::shot_t shot;
};
bar_t refreshed_bar(uint16_t menu, ui_lib_para_id_t focus = 0)
{
    bar_t bar;
    ui_test::run_in_ui(menu, focus, [&] {
        ui_lib_update_ch_bar();
        ui_test::text_trace_t trace;
        ui_if_wm_exec();
        bar.shot = ui_test::shot_t();
        for (unsigned child = 0; child < 5; ++child) {
            const std::vector<std::string> drawn = trace.texts(text_of(child));
            bar.texts.push_back(drawn.empty() ? "" : drawn.back());
        }
        bar.middle_shown = ui_test::shown(pui_get_child_wm_hwnd(4));
    });
    return bar;
}

TEST_F(UiLibChBar, TheChannelTextsShowWhatTheConfigurationHolds)
{
    ASSERT_EQ(cfg_if_set_current_bswv(0, CFG_WAVE_SINE), 1);
    cfg_if_set_ch_switch(0, 1);
    cfg_if_set_input_load(0, 1000000);
    cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_NONE);
    ASSERT_EQ(cfg_if_set_current_bswv(1, CFG_WAVE_SQUARE), 1);
    cfg_if_set_ch_switch(1, 0);
    cfg_if_set_input_load(1, 75);
    cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_MOD);
    bar_t bar = refreshed_bar(2);
    EXPECT_EQ(bar.texts[0], "*CH1:Sine.ON.HiZ");
    EXPECT_EQ(bar.texts[1], "CH2:Square.OFF.Var");
    EXPECT_EQ(bar.texts[3], "Mod");
    EXPECT_FALSE(bar.middle_shown);

    cfg_if_set_input_load(0, 50);
    vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_set_curr_ch(1); });
    bar = refreshed_bar(2);
    EXPECT_EQ(bar.texts[0], "CH1:Sine.ON.50\xA6\xB8");
    EXPECT_EQ(bar.texts[1], "*CH2:Square.OFF.Var");
    cfg_if_set_wave_switch(1, CFG_WAVE_SWITCH_NONE);
    cfg_if_set_ch_switch(0, 0);
}

// Tracking off: no grey text; on: the channel that is not the base
// channel has grey name and mode texts.
TEST_F(UiLibChBar, TheChannelFollowingTheTrackingBaseHasGreyTexts)
{
    // The pixels of a channel's name and mode texts in the grey.
    auto grey = [](const bar_t& bar, int ch) {
        const int x = ch == 0 ? 0 : 240;
        return bar.shot.count(x + 5, 1, x + 234, 22, kGreyText);
    };
    cfg_if_set_coupling_track(0);
    bar_t bar = refreshed_bar(2);
    EXPECT_EQ(grey(bar, 0), 0);
    EXPECT_EQ(grey(bar, 1), 0);
    // The base channel is the one the configuration names (a series that
    // cannot choose it keeps channel 1).
    ASSERT_EQ(cfg_if_set_coupling_track(1), 1);
    const int base = cfg_if_get_coupling_basic_ch();
    ASSERT_TRUE(base == 0 || base == 1);
    bar = refreshed_bar(2);
    EXPECT_GT(grey(bar, 1 - base), 0) << "base " << base << ": " << ui_test::keep_png();
    EXPECT_EQ(grey(bar, base), 0) << "base " << base;
    cfg_if_set_coupling_track(0);
}

// The middle text by menu and focus; hidden when nothing applies.
TEST_F(UiLibChBar, TheMiddleTextFollowsTheMenuAndTheFocus)
{
    struct case_t {
        uint16_t menu;
        ui_lib_para_id_t focus;
        int counter_on;
        int channel_mode;
        const char* text;  // null: hidden
    };
    const case_t cases[] = {
        {58, 0, 0, 0, "Counter:OFF"},
        {59, 0, 1, 0, "Counter:ON"},
        {20, 59, 1, 0, "Counter:ON"},  // a unit menu for the counter's reference
        {95, 60, 0, 0, "Counter:OFF"},  // the dialog over its trigger level
        {20, 1, 0, 0, nullptr},         // a unit menu for another parameter
        {66, 0, 0, 0, "Wave Combine"},
        {67, 0, 0, 1, "Mode: PHASE-LOCKED"},
        {67, 0, 0, 0, "Mode: INDEPENDENT"},
        {2, 0, 0, 0, nullptr},
    };
    for (const case_t& c : cases) {
        cfg_if_set_frq_counter_switch(c.counter_on);
        cfg_if_set_channel_mode(c.channel_mode);
        const bar_t bar = refreshed_bar(c.menu, c.focus);
        EXPECT_EQ(bar.middle_shown, c.text != nullptr) << c.menu << " " << c.focus;
        if (c.text != nullptr) {
            EXPECT_EQ(bar.texts[4], c.text) << c.menu << " " << c.focus;
        }
    }
    cfg_if_set_frq_counter_switch(0);
    cfg_if_set_channel_mode(0);
}

// A touch on the current channel opens the shortcut menu, on the other one
// makes it current; in the counter menus it is ignored. Each taken touch
// ends the keypad entry.
TEST_F(UiLibChBar, ATouchOnEachChannelsTexts)
{
    struct case_t {
        uint16_t menu;
        uint16_t ch;
        std::vector<std::string> notes;
        uint16_t curr_after;
        int lit;  // the key LED lit by the menu after it; -1 none
    };
    // The other channel: every screen closed, then the full refresh, which
    // resets the wave preview's colours and redraws the wave windows.
    std::vector<std::string> change = ui_test::screen_exit_notes();
    change.push_back("set_wave_window_normal_color");
    const case_t cases[] = {
        {2, 0, {"switch_menu 15"}, 0, kWaveformsLed},
        {2, 1, change, 1, kParameterLed},
        {58, 0, {}, 0, -1},
        {59, 1, {}, 0, -1},
    };
    for (const case_t& c : cases) {
        for (int led : {kWaveformsLed, kParameterLed}) {
            ASSERT_GE(cfg_if_set_led(led, 0), 0);
        }
        uint16_t curr = 9;
        uint16_t menu_after = c.menu;
        int clears = 0;
        int wave_redraws = 0;
        vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_set_curr_ch(0); });
        const ui_test::seen_t seen = ui_test::run_in_ui(c.menu, 0, [&] {
            const int before = ui_lib_if_clear_num_input_runs();
            const int redraws_before = ui_lib_redraw_wave_windows_runs();
            ui_lib_deal_ch_info_touch(c.ch);
            clears = ui_lib_if_clear_num_input_runs() - before;
            wave_redraws = ui_lib_redraw_wave_windows_runs() - redraws_before;
            ui_lib_if_get_curr_ch(&curr);
            ui_lib_if_get_curr_menu_id(&menu_after);
        });
        // A menu switch shows as "switch_menu <id>"; what it refreshes is the
        // switch's own tests' matter.
        std::vector<std::string> notes;
        if (menu_after != c.menu) {
            notes.push_back("switch_menu " + std::to_string(menu_after));
        }
        for (const std::string& n : seen.notes) {
            const bool refresh = n.rfind("bswv_ui_update_", 0) == 0 || n.rfind("set_curr_menu_id", 0) == 0;
            if (!refresh) {
                notes.push_back(n);
            }
        }
        EXPECT_EQ(notes, c.notes) << c.menu << " " << c.ch;
        EXPECT_EQ(curr, c.curr_after) << c.menu << " " << c.ch;
        EXPECT_EQ(clears > 0, !c.notes.empty()) << c.menu << " " << c.ch;
        EXPECT_EQ(wave_redraws > 0, c.curr_after != 0) << c.menu << " " << c.ch;
        for (int led : {kWaveformsLed, kParameterLed}) {
            EXPECT_EQ(drv_get_led()->get_led(led), led == c.lit ? 1 : 0) << c.menu << " " << c.ch << " LED " << led;
        }
    }
}

}  // namespace
