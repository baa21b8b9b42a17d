// The built-in wave list (screen 5) in the UI module over the running
// Config task, with the menus and screens made as at start-up and the
// arbitrary-wave menus' apply faked: the names and blanks of a category's
// page and the focused name as the kit draws them (its text trace); the
// list in place of the wave preview and the input frame; the focus text
// over the cell of its index (the window tree), also for a focus off the
// shown page; the knob and the arrows moving the focus inside the shown
// page with wrap-around, the arrows only in the category menus; a touch on
// a name applying it once, a blank cell only warning.
#include "ui/pui_if/pui_if_widget_built_in.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "drv/panel/drv_lcd.h"
#include "platform/gui/GUI.h"
#include "tests/ui/fakes/built_in_fake.h"
#include "tests/ui/ui_module.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/ui_lib/ui_lib_built_in_wave.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"

namespace {

constexpr uint8_t kCommon = 0, kSquare = 5, kFilter = 8;
constexpr uint16_t kBasicWaveMenu = 2, kBuiltInMenu = 11;
constexpr unsigned kList = 5, kWavePreview = 2, kInputFrame = 4, kFocusText = 92, kFirstName = 93;
constexpr int kKnobOn = 19, kKnobBack = 20, kArrowBack = 39, kArrowOn = 40;
const std::string kBlank = "    ";

class PuiIfWidgetBuiltIn : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui_test::start_ui_module({}); }
    void SetUp() override { built_in_fake::applied().clear(); }

    // The job in the UI module with the menu current (menu 2 after it).
    static void in_menu(uint16_t menu, const std::function<void()>& job)
    {
        vek_test::run_in_module(MOD_ID_UI, [&] {
            ui_lib_data_t* data = ui_lib_data_instance();
            data->curr_menu_id[data->curr_ch] = menu;
            job();
            data->curr_menu_id[data->curr_ch] = kBasicWaveMenu;
        });
    }
    static void in_ui(const std::function<void()>& job) { in_menu(kBuiltInMenu, job); }

    // The texts the list shows, as a full repaint draws them.
    struct shown_t {
        std::vector<std::string> names;  // positions 0 to 34; empty where nothing was drawn
        std::string focus;
    };
    static shown_t painted()
    {
        shown_t out;
        ui_lib_built_in_redraw_list();
        ui_test::text_trace_t trace;
        ui_if_wm_exec();
        auto last = [&](unsigned child) {
            return trace.last(ui_if_text_get_text_hwnd(pui_get_child_wm_hwnd(child), 0));
        };
        for (unsigned k = 0; k < 35; ++k) {
            out.names.push_back(last(kFirstName + k));
        }
        out.focus = last(kFocusText);
        return out;
    }

    // The focus text's place on the screen.
    static GUI_RECT focus_rect()
    {
        for (const WM_DUMP_ITEM& d : WM_DumpTree()) {
            if (d.hWin == pui_get_child_wm_hwnd(kFocusText)) {
                return d.rect;
            }
        }
        return GUI_RECT{-1, -1, -1, -1};
    }
    // The screen rectangle of list position k's cell.
    static GUI_RECT cell_on_screen(int k)
    {
        const I16 x = static_cast<I16>(6 + 5 + 92 * (k % 5)), y = static_cast<I16>(24 + 8 + 12 + 24 * (k / 5));
        return GUI_RECT{x, y, static_cast<I16>(x + 89), static_cast<I16>(y + 21)};
    }

    static uint8_t focus() { return ui_lib_built_in_get_focus_index(ui_lib_built_in_get_curr_category()); }
    static std::string focus_name()
    {
        const uint8_t c = ui_lib_built_in_get_curr_category();
        const char* n = ui_lib_built_in_get_wave_name(c, ui_lib_built_in_get_focus_index(c));
        return n != nullptr ? n : "(none)";
    }

    // A press and a release at the screen point, each delivered by a step.
    static void tap(int x, int y)
    {
        GUI_TOUCH_StoreState(x, y);
        ui_if_wm_exec();
        GUI_TOUCH_StoreState(-1, -1);
        ui_if_wm_exec();
    }
};

bool same(const GUI_RECT& a, const GUI_RECT& b) { return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1; }

// A category's page: its names from position 0 and blanks after them, the
// page's first entry focused and shown inverted over cell 0; the list
// shown in place of the wave preview and the input frame, and hidden again
// with them back.
TEST_F(PuiIfWidgetBuiltIn, ShowsThePagesNamesBlanksAfterThemAndItsFirstEntryFocused)
{
    struct case_t {
        uint8_t category, page;
        std::vector<std::string> first;  // the names from position 0
        int names;                       // positions holding a name
    };
    const case_t cases[] = {
        {kFilter, 0, {"Butterworth", "Chebyshev1", "Chebyshev2"}, 3},
        {kSquare, 1, {"SquareDuty70", "SquareDuty72"}, 16},
        {kSquare, 0, {"SquareDuty01", "SquareDuty02", "SquareDuty04"}, 35},
        {kCommon, 0, {"StairUp", "StairDn", "StairUD", "Trapezia", "Ppulse", "Npulse", "UpRamp", "DnRamp"}, 10},
        {1, 0, {"ExpFall"}, 33},
    };
    for (const case_t& c : cases) {
        in_ui([&] {
            ui_lib_built_in_show_list(c.category, c.page);
            EXPECT_TRUE(ui_test::shown(pui_get_func_wm_hwnd(kList)));
            EXPECT_FALSE(ui_test::shown(pui_get_func_wm_hwnd(kWavePreview)));
            EXPECT_FALSE(ui_test::shown(pui_get_func_wm_hwnd(kInputFrame)));
            const shown_t s = painted();
            const std::string what = std::to_string(c.category) + "/" + std::to_string(c.page);
            EXPECT_EQ(s.focus, c.first[0]) << what;
            EXPECT_TRUE(same(focus_rect(), cell_on_screen(0))) << what << "\n" << WM_DumpText();
            // Cell 0 lies under the focus text; the others show themselves.
            for (size_t k = 1; k < c.first.size(); ++k) {
                EXPECT_EQ(s.names[k], c.first[k]) << what << " position " << k;
            }
            for (int k = 1; k < 35; ++k) {
                if (k < c.names) {
                    EXPECT_NE(s.names[static_cast<size_t>(k)].find_first_not_of(' '), std::string::npos)
                        << what << " position " << k;
                } else {
                    EXPECT_EQ(s.names[static_cast<size_t>(k)], kBlank) << what << " position " << k;
                }
            }
            if (c.category == kSquare && c.page == 1) {
                EXPECT_EQ(s.names[15], "SquareDuty99");
            }
            ui_lib_built_in_hide_list();
            EXPECT_FALSE(ui_test::shown(pui_get_func_wm_hwnd(kList)));
            EXPECT_TRUE(ui_test::shown(pui_get_func_wm_hwnd(kWavePreview)));
            EXPECT_TRUE(ui_test::shown(pui_get_func_wm_hwnd(kInputFrame)));
        });
    }
}

// On the screen the focused name shows inverted, dark on white, and the
// other names light on black.
TEST_F(PuiIfWidgetBuiltIn, TheFocusedNameShowsInvertedOnTheScreen)
{
    in_ui([] {
        ASSERT_EQ(drv_init_lcd_driver(), 0);
        ui_lib_built_in_show_list(kFilter, 0);
        ui_lib_built_in_deal_knob(kKnobOn);
        ui_if_wm_exec();
        const ui_test::shot_t shot;
        lcd_release();
        auto share = [&](int k, GUI_COLOR colour) {
            const GUI_RECT r = cell_on_screen(k);
            return shot.count(r.x0, r.y0, r.x1, r.y1, colour) / double((r.x1 - r.x0 + 1) * (r.y1 - r.y0 + 1));
        };
        const GUI_RECT focused = cell_on_screen(1);
        EXPECT_GT(share(1, 0xFFFFFF), 0.7) << ui_test::keep_png();
        EXPECT_GT(shot.count(focused.x0, focused.y0, focused.x1, focused.y1, 0x000000), 0) << "the name's glyphs";
        for (int k : {0, 2}) {
            EXPECT_GT(share(k, 0x000000), 0.7) << k;
            const GUI_RECT r = cell_on_screen(k);
            EXPECT_GT(shot.count(r.x0, r.y0, r.x1, r.y1, 0xFFFFFF), 0) << k << " the name's glyphs";
        }
        EXPECT_TRUE(shot.all(cell_on_screen(3).x0, cell_on_screen(3).y0, cell_on_screen(3).x1, cell_on_screen(3).y1,
                             0x000000))
            << "a blank cell";
    });
}

// The knob and the arrows step the focus on and back inside the shown
// page and wrap at its ends; the focus text follows with the focused name
// over the focused cell.
TEST_F(PuiIfWidgetBuiltIn, TheFocusStepsInsideTheShownPageAndWrapsAtBothEnds)
{
    struct step_t {
        bool knob;
        int key;
        int focus;
        const char* name;
    };
    struct case_t {
        uint8_t category, page;
        std::vector<step_t> steps;
    };
    const case_t cases[] = {
        {kFilter, 0,
         {{true, kKnobOn, 1, "Chebyshev1"},
          {true, kKnobOn, 2, "Chebyshev2"},
          {true, kKnobOn, 0, "Butterworth"},
          {true, kKnobBack, 2, "Chebyshev2"},
          {false, kArrowBack, 1, "Chebyshev1"},
          {false, kArrowOn, 2, "Chebyshev2"},
          {false, kArrowOn, 0, "Butterworth"}}},
        {kSquare, 1,
         {{true, kKnobBack, 50, "SquareDuty99"},
          {false, kArrowOn, 35, "SquareDuty70"},
          {false, kArrowOn, 36, "SquareDuty72"}}},
        {kSquare, 0, {{false, kArrowBack, 34, "SquareDuty68"}, {true, kKnobOn, 0, "SquareDuty01"}}},
    };
    for (const case_t& c : cases) {
        in_ui([&] {
            ui_lib_built_in_show_list(c.category, c.page);
            for (const step_t& s : c.steps) {
                if (s.knob) {
                    ui_lib_built_in_deal_knob(s.key);
                } else {
                    ui_lib_built_in_deal_arrow_key(s.key);
                }
                EXPECT_EQ(focus(), s.focus) << s.name;
                EXPECT_EQ(painted().focus, s.name);
                EXPECT_TRUE(same(focus_rect(), cell_on_screen(s.focus % 35))) << s.name << "\n" << WM_DumpText();
            }
        });
    }
    // Index 40 lies in row 1, column 0.
    in_ui([] {
        ui_lib_built_in_set_focus_index(kSquare, 40);
        ui_lib_built_in_update_focus_text();
        EXPECT_TRUE(same(focus_rect(), cell_on_screen(5)));
        EXPECT_EQ(painted().focus, "SquareDuty80");
    });
}

// A focus synchronised onto the page that is not shown: the focus text
// shows its name over the cell of index mod 35; back goes to the shown
// page's last entry, on from above the page to its first entry, on from
// below it one entry on.
TEST_F(PuiIfWidgetBuiltIn, AFocusOffTheShownPageShowsAndComesBackToIt)
{
    struct case_t {
        uint8_t page;
        int number, focus;
        const char* name;
        int key, after;
    };
    const case_t cases[] = {
        {0, 185, 38, "SquareDuty76", kKnobBack, 34},
        {0, 185, 38, "SquareDuty76", kKnobOn, 0},
        {1, 157, 10, "SquareDuty20", kKnobBack, 50},
        {1, 157, 10, "SquareDuty20", kKnobOn, 11},
    };
    for (const case_t& c : cases) {
        ASSERT_GE(cfg_if_set_arb_current_wave(0, c.number), 0);
        in_ui([&] {
            ui_lib_built_in_show_list(kSquare, c.page);
            ui_lib_built_in_sync_from_cfg();
            ui_lib_built_in_update_names();
            ui_lib_built_in_update_focus_text();
            ASSERT_EQ(focus(), c.focus);
            EXPECT_EQ(painted().focus, c.name);
            EXPECT_TRUE(same(focus_rect(), cell_on_screen(c.focus % 35))) << c.name;
            ui_lib_built_in_deal_knob(c.key);
            EXPECT_EQ(focus(), c.after) << c.name << " " << c.key;
        });
    }
    cfg_if_set_arb_current_wave(0, 2);
}

// The arrows move the focus only in the category menus, through the arrow
// keys' path; the knob likewise. A category never synchronised or selected
// (count 0) keeps its focus.
TEST_F(PuiIfWidgetBuiltIn, ArrowsAndKnobMoveTheFocusOnlyInTheCategoryMenus)
{
    const int arrow_on = 4 << 24 | kArrowOn;
    for (uint16_t menu : {11, 12, 13}) {
        in_menu(menu, [&] {
            ui_lib_built_in_show_list(kFilter, 0);
            ui_lib_parse_arrow_key(arrow_on, 0);
            EXPECT_EQ(focus(), 1) << menu;
            ui_lib_built_in_deal_knob(kKnobOn);
            EXPECT_EQ(focus(), 2) << menu;
        });
    }
    for (uint16_t menu : {kBasicWaveMenu, uint16_t{8}, uint16_t{10}, uint16_t{14}, uint16_t{43}}) {
        in_menu(menu, [&] {
            ui_lib_built_in_show_list(kFilter, 0);
            ui_lib_parse_arrow_key(arrow_on, 0);
            ui_lib_built_in_deal_arrow_key(kArrowBack);
            ui_lib_built_in_deal_knob(kKnobOn);
            EXPECT_EQ(focus(), 0) << menu;
        });
    }
    in_ui([] {
        ui_lib_built_in_show_list(kFilter, 0);
        ui_lib_built_in_set_focus_index(kFilter, 1);
        ui_lib_built_in_set_wave_count(kFilter, 0);
        for (int key : {kKnobOn, kKnobBack}) {
            ui_lib_built_in_deal_knob(key);
            EXPECT_EQ(focus(), 1) << key;
        }
    });
}

// A press on a name focuses it and applies it once (the release applies
// nothing more); the focused name's own text applies the focus; a blank
// cell prints the warning with its position and changes nothing.
TEST_F(PuiIfWidgetBuiltIn, ATouchedNameIsAppliedOnceAndABlankCellOnlyWarns)
{
    auto centre = [](int k) {
        const GUI_RECT r = cell_on_screen(k);
        return std::make_pair((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    };
    in_ui([&] {
        ui_lib_built_in_show_list(kCommon, 0);
        painted();
        const auto p = centre(7);
        tap(p.first, p.second);
        EXPECT_EQ(focus_name(), "DnRamp");
        EXPECT_EQ(painted().focus, "DnRamp");
        EXPECT_TRUE(same(focus_rect(), cell_on_screen(7)));
    });
    ASSERT_EQ(built_in_fake::applied().size(), 1u);
    EXPECT_EQ(built_in_fake::applied()[0].category, kCommon);
    EXPECT_EQ(built_in_fake::applied()[0].focus_index, 7);

    in_ui([&] {
        const auto p = centre(7);  // now the focus text's place
        tap(p.first, p.second);
    });
    ASSERT_EQ(built_in_fake::applied().size(), 2u);
    EXPECT_EQ(built_in_fake::applied()[1].focus_index, 7);

    uint8_t focused = 0;
    const ui_test::seen_t seen = ui_test::run_in_ui(kBuiltInMenu, 0, [&] {
        ui_lib_built_in_show_list(kFilter, 0);
        ui_lib_built_in_set_focus_index(kFilter, 1);
        ui_lib_built_in_update_focus_text();
        painted();
        const auto p = centre(12);
        tap(p.first, p.second);
        focused = focus();
    });
    EXPECT_EQ(focused, 1);
    EXPECT_EQ(ui_test::occurrences(seen.printed, "[WARNING][PUI]Have no arb in the index_id = 12.\n"), 1)
        << seen.printed;
    EXPECT_EQ(built_in_fake::applied().size(), 2u);
}

}  // namespace
