// Menu switching over the running Config task, in the UI module with the
// menus and screens made as at start-up: the order of a switch's steps
// and callbacks, each channel's current and last menu with the message
// dialog's rule, the return to the last menu, the Store/Recall LED, and
// the first synchronisation's end state from the configuration.
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/panel/cfg_panel_msg.h"
#include "core/module.h"
#include "platform/sim/sim_panel.h"
#include "tests/ui/ui_module.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

// What the callbacks saw, each with the current menu at its call.
std::vector<std::string> g_calls;

std::string curr_menu_text()
{
    uint16_t menu = 0;
    ui_lib_if_get_curr_menu_id(&menu);
    return std::to_string(menu);
}

void note_enter(uint16_t menu_id)
{
    g_calls.push_back("enter " + std::to_string(menu_id) + " in " + curr_menu_text());
    ui_lib_stand_in_note("on_enter");
}

void note_refresh()
{
    g_calls.push_back("refresh in " + curr_menu_text());
    ui_lib_stand_in_note("on_refresh");
}

ui_lib_menu_ops_t noting_ops()
{
    ui_lib_menu_ops_t ops;
    ops.on_enter = note_enter;
    ops.on_refresh = note_refresh;
    return ops;
}

struct menus_t {
    uint16_t curr, last;
    bool operator==(const menus_t& o) const { return curr == o.curr && last == o.last; }
};

std::ostream& operator<<(std::ostream& os, const menus_t& m) { return os << m.curr << "/" << m.last; }

menus_t menus_of(uint16_t ch)
{
    const ui_lib_data_t* data = ui_lib_data_instance();
    return {data->curr_menu_id[ch], data->last_menu_id[ch]};
}

class UiLibMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_test::start_ui_module({}); }
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    // Channel 1 current, both channels on menu 2 with last menu 2.
    static void reset()
    {
        in_ui([] {
            ui_lib_if_set_curr_ch(0);
            for (uint16_t ch : {0, 1}) {
                ui_lib_data_instance()->curr_menu_id[ch] = 2;
                ui_lib_data_instance()->last_menu_id[ch] = 2;
            }
        });
    }
    static void in_ui(const std::function<void()>& job) { vek_test::run_in_module(MOD_ID_UI, job); }
    // The stand-ins' notes of the job.
    static std::vector<std::string> notes_of(const std::function<void()>& job)
    {
        std::vector<std::string> notes;
        in_ui([&] {
            const size_t mark = ui_lib_stand_in_notes().size();
            job();
            const std::vector<std::string> all = ui_lib_stand_in_notes();
            notes.assign(all.begin() + static_cast<long>(std::min(mark, all.size())), all.end());
        });
        return notes;
    }
};

size_t count_of(const std::vector<std::string>& notes, const std::string& what)
{
    return static_cast<size_t>(std::count(notes.begin(), notes.end(), what));
}

size_t first_of(const std::vector<std::string>& notes, const std::string& what)
{
    return static_cast<size_t>(std::find(notes.begin(), notes.end(), what) - notes.begin());
}

// Registering runs on_enter once at once; a switch runs on_enter before the
// menu is current and on_refresh after, then the windows around the bar,
// the channel bar, then the switch hook; the menu's window comes on
// top with the focus, so keys reach it alone. Switching to the menu that is
// current runs it all again. A menu of 98 or more runs no callbacks and
// stays out, the windows are refreshed all the same.
TEST_F(UiLibMenu, ASwitchRunsTheCallbacksAndStepsInItsOrder)
{
    g_calls.clear();
    in_ui([] {
        ui_lib_if_switch_menu(2);
        EXPECT_EQ(ui_lib_if_register_menu_ops(3, noting_ops()), 1);
        EXPECT_EQ(ui_lib_if_register_menu_ops(98, noting_ops()), 0);
    });
    EXPECT_EQ(g_calls, (std::vector<std::string>{"enter 3 in 2"}));

    g_calls.clear();
    const std::vector<std::string> notes = notes_of([] { EXPECT_EQ(ui_lib_if_switch_menu(3), 1); });
    EXPECT_EQ(g_calls, (std::vector<std::string>{"enter 3 in 2", "refresh in 3"}));
    ASSERT_LT(first_of(notes, "bswv_ui_update_para_show"), notes.size()) << testing::PrintToString(notes);
    EXPECT_LT(first_of(notes, "on_enter"), first_of(notes, "on_refresh"));
    EXPECT_LT(first_of(notes, "on_refresh"), first_of(notes, "bswv_ui_update_para_show"));
    EXPECT_EQ(count_of(notes, "bswv_ui_update_para_show"), 2u) << "by the switch and by its hook";
    in_ui([] {
        EXPECT_EQ(ui_if_get_focus_wm(), pui_get_menu_hwnd_by_id(3));
        EXPECT_EQ(menus_of(0), (menus_t{3, 2}));
    });

    g_calls.clear();
    in_ui([] { ui_lib_if_switch_menu(3); });
    EXPECT_EQ(g_calls, (std::vector<std::string>{"enter 3 in 3", "refresh in 3"}));
    in_ui([] { EXPECT_EQ(menus_of(0), (menus_t{3, 2})) << "the same menu keeps its last one"; });

    g_calls.clear();
    const std::vector<std::string> beyond = notes_of([] { EXPECT_EQ(ui_lib_if_switch_menu(98), 1); });
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(count_of(beyond, "bswv_ui_update_para_show"), 2u) << "the windows all the same";
    in_ui([] {
        EXPECT_EQ(menus_of(0), (menus_t{3, 2}));
        ui_lib_if_store_menu_ops(3, ui_lib_menu_ops_t());
    });
    EXPECT_TRUE(g_calls.empty()) << "storing runs no on_enter";
}

// While a unit menu is opened, only the switch hook refreshes the mode
// windows.
TEST_F(UiLibMenu, AUnitMenuIsOpenedWithoutTheModeWindowsRefresh)
{
    for (uint16_t menu : {17, 18, 24, 30, 31}) {
        const std::vector<std::string> notes = notes_of([&] { ui_lib_if_switch_menu(menu); });
        const size_t expected = menu >= 18 && menu <= 30 ? 1u : 2u;
        EXPECT_EQ(count_of(notes, "bswv_ui_update_para_show"), expected) << menu;
    }
}

// Each channel keeps its own pair; the menu left becomes the last one, but
// the message dialog never does and returning from it keeps the last menu
// from before it; two returns in a row go back and forth.
TEST_F(UiLibMenu, EachChannelKeepsItsCurrentAndLastMenu)
{
    struct step_t {
        uint16_t ch;
        int menu;  // -1: back to the last menu
        menus_t ch0, ch1;
    };
    const step_t steps[] = {
        {0, 3, {3, 2}, {2, 2}},   {0, 4, {4, 3}, {2, 2}},   {0, 95, {95, 3}, {2, 2}},
        {0, 4, {4, 3}, {2, 2}},   {0, -1, {3, 4}, {2, 2}},  {0, -1, {4, 3}, {2, 2}},
        {1, 6, {4, 3}, {6, 2}},   {1, 95, {4, 3}, {95, 2}}, {1, -1, {4, 3}, {2, 2}},
        {1, 200, {4, 3}, {2, 2}}, {0, 98, {4, 3}, {2, 2}},  {0, 43, {43, 4}, {2, 2}},
    };
    for (const step_t& s : steps) {
        in_ui([&] {
            // The configuration's channel too: the channel bar, redrawn by
            // each switch, reads the channel from it.
            ASSERT_EQ(ui_lib_set_curr_ch(s.ch), 1);
            if (s.menu < 0) {
                EXPECT_EQ(ui_lib_if_rebound_last_menu(), 1);
            } else {
                ui_lib_if_switch_menu(static_cast<uint16_t>(s.menu));
            }
            const std::string at = "ch " + std::to_string(s.ch) + " menu " + std::to_string(s.menu);
            EXPECT_EQ(menus_of(0), s.ch0) << at;
            EXPECT_EQ(menus_of(1), s.ch1) << at;
            uint16_t curr = 0, last = 0;
            ASSERT_EQ(ui_lib_if_get_curr_menu_id(&curr), 1);
            ASSERT_EQ(ui_lib_if_get_last_menu_id(&last), 1);
            const menus_t in_use = s.ch == 0 ? s.ch0 : s.ch1;
            EXPECT_EQ((menus_t{curr, last}), in_use) << at;
        });
    }
    in_ui([] {
        EXPECT_EQ(ui_lib_set_ch_curr_menu_id(2, 3), 0);
        EXPECT_EQ(ui_lib_if_get_curr_menu_id(nullptr), 0);
        EXPECT_EQ(ui_lib_if_get_last_menu_id(nullptr), 0);
    });
}

// Leaving the Arb type menu (10) for the store/recall menus lights the
// Store/Recall key and puts the Parameter key out; from another menu, or
// to another menu, the LEDs stay.
TEST_F(UiLibMenu, StoreRecallFromTheArbTypeMenuMovesTheKeyLight)
{
    constexpr uint32_t kStoreRecall = 0x80, kParameter = 0x20;
    struct case_t {
        uint16_t from, to;
        bool moved;
    };
    const case_t cases[] = {{10, 43, true}, {10, 44, true}, {10, 45, true}, {10, 46, false}, {9, 43, false}};
    for (const case_t& c : cases) {
        ASSERT_GE(cfg_if_set_led(7, 0), 0);
        ASSERT_GE(cfg_if_set_led(15, 1), 0);
        in_ui([&] {
            ui_lib_if_switch_menu(c.from);
            ui_lib_if_switch_menu(c.to);
        });
        const uint32_t word = sim_panel().led_word();
        EXPECT_EQ((word & kStoreRecall) != 0, c.moved) << c.from << " -> " << c.to;
        EXPECT_EQ((word & kParameter) != 0, !c.moved) << c.from << " -> " << c.to;
    }
}

// The first synchronisation brings the UI to the configuration: the
// current channel, each channel's wave with its menu, run mode, load and
// output, the basic-wave rows and the menu's default focus; it ends in the
// current wave's menu, on top with the focus.
TEST_F(UiLibMenu, TheFirstSynchronisationTakesTheConfigurationsState)
{
    constexpr int kRamp = 2, kPulse = 3;
    ASSERT_GE(cfg_if_set_current_bswv(0, kRamp), 0);
    ASSERT_GE(cfg_if_set_current_bswv(1, kPulse), 0);
    ASSERT_GE(cfg_if_set_input_load(0, 600), 0);
    ASSERT_GE(cfg_if_set_ch_switch(1, 1), 0);
    ASSERT_GE(cfg_if_set_current_ch(1), 0);
    in_ui([] {
        ui_lib_if_clear_para_show();
        ui_lib_data_instance()->para.focus_id = PARA_NOTHING;
        EXPECT_EQ(ui_lib_sync_ui_from_cfg(), 1);
        const ui_lib_data_t* data = ui_lib_data_instance();
        EXPECT_EQ(data->curr_ch, 1);
        EXPECT_STREQ(ui_lib_if_get_ch_wave_str(0), "Ramp");
        EXPECT_STREQ(ui_lib_if_get_ch_wave_str(1), "Pulse");
        EXPECT_STREQ(ui_lib_if_get_ch_load_str(0), "600\xA6\xB8");
        EXPECT_STREQ(ui_lib_if_get_ch_output_str(0), "OFF");
        EXPECT_STREQ(ui_lib_if_get_ch_output_str(1), "ON");
        EXPECT_STREQ(ui_lib_if_get_ch_mode_str(1), " ");
        EXPECT_EQ(data->curr_menu_id[0], 4) << "the ramp's menu";
        EXPECT_EQ(data->curr_menu_id[1], 5) << "the pulse's menu";
        EXPECT_EQ(ui_if_get_focus_wm(), pui_get_menu_hwnd_by_id(5));
        EXPECT_EQ(data->para.focus_id, 1) << "the default focus of the wave menus";
        for (ui_lib_para_id_t id : {1, 3, 7}) {
            uint16_t row = 99;
            ASSERT_EQ(ui_lib_if_get_para_show_line(&row, id), 1);
            EXPECT_EQ(ui_lib_if_get_show_para_id(row), id) << "shown in its row";
        }
    });
    cfg_if_set_current_ch(0);
    cfg_if_set_ch_switch(1, 0);
    cfg_if_set_input_load(0, 50);
    cfg_if_set_current_bswv(0, 0);
    cfg_if_set_current_bswv(1, 0);
}

// A window moves to the position, as the kit places it (a menu bar lies on
// the desktop); handle 0 moves nothing.
TEST_F(UiLibMenu, AWindowMovesToItsPosition)
{
    in_ui([] {
        const ui_hwnd_t bar = pui_get_menu_hwnd_by_id(12);
        ASSERT_NE(bar, 0);
        GUI_RECT before{};
        ui_if_get_wm_rect(&before, bar);
        EXPECT_EQ(ui_lib_if_move_window_to(bar, 33, 44), 1);
        GUI_RECT rect{};
        ui_if_get_wm_rect(&rect, bar);
        EXPECT_EQ(rect.x0, 33);
        EXPECT_EQ(rect.y0, 44);
        EXPECT_EQ(rect.x1 - rect.x0, before.x1 - before.x0);
        EXPECT_EQ(ui_lib_if_move_window_to(0, 1, 1), 0);
        ui_lib_if_move_window_to(bar, before.x0, before.y0);
    });
}

}  // namespace
