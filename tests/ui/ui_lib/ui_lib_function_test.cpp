// The focus, the permissions and the side windows over the running Config
// task, in the UI module with the menus and screens made as at start-up:
// which menus show a focus and take the knob, which parameters may be
// edited, the soft key of each parameter, the phase's refusals, a touch on
// a parameter, and which of the value-edit window, input field, logos,
// harmonic spectrum, mode windows and centred panel a menu and a focus
// show; the touch-message tests.
#include "ui/ui_lib/ui_lib_function.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/types/cfg_wave_types.h"
#include "core/result.h"
#include "tests/ui/ui_module.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_para_show.h"

namespace {

constexpr int kIndependent = 0, kPhaseLocked = 1;

class UiLibFunction : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_test::start_ui_module({}); }
    void SetUp() override { ASSERT_GE(cfg_if_set_channel_mode(kPhaseLocked), 0); }
    void TearDown() override
    {
        cfg_if_set_wave_switch(0, 0);
        cfg_if_set_channel_mode(kPhaseLocked);
    }

    static ui_test::seen_t run(uint16_t menu, ui_lib_para_id_t focus, const std::function<void()>& job)
    {
        return ui_test::run_in_ui(menu, focus, job);
    }
    static ui_hwnd_t screen(unsigned id) { return pui_get_func_wm_hwnd(id); }
    static void set_shown(unsigned id, bool shown)
    {
        if (shown) {
            pui_show_wm(screen(id));
        } else {
            pui_hide_wm(screen(id));
        }
    }
};

// Menus that show no focus: no value is edited there; menus that refuse
// the knob; parameters that are never edited. The knob goes where either
// the menu or the focused value takes it.
TEST_F(UiLibFunction, EachMenuAndParameterHasItsPermissions)
{
    struct menu_t {
        uint16_t menu;
        int shows_focus, knob;
    };
    const menu_t menus[] = {
        {2, 1, 1},  {30, 1, 1}, {31, 1, 0}, {34, 1, 0}, {35, 1, 1}, {38, 1, 0}, {39, 1, 1}, {40, 1, 0},
        {42, 1, 0}, {43, 1, 1}, {44, 0, 0}, {51, 1, 0}, {52, 0, 0}, {53, 0, 0}, {54, 0, 0}, {55, 1, 1},
        {56, 1, 0}, {57, 1, 0}, {58, 1, 1}, {59, 0, 0}, {60, 1, 1}, {61, 1, 0}, {95, 1, 0}, {96, 0, 1},
    };
    const std::map<ui_lib_para_id_t, int> editable = {{0, 0},  {1, 1},  {9, 1},   {38, 1},  {39, 0},
                                                      {52, 0}, {54, 0}, {105, 1}, {106, 0}, {107, 1}};
    for (const menu_t& m : menus) {
        for (const auto& p : editable) {
            const ui_test::seen_t seen = run(m.menu, p.first, [&] {
                EXPECT_EQ(ui_lib_check_menu_enable_show_focus(m.menu), m.shows_focus) << m.menu;
                EXPECT_EQ(ui_lib_check_para_enable_change_value(p.first), p.second) << p.first;
                EXPECT_EQ(ui_lib_check_menu_enable_deal_knob(), m.knob) << m.menu;
                const int value = m.shows_focus & p.second;
                EXPECT_EQ(ui_lib_check_enable_change_focus_para_value(), value) << m.menu << " " << p.first;
                EXPECT_EQ(ui_lib_check_para_enable_get_focus(p.first), value) << m.menu << " " << p.first;
            });
            // The refusal of the focus says why, the menu first.
            const std::string menu_line =
                "The current menu_id(=" + std::to_string(m.menu) + ") can't show focus! ret=0.\n";
            const std::string para_line = "Can not change parameter value.para_id=" + std::to_string(p.first) + ", ret=0\n";
            EXPECT_EQ(seen.printed.find(menu_line) != std::string::npos, m.shows_focus == 0) << seen.printed;
            EXPECT_EQ(seen.printed.find(para_line) != std::string::npos, m.shows_focus == 1 && p.second == 0)
                << seen.printed;
        }
    }
}

// The soft key that edits each parameter, and the key shown selected for
// the focus in the menu that edits it.
TEST_F(UiLibFunction, EachParameterHasTheSoftKeyThatEditsIt)
{
    const std::vector<std::vector<int>> keys = {
        {1, 2, 21, 24, 44, 53},
        {3, 4, 5, 6, 17, 23, 45, 48, 51, 52, 99, 102},
        {7, 8, 18, 20, 25, 26, 28, 30, 32, 35, 36, 42, 43, 46, 47, 49},
        {9, 12, 13, 19, 27, 34, 100, 103},
        {10, 11, 14, 15, 29, 31, 33, 40, 41},
        {16, 101, 104},
    };
    std::map<int, uint16_t> key_of;
    for (uint16_t k = 0; k < keys.size(); ++k) {
        for (int id : keys[k]) {
            key_of[id] = k;
        }
    }
    for (int id = 0; id < UI_LIB_PARA_SLOTS; ++id) {
        uint16_t button = 99;
        int found = -1;
        const ui_test::seen_t seen =
            run(2, 0, [&] { found = ui_lib_if_get_button_id_by_para_id(static_cast<ui_lib_para_id_t>(id), &button); });
        const auto k = key_of.find(id);
        EXPECT_EQ(found, k != key_of.end() ? 1 : 0) << id;
        EXPECT_EQ(button, k != key_of.end() ? k->second : 99) << id;
        EXPECT_EQ(seen.printed.find("para id invalid!") != std::string::npos, k == key_of.end()) << id;
    }

    // The key is selected only where the menu edits that kind of parameter.
    struct case_t {
        uint16_t menu;
        ui_lib_para_id_t focus;
        int selected;  // -1: the selection stays
    };
    const case_t cases[] = {
        {2, 3, 1}, {9, 16, 5}, {16, 27, 3}, {16, 24, -1}, {70, 40, 4}, {82, 45, 1},
        {86, 53, 0}, {63, 104, 5}, {63, 3, -1}, {2, 44, -1},
    };
    for (const case_t& c : cases) {
        run(c.menu, c.focus, [&] {
            ui_lib_if_set_menu_select_button(c.menu, 2);
            ui_lib_select_focus_button();
            uint16_t button = 99;
            ASSERT_EQ(ui_lib_get_menu_focus_button(c.menu, &button), 1);
            EXPECT_EQ(button, c.selected < 0 ? 2 : c.selected) << c.menu << " " << c.focus;
        });
    }
    const ui_test::seen_t refused = run(2, 0, [] {
        uint16_t button = 0;
        EXPECT_EQ(ui_lib_get_menu_focus_button(98, &button), 0);
        EXPECT_EQ(ui_lib_get_menu_focus_button(2, nullptr), 0);
    });
    EXPECT_NE(refused.printed.find("[ERROR]invalid menu_id:menu_id=98;"), std::string::npos) << refused.printed;
    EXPECT_NE(refused.printed.find("[ERROR]button_id==NULL"), std::string::npos) << refused.printed;
}

// The phase takes no focus while the channels are independent: the answer
// is 1 and the focus stays; a touch cannot pick its row either, nor while
// the burst runs. Empty rows and the length are never touchable.
TEST_F(UiLibFunction, ThePhaseTakesNoFocusWhereItDoesNotApply)
{
    struct case_t {
        int channel_mode, burst;
        ui_lib_para_id_t focus_after;
        int row3_touchable;
    };
    const case_t cases[] = {{kIndependent, 0, 1, 0}, {kPhaseLocked, 0, 9, 1}, {kPhaseLocked, 1, 9, 0}};
    int burst_code = 0;
    const int burst_ui = 2;
    ui_lib_function_mode_ui_to_cfg(&burst_ui, &burst_code);
    for (const case_t& c : cases) {
        ASSERT_GE(cfg_if_set_channel_mode(c.channel_mode), 0);
        ASSERT_GE(cfg_if_set_wave_switch(0, c.burst == 1 ? burst_code : 0), 0);
        run(2, 1, [&] {
            EXPECT_EQ(ui_lib_if_set_focus_para(9), 1);
            ui_lib_para_id_t f = 0;
            ui_lib_if_get_focus_para(&f);
            EXPECT_EQ(f, c.focus_after) << c.channel_mode;
            EXPECT_EQ(ui_lib_check_curr_mode_is_burst(), c.burst);

            const ui_lib_para_id_t rows[] = {1, 0, 22, 9};
            for (uint16_t r = 0; r < 4; ++r) {
                ui_lib_if_set_show_para(r, rows[r]);
            }
            const int touchable[] = {1, 0, 0, c.row3_touchable};
            for (uint16_t r = 0; r < 4; ++r) {
                ui_lib_para_id_t id = 99;
                EXPECT_EQ(ui_lib_check_para_touch_focusable(r, &id), touchable[r]) << r << " " << c.channel_mode;
                EXPECT_EQ(id, rows[r]);
            }
            ui_lib_if_clear_para_show();
        });
    }
    run(2, 1, [] {
        EXPECT_EQ(ui_lib_if_set_focus_para(112), 0);
        EXPECT_EQ(ui_lib_if_set_focus_para(111), 1);
        EXPECT_EQ(ui_lib_clear_focus_para(), 1);
        ui_lib_para_id_t f = 99;
        ui_lib_if_get_focus_para(&f);
        EXPECT_EQ(f, 0);
    });
}

// A touch on a parameter: the output toggles and the burst polarity
// switches instead of taking the focus; a menu without a focus takes none;
// any other parameter is focused, shown with its cursor reset, and its key
// selected; no menu switch while no mode logic names a menu.
TEST_F(UiLibFunction, ATouchOnAParameterFocusesItOrActs)
{
    struct case_t {
        uint16_t menu;
        ui_lib_para_id_t touched, focus_after;
        std::vector<std::string> notes;
    };
    const case_t cases[] = {
        {2, 106, 1, {}},  // the output toggled, then the channel bar's refresh
        {2, 54, 1, {"burst_ui_switch_polarity"}},
        {44, 3, 1, {}},
        {2, 3, 3, {}},
    };
    for (const case_t& c : cases) {
        const int output = cfg_if_get_ch_switch(0);
        const ui_test::seen_t seen = run(c.menu, 1, [&] {
            ui_lib_if_set_menu_select_button(2, 4);
            set_shown(35, false);
            ui_lib_deal_para_touch(c.touched);
            ui_lib_para_id_t f = 0;
            ui_lib_if_get_focus_para(&f);
            EXPECT_EQ(f, c.focus_after) << c.touched;
            uint16_t button = 99;
            ui_lib_get_menu_focus_button(2, &button);
            const bool focused = c.focus_after != 1;
            EXPECT_EQ(button, focused ? 1 : 4) << c.touched;
            EXPECT_EQ(ui_test::shown(screen(35)), focused) << "the logos follow the menu";
            if (focused) {
                uint16_t row = 0;
                ASSERT_EQ(ui_lib_if_get_para_show_line(&row, c.touched), 1);
                EXPECT_EQ(ui_lib_if_get_show_para_id(row), c.touched) << "shown in its row";
            }
        });
        EXPECT_EQ(seen.notes, c.notes) << c.touched;
        EXPECT_EQ(cfg_if_get_ch_switch(0) != output, c.touched == 106) << c.touched;
    }
}

// The load's input frame is not drawn while the load is high impedance.
TEST_F(UiLibFunction, TheLoadsInputFrameGoesWithAHighImpedanceLoad)
{
    struct case_t {
        int ohm;
        ui_lib_para_id_t focus;
        int frame;
    };
    const case_t cases[] = {{50, 105, 1}, {CFG_LOAD_HIGH_Z, 105, 0}, {CFG_LOAD_HIGH_Z, 1, 1}, {1000, 105, 1}};
    for (const case_t& c : cases) {
        ASSERT_GE(cfg_if_set_input_load(0, c.ohm), 0);
        run(2, c.focus, [&] { EXPECT_EQ(ui_lib_check_edit_cursor_shown(), c.frame) << c.ohm << " " << c.focus; });
    }
    cfg_if_set_input_load(0, 50);
}

// The value-edit window where the focused value may be edited, the input
// field for the values typed there.
TEST_F(UiLibFunction, TheInputWindowsFollowTheMenuAndTheFocus)
{
    struct case_t {
        uint16_t menu;
        ui_lib_para_id_t focus;
        bool edit, field;
    };
    const case_t cases[] = {
        {2, 1, true, false},    {2, 59, true, true},    {2, 60, true, true},  {2, 99, true, true},
        {2, 104, true, true},   {2, 107, true, true},   {2, 105, true, false}, {2, 106, false, false},
        {44, 1, false, false},  {96, 104, false, true}, {2, 0, false, false},
    };
    for (const case_t& c : cases) {
        run(c.menu, c.focus, [&] {
            set_shown(4, !c.edit);
            set_shown(38, !c.field);
            ui_lib_update_input_windows();
            EXPECT_EQ(ui_test::shown(screen(4)), c.edit) << c.menu << " " << c.focus;
            EXPECT_EQ(ui_test::shown(screen(38)), c.field) << c.menu << " " << c.focus;
        });
    }
}

// The logos by menu and focus (left as they are in menu 24 unless the
// harmonic phase is focused), the harmonic spectrum hidden outside the
// menus that show it, the combine and mode windows in their menus and the
// centred panel in the coupling and time-base menus.
TEST_F(UiLibFunction, TheSideWindowsFollowTheMenuAndTheFocus)
{
    struct logo_t {
        uint16_t menu;
        ui_lib_para_id_t focus;
        bool before, after;
    };
    const logo_t logos[] = {
        {5, 1, false, true},  {0, 27, false, true},  {11, 1, true, false}, {13, 1, true, false},
        {36, 1, true, false}, {45, 1, true, false},  {67, 1, true, false}, {96, 1, true, false},
        {16, 27, false, true}, {17, 1, false, true}, {24, 27, true, false}, {24, 1, true, true},
        {24, 1, false, false},
    };
    for (const logo_t& l : logos) {
        run(l.menu, l.focus, [&] {
            set_shown(35, l.before);
            set_shown(36, l.before);
            ui_lib_update_logo_windows(l.menu);
            EXPECT_EQ(ui_test::shown(screen(35)), l.after) << l.menu << " " << l.focus;
            EXPECT_EQ(ui_test::shown(screen(36)), l.after) << l.menu << " " << l.focus;
        });
    }

    // The menu switch's hook: the harmonic spectrum, the mode windows, then
    // the logos.
    struct hook_t {
        uint16_t current, switched_to;
        bool harmonic_after, combine_after, mode_after;
    };
    const hook_t hooks[] = {
        {5, 5, false, false, false},  {2, 2, true, false, false},  {16, 16, true, false, false},
        {20, 5, true, false, false},  {66, 66, false, true, false}, {67, 67, false, false, true},
    };
    for (const hook_t& h : hooks) {
        const int counter_rows = ui_lib_update_counter_para_rows_runs(), centre_rows = ui_lib_update_center_para_rows_runs();
        const ui_test::seen_t seen = run(h.current, 1, [&] {
            for (unsigned id : {3u, 19u, 20u}) {
                set_shown(id, id == 3);
            }
            ui_lib_menu_switch_hook(h.switched_to);
            EXPECT_EQ(ui_test::shown(screen(3)), h.harmonic_after) << h.current << " " << h.switched_to;
            EXPECT_EQ(ui_test::shown(screen(19)), h.combine_after) << h.current;
            EXPECT_EQ(ui_test::shown(screen(20)), h.mode_after) << h.current;
            for (ui_lib_para_id_t id : {105, 106}) {
                uint16_t row = 0;
                ASSERT_EQ(ui_lib_if_get_para_show_line(&row, id), 1);
                EXPECT_EQ(ui_lib_if_get_show_para_id(row), id) << "the load and output rows are shown";
            }
        });
        EXPECT_EQ(seen.notes, (std::vector<std::string>{"bswv_ui_update_para_show", "bswv_ui_update_focus_para_by_menu",
                                                        "bswv_ui_update_wave_sketch_map_id"}))
            << h.current;
        // The counter's and the centred panel's rows are asked for once each.
        EXPECT_EQ(ui_lib_update_counter_para_rows_runs() - counter_rows, 1) << h.current;
        EXPECT_EQ(ui_lib_update_center_para_rows_runs() - centre_rows, 1) << h.current;
    }

    struct panel_t {
        uint16_t menu;
        bool shown;
        std::vector<std::string> notes;
    };
    const panel_t panels[] = {
        {62, false, {"coupling_ui_update_panel"}},
        {63, true, {"coupling_ui_update_para_show"}},
        {97, true, {"time_base_cali_ui_update_para_show"}},
        {5, false, {}},
    };
    for (const panel_t& p : panels) {
        const ui_test::seen_t seen = run(p.menu, 1, [&] {
            set_shown(37, !p.shown);
            ui_lib_update_center_panel_by_menu();
            EXPECT_EQ(ui_test::shown(screen(37)), p.shown) << p.menu;
        });
        EXPECT_EQ(seen.notes, p.notes) << p.menu;
    }

    // The focus of the sample-rate menu's key is refreshed in menu 9 only.
    EXPECT_EQ(run(9, 1, ui_lib_update_sampex_menu_focus).notes,
              (std::vector<std::string>{"bswv_ui_arb_sampex_mode_menu_update_focus_para"}));
    EXPECT_TRUE(run(8, 1, ui_lib_update_sampex_menu_focus).notes.empty());
}

// A touch message carries the pressed state, a child's touch its child's
// message; a null message or state is refused with its line; a window's
// release prints its line.
TEST_F(UiLibFunction, TouchMessagesAreTestedByTheirPressedState)
{
    GUI_PID_STATE pressed{10, 20, 1}, released{10, 20, 0};
    WM_MESSAGE press_msg{}, release_msg{}, child_press{}, child_release{};
    press_msg.MsgId = WM_TOUCH;
    press_msg.Data.p = &pressed;
    release_msg.MsgId = WM_TOUCH;
    release_msg.Data.p = &released;
    child_press.MsgId = WM_TOUCH_CHILD;
    child_press.Data.p = &press_msg;
    child_release.MsgId = WM_TOUCH_CHILD;
    child_release.Data.p = &release_msg;
    const ui_test::seen_t seen = run(2, 0, [&] {
        EXPECT_EQ(ui_lib_check_touch_pressed_msg(&press_msg), 1);
        EXPECT_EQ(ui_lib_check_touch_pressed_msg(&release_msg), 0);
        EXPECT_EQ(ui_lib_check_touch_released_msg(&press_msg), 0);
        EXPECT_EQ(ui_lib_check_child_touch_pressed_msg(&child_press), 1);
        EXPECT_EQ(ui_lib_check_child_touch_pressed_msg(&child_release), 0);
        EXPECT_EQ(ui_lib_check_child_touch_released_msg(&child_release), 1);
        EXPECT_EQ(ui_lib_check_touch_released_msg(&release_msg), 1);
        const uint8_t state = 1;
        EXPECT_EQ(ui_lib_check_touch_msg(nullptr, &state), 0);
        EXPECT_EQ(ui_lib_check_child_touch_msg(&child_press, nullptr), 0);
    });
    EXPECT_EQ(ui_test::occurrences(seen.printed, "<<touch_release>>\n"), 1) << seen.printed;
    EXPECT_NE(seen.printed.find("[ERROR]ui_lib_check_touch_msg(p_msg == NULL)\n"), std::string::npos);
    EXPECT_NE(seen.printed.find("[ERROR][UI_LIB]ui_lib_check_child_touch_msg():line="), std::string::npos);
}

}  // namespace
