// The operating view's screens in the UI module over the running Config
// task: the channel bar's, the panels' and the wave windows' places in the
// window tree; the texts the setters and the translated captions put on
// the screen (the kit's text trace); and touches through the kit on the
// channels' texts, the panel rows, the input frame, the centred panel, the
// wave preview, the harmonic spectrum, and the mode and combine screens,
// whose choices reach fakes of their logic. The harmonic spectrum follows
// the menus by the menu switch.
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/types/cfg_wave_types.h"
#include "drv/drv_if.h"
#include "drv/panel/drv_lcd.h"
#include "tests/ui/fakes/combine_mode_choice_fake.h"
#include "tests/ui/ui_module.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_layout.h"
#include "ui/pui_if/pui_if_widget_ch.h"
#include "ui/pui_if/pui_if_widget_parameter.h"
#include "ui/pui_if/pui_if_widget_wave.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_num_input.h"
#include "ui/ui_lib/ui_lib_para_table.h"

namespace {

constexpr ui_lib_para_id_t kFrequency = 1, kAmplitude = 3, kPhase = 9, kLength = 22, kCouplingFrequency = 99,
                           kLoad = 105;
constexpr int kDigitFive = 14;  // the keypad key typing '5'

class PuiIfOperatingView : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui_test::start_ui_module({});
        vek_test::run_in_module(MOD_ID_UI, [] {
            ui_lib_init_ui_data();
            ui_if_gui_set_aa_factor(6);
            drv_init_lcd_driver();
        });
    }
    void SetUp() override { ui_fake::combine_mode_choices().clear(); }
    void TearDown() override
    {
        cfg_if_set_channel_mode(1);
        cfg_if_set_wave_switch(0, CFG_WAVE_SWITCH_NONE);
        vek_test::run_in_module(MOD_ID_UI, [] {
            ui_lib_num_input_instance()->clear();
            ui_lib_set_curr_ch(0);
            for (unsigned screen : {19u, 20u, 37u}) {
                pui_hide_wm(pui_get_func_wm_hwnd(screen));
            }
            ui_if_wm_exec();
        });
    }
};

// A pen press at the screen point and its release, each delivered at once
// (UI module).
void press(int x, int y)
{
    GUI_TOUCH_StoreState(x, y);
    ui_if_wm_exec();
}
void release()
{
    GUI_TOUCH_StoreState(-1, -1);
    ui_if_wm_exec();
}
void tap(int x, int y)
{
    press(x, y);
    release();
}

uint16_t curr_menu()
{
    uint16_t menu = 0;
    ui_lib_if_get_curr_menu_id(&menu);
    return menu;
}

ui_lib_para_id_t focus()
{
    ui_lib_para_id_t id = 0;
    ui_lib_if_get_focus_para(&id);
    return id;
}

// The centre of a window on the screen.
void centre_of(ui_hwnd_t h, int* x, int* y)
{
    GUI_RECT r{};
    ui_if_get_wm_rect(&r, h);
    *x = (r.x0 + r.x1) / 2;
    *y = (r.y0 + r.y1) / 2;
}

void tap_window(ui_hwnd_t h)
{
    int x = 0, y = 0;
    centre_of(h, &x, &y);
    tap(x, y);
}

// The last text the kit drew in a text child since the trace started.
std::string drawn(const ui_test::text_trace_t& trace, unsigned child)
{
    const std::vector<std::string> texts = trace.texts(ui_if_text_get_text_hwnd(pui_get_child_wm_hwnd(child), 0));
    return texts.empty() ? std::string("(none)") : texts.back();
}

// Every window of the operating view where it belongs on the screen, as
// made at the start: screen rectangle, parent and whether it is shown.
TEST_F(PuiIfOperatingView, TheScreensAndTheirChildrenSitWhereTheyBelong)
{
    struct place_t {
        bool screen;  // a screen (function window) id, else a child window id
        unsigned id;
        int x, y, w, h;
        bool shown;
        bool parent_screen;
        int parent;  // -1: the desktop
    };
    std::vector<place_t> places = {
        {true, 0, 0, 0, 480, 24, true, true, -1},
        {false, 0, 5, 1, 176, 22, true, true, 0},
        {false, 1, 245, 1, 176, 22, true, true, 0},
        {false, 2, 182, 1, 53, 22, true, true, 0},
        {false, 3, 422, 1, 53, 22, true, true, 0},
        {false, 4, 0, 0, 480, 24, false, true, 0},
        {true, 1, 0, 24, 480, 208, true, true, -1},
        {true, 2, 10, 39, 200, 100, true, true, 1},
        {true, 3, 10, 144, 200, 75, true, true, -1},
        {true, 36, 425, 200, 20, 20, true, true, -1},
        {true, 37, 0, 24, 480, 208, false, true, -1},
        {true, 20, 0, 24, 480, 208, false, true, -1},
        {true, 41, 2, 29, 237, 198, true, true, 20},
        {true, 42, 239, 29, 239, 198, true, true, 20},
        {false, 332, 6, 179, 230, 40, true, true, 41},
        {false, 333, 243, 179, 230, 40, true, true, 42},
        {true, 19, 0, 26, 480, 208, false, true, -1},
        {true, 39, 280, 71, 22, 44, true, true, 19},
        {true, 40, 280, 151, 21, 44, true, true, 19},
    };
    for (int row = 0; row <= 10; ++row) {
        const int x = row <= 7 ? 240 : 6;
        const int y = 24 + 10 + 24 * (row <= 7 ? row : row - 3);
        places.push_back({false, 5u + row, x, y, 96, 20, true, true, 1});
        places.push_back({false, 28u + row, x + 100, y, 133, 20, true, true, 1});
    }
    for (int i = 0; i < 7; ++i) {
        places.push_back({false, 21u + i, 60, 34 + 25 * i, 180, 20, true, true, 37});
        places.push_back({false, 44u + i, 280, 34 + 25 * i, 150, 20, true, true, 37});
    }
    vek_test::run_in_module(MOD_ID_UI, [&] {
        std::map<WM_HWIN, WM_DUMP_ITEM> tree;
        for (const WM_DUMP_ITEM& d : WM_DumpTree()) {
            tree[d.hWin] = d;
        }
        auto hwnd = [](bool screen, unsigned id) {
            return screen ? pui_get_func_wm_hwnd(id) : pui_get_child_wm_hwnd(id);
        };
        for (const place_t& p : places) {
            const std::string what = std::string(p.screen ? "screen " : "child ") + std::to_string(p.id);
            const ui_hwnd_t h = hwnd(p.screen, p.id);
            ASSERT_NE(h, 0) << what;
            const WM_DUMP_ITEM& d = tree[h];
            EXPECT_EQ(d.rect.x0, p.x) << what;
            EXPECT_EQ(d.rect.y0, p.y) << what;
            EXPECT_EQ(d.xSize, p.w) << what;
            EXPECT_EQ(d.ySize, p.h) << what;
            EXPECT_EQ((d.flags & WM_CF_SHOW) != 0, p.shown) << what;
            const ui_hwnd_t parent = p.parent < 0 ? WM_GetDesktopWindow() : hwnd(p.parent_screen, p.parent);
            EXPECT_EQ(d.hParent, parent) << what;
        }
        // The input frame lies in the panel, the input field over the
        // screen (hidden); the value entry moves both to the focused value.
        EXPECT_EQ(tree[pui_get_func_wm_hwnd(4)].hParent, pui_get_func_wm_hwnd(1));
        EXPECT_EQ(tree[pui_get_func_wm_hwnd(4)].xSize, 135);
        EXPECT_EQ(tree[pui_get_func_wm_hwnd(4)].ySize, 20);
        const WM_DUMP_ITEM& field = tree[pui_get_func_wm_hwnd(38)];
        EXPECT_EQ(field.hParent, WM_GetDesktopWindow());
        EXPECT_EQ(field.xSize, 138);
        EXPECT_EQ(field.ySize, 20);
        EXPECT_EQ(field.flags & WM_CF_SHOW, 0);
        // The status text's widget starts 4 pixels down; the channels'
        // texts fill their windows.
        const WM_DUMP_ITEM& status = tree[ui_if_text_get_text_hwnd(pui_get_child_wm_hwnd(4), 0)];
        EXPECT_EQ(status.y, 4);
        EXPECT_EQ(status.x, 0);
        const WM_DUMP_ITEM& ch1 = tree[ui_if_text_get_text_hwnd(pui_get_child_wm_hwnd(0), 0)];
        EXPECT_EQ(ch1.rect.x0, 5);
        EXPECT_EQ(ch1.xSize, 176);
        EXPECT_EQ(ch1.ySize, 22);

        // A shifted text starts 24 pixels in; a parent 0 makes nothing.
        const pui_rect_t row{2, 30, 476, 21};
        ASSERT_EQ(pui_creat_text_shifted(pui_get_func_wm_hwnd(1), 310, nullptr, &row, &pui_layout_font[0], 0xFFFFFF,
                                         GUI_TA_LEFT, "file"),
                  1);
        GUI_RECT text{};
        ui_if_get_wm_rect(&text, ui_if_text_get_text_hwnd(pui_get_child_wm_hwnd(310), 0));
        EXPECT_EQ(text.x0, 2 + 24);
        EXPECT_EQ(text.x1, 2 + 475);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(pui_creat_text(0, 311, nullptr, &row, &pui_layout_font[0], 0, GUI_TA_LEFT, "x"), 0);
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("[PUI]create text fail !"), std::string::npos);
        pui_hide_wm(pui_get_child_wm_hwnd(310));
    });
}

// The setters: a null text is refused by the bar's and blanks a panel
// text; ids outside the panels' ranges are refused with their lines; the
// bar's status text shows only while shown.
TEST_F(PuiIfOperatingView, TheSettersWriteTheirTextsAndRefuseWhatTheyMust)
{
    vek_test::run_in_module(MOD_ID_UI, [] {
        ui_test::text_trace_t trace;
        EXPECT_EQ(pui_ch_set_ch1_info_text("*CH1:Sine.ON.HiZ"), 1);
        EXPECT_EQ(pui_ch_set_ch2_info_text("CH2:Ramp.OFF.Var"), 1);
        EXPECT_EQ(pui_ch_set_ch1_mode_text("Burst"), 1);
        EXPECT_EQ(pui_ch_set_ch2_mode_text("Sweep"), 1);
        EXPECT_EQ(pui_ch_set_middle_text("Coupling"), 1);
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(pui_ch_set_ch1_info_text(nullptr), 0);
        EXPECT_EQ(pui_ch_set_middle_text(nullptr), 0);
        EXPECT_NE(::testing::internal::GetCapturedStdout().find("pstr == NULL"), std::string::npos);
        EXPECT_EQ(pui_if_set_parameter_name_text(5, nullptr), 1);
        EXPECT_EQ(pui_if_set_parameter_value_text(28, nullptr), 1);
        EXPECT_EQ(pui_if_set_parameter_name_text(86, "Mean"), 1) << "the last name text id";
        EXPECT_EQ(pui_if_set_parameter_value_text(74, "1.0"), 1) << "the last value text id";
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(pui_if_set_parameter_name_text(4, "x"), 0);
        EXPECT_EQ(pui_if_set_parameter_name_text(87, "x"), 0);
        EXPECT_EQ(pui_if_set_parameter_value_text(27, "y"), 0);
        EXPECT_EQ(pui_if_set_parameter_value_text(75, nullptr), 0);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find("parameter name_text: pui_set_text(para_text_id=87)=\"x\""), std::string::npos) << out;
        EXPECT_NE(out.find("parameter value_text: pui_set_text(para_text_id=75)=\"(null)\""), std::string::npos)
            << out;
        pui_ch_hide_middle_text();
        ui_if_wm_exec();
        EXPECT_EQ(drawn(trace, 0), "*CH1:Sine.ON.HiZ");
        EXPECT_EQ(drawn(trace, 1), "CH2:Ramp.OFF.Var");
        EXPECT_EQ(drawn(trace, 2), "Burst");
        EXPECT_EQ(drawn(trace, 3), "Sweep");
        EXPECT_EQ(drawn(trace, 4), "(none)") << "hidden";
        EXPECT_EQ(drawn(trace, 5), "    ");
        EXPECT_EQ(drawn(trace, 28), "        ");
        pui_ch_show_middle_text();
        ui_if_wm_exec();
        EXPECT_EQ(drawn(trace, 4), "Coupling");
        pui_ch_hide_middle_text();
    });
}

// The rows a text id names.
TEST_F(PuiIfOperatingView, ATextIdNamesItsRow)
{
    const struct {
        unsigned id;
        int row;  // -1: refused
    } cases[] = {{5, 0}, {15, 10}, {27, 22}, {28, 0}, {38, 10}, {50, 22}, {4, -1}, {51, -1}, {0, -1}};
    for (const auto& c : cases) {
        uint16_t row = 99;
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(pui_get_para_line_by_child_window_id(c.id, &row), c.row >= 0 ? 1 : 0) << c.id;
        const std::string out = ::testing::internal::GetCapturedStdout();
        if (c.row >= 0) {
            EXPECT_EQ(row, c.row) << c.id;
        } else {
            EXPECT_NE(out.find("window_id=" + std::to_string(c.id) + "\n"), std::string::npos) << out;
        }
    }
}

// A touch on the current channel's texts opens the shortcut menu, on the
// other channel's makes it current; in the counter menus, whose status
// text covers the bar, nothing happens. A touch on the bar's own edge ends
// a keypad entry.
TEST_F(PuiIfOperatingView, ATouchOnAChannelsTexts)
{
    constexpr uint16_t kAnyMenu = 0xFFFF;  // the other channel's own menu
    struct case_t {
        uint16_t menu;
        int x;  // on the bar, y 12
        uint16_t menu_after;
        uint16_t ch_after;
    };
    const case_t cases[] = {
        {2, 93, 15, 0},          // CH1's information text
        {2, 208, 15, 0},         // CH1's run-mode text
        {2, 333, kAnyMenu, 1},   // CH2's information text
        {31, 448, kAnyMenu, 1},  // CH2's run-mode text
        {58, 93, 58, 0},
        {59, 333, 59, 0},
    };
    for (const case_t& c : cases) {
        uint16_t menu_after = 0, ch_after = 9;
        vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_set_curr_ch(0); });
        ui_test::run_in_ui(c.menu, kFrequency, [&] {
            ui_lib_update_ch_bar();
            ui_if_wm_exec();
            tap(c.x, 12);
            menu_after = curr_menu();
            ui_lib_if_get_curr_ch(&ch_after);
        });
        if (c.menu_after != kAnyMenu) {
            EXPECT_EQ(menu_after, c.menu_after) << c.menu << " at " << c.x;
        }
        EXPECT_EQ(ch_after, c.ch_after) << c.menu << " at " << c.x;
    }
    int cleared = 0;
    vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_set_curr_ch(0); });
    ui_test::run_in_ui(2, kFrequency, [&] {
        ui_lib_update_ch_bar();
        ui_if_wm_exec();
        ui_lib_if_add_num_input_key(kDigitFive);
        ASSERT_EQ(ui_lib_if_check_num_input_active(), 1);
        tap(2, 12);  // left of CH1's texts
        cleared = ui_lib_if_check_num_input_active() == 0;
        EXPECT_EQ(curr_menu(), 2);
    });
    EXPECT_TRUE(cleared);
}

// Touches on the panel's rows: a parameter that may take the focus takes
// it; the phase does not while the burst runs or the channels are
// independent, nor does the Sampex length; each ends a keypad entry and
// leaves a unit menu for the menu before it. An empty row changes nothing
// at all.
TEST_F(PuiIfOperatingView, ATouchOnARowFocusesItsParameterWhenItMay)
{
    struct case_t {
        const char* what;
        uint16_t row;
        ui_lib_para_id_t id;  // in the row; 0: the row is empty
        int channel_mode;
        int run_mode;
        uint16_t menu;  // 18: a unit menu opened from menu 2
        bool on_value;  // the value text, else the name
        ui_lib_para_id_t focus_after;
    };
    const case_t cases[] = {
        {"frequency", 0, kFrequency, 1, CFG_WAVE_SWITCH_NONE, 2, true, kFrequency},
        {"frequency by name", 0, kFrequency, 1, CFG_WAVE_SWITCH_NONE, 2, false, kFrequency},
        {"phase", 3, kPhase, 1, CFG_WAVE_SWITCH_NONE, 2, true, kPhase},
        {"phase, independent", 3, kPhase, 0, CFG_WAVE_SWITCH_NONE, 2, true, kAmplitude},
        {"phase, burst", 3, kPhase, 1, CFG_WAVE_SWITCH_BURST, 2, false, kAmplitude},
        {"length", 4, kLength, 1, CFG_WAVE_SWITCH_NONE, 2, true, kAmplitude},
        {"frequency in a unit menu", 0, kFrequency, 1, CFG_WAVE_SWITCH_NONE, 18, true, kFrequency},
        {"phase in a unit menu", 3, kPhase, 0, CFG_WAVE_SWITCH_NONE, 18, true, kAmplitude},
        {"empty row in a unit menu", 5, 0, 1, CFG_WAVE_SWITCH_NONE, 18, true, kAmplitude},
    };
    for (const case_t& c : cases) {
        ASSERT_EQ(cfg_if_set_channel_mode(c.channel_mode), 1) << c.what;
        ASSERT_GE(cfg_if_set_wave_switch(0, c.run_mode), 0) << c.what;
        const bool empty = c.id == 0;
        ui_test::seen_t seen = ui_test::run_in_ui(2, kAmplitude, [&] {
            ui_lib_if_switch_menu(c.menu);
            ui_lib_if_set_focus_para(kAmplitude);
            ui_lib_if_clear_para_show();
            ui_lib_if_set_show_para(1, kAmplitude);
            if (!empty) {
                ui_lib_if_set_show_para(c.row, c.id);
            }
            ui_lib_update_para_panel();
            ui_lib_if_add_num_input_key(kDigitFive);
            ASSERT_EQ(ui_lib_if_check_num_input_active(), 1);
            ui_if_wm_exec();
            const int rewrites = ui_lib_update_para_panel_runs();
            const int wave_redraws = ui_lib_redraw_wave_windows_runs();
            tap_window(pui_get_child_wm_hwnd((c.on_value ? 28u : 5u) + c.row));
            EXPECT_EQ(focus(), c.focus_after) << c.what;
            EXPECT_EQ(ui_lib_if_check_num_input_active(), empty ? 1 : 0) << c.what;
            EXPECT_EQ(curr_menu(), empty ? c.menu : 2) << c.what;
            EXPECT_EQ(ui_lib_update_para_panel_runs() > rewrites, !empty) << c.what;
            EXPECT_EQ(ui_lib_redraw_wave_windows_runs() > wave_redraws, !empty) << c.what;
        });
        EXPECT_EQ(seen.printed.find("Have no para id in the line_id(=5)") != std::string::npos, empty)
            << c.what << seen.printed;
    }
}

// A touch on the input frame opens the load menu while the load has the
// focus; for another parameter it is only logged.
TEST_F(PuiIfOperatingView, TheInputFrameOfTheLoadOpensTheLoadMenu)
{
    for (ui_lib_para_id_t id : {kLoad, kFrequency}) {
        uint16_t after = 0;
        ui_test::run_in_ui(2, id, [&] {
            pui_show_input_frame();
            pui_move_input_frame(335, 24 + 10 + 24 * 6);
            tap_window(pui_get_func_wm_hwnd(4));
            after = curr_menu();
        });
        EXPECT_EQ(after, id == kLoad ? 60 : 2) << id;
    }
}

// The centred panel's rows focus their parameter, but not while the
// channel function menu is current.
TEST_F(PuiIfOperatingView, TheCentredPanelTakesNoTouchInTheChannelFunctionMenu)
{
    for (uint16_t menu : {63, 62}) {
        ui_lib_para_id_t after = 0;
        int rewrites = 0;
        ui_test::run_in_ui(menu, kFrequency, [&] {
            ui_lib_if_clear_para_show();
            ui_lib_if_set_show_para(17, kCouplingFrequency);
            ui_lib_update_para_row(17);
            pui_show_centered_panel();
            pui_raise_centered_panel();
            ui_if_wm_exec();
            const int before = ui_lib_update_para_panel_runs();
            tap_window(pui_get_child_wm_hwnd(44 + 1));
            rewrites = ui_lib_update_para_panel_runs() - before;
            after = focus();
            pui_hide_centered_panel();
        });
        EXPECT_EQ(after, menu == 62 ? kFrequency : kCouplingFrequency) << menu;
        EXPECT_EQ(rewrites > 0, menu != 62) << menu;
    }
}

// A press on the wave preview ends on the first wave menu whatever menu was
// current, with the keypad entry ended; a press on the harmonic spectrum
// opens the harmonic menu.
TEST_F(PuiIfOperatingView, ThePreviewOpensTheFirstWaveMenuAndTheSpectrumTheHarmonicMenu)
{
    const struct {
        unsigned screen;
        uint16_t from;
        uint16_t to;
    } cases[] = {{2, 73, 0}, {2, 31, 0}, {2, 18, 0}, {3, 2, 16}, {3, 31, 16}};
    for (const auto& c : cases) {
        ui_test::run_in_ui(c.from, kFrequency, [&] {
            if (c.screen == 3) {
                pui_show_harmonic_spectra();
            }
            ui_lib_if_switch_menu(c.from);
            ui_lib_if_add_num_input_key(kDigitFive);
            ui_if_wm_exec();
            const int rewrites = ui_lib_update_para_panel_runs();
            int x = 0, y = 0;
            centre_of(pui_get_func_wm_hwnd(c.screen), &x, &y);
            press(x, y);
            EXPECT_EQ(curr_menu(), c.to) << c.screen << " from " << c.from;
            EXPECT_EQ(ui_lib_if_check_num_input_active(), 0) << c.screen << " from " << c.from;
            EXPECT_GT(ui_lib_update_para_panel_runs(), rewrites) << c.screen << " from " << c.from;
            release();
            EXPECT_EQ(curr_menu(), c.to) << "the release switches nothing";
            pui_hide_harmonic_spectra();
        });
    }
}

// The menu switch shows the spectrum again in the wave, shortcut, harmonic,
// unit and first utility menus when it was shown, and hides it, for good,
// in any other menu.
TEST_F(PuiIfOperatingView, TheSpectrumFollowsTheMenus)
{
    vek_test::run_in_module(MOD_ID_UI, [] {
        const ui_hwnd_t spectrum = pui_get_func_wm_hwnd(3);
        pui_hide_harmonic_spectra();
        ui_lib_if_switch_menu(2);
        EXPECT_FALSE(ui_test::shown(spectrum)) << "not shown before it is asked for";
        pui_show_harmonic_spectra();
        const struct {
            uint16_t menu;
            bool shown;
        } steps[] = {{31, true}, {32, true}, {0, true},   {1, true},  {15, true}, {16, true}, {17, true},
                     {18, true}, {30, true}, {2, true},   {73, false}, {2, false}, {16, false}, {31, false}};
        for (const auto& s : steps) {
            ui_lib_if_switch_menu(s.menu);
            EXPECT_EQ(ui_test::shown(spectrum), s.shown) << s.menu;
            EXPECT_EQ(pui_get_harmonic_spectra_state(), s.shown ? 1 : 0) << s.menu;
        }
        pui_show_harmonic_spectra();
        ui_lib_if_switch_menu(62);
        EXPECT_FALSE(ui_test::shown(spectrum));
        EXPECT_EQ(pui_get_harmonic_spectra_state(), 0);
        ui_lib_if_switch_menu(2);
    });
}

// Each press on a choice of the mode screen or a selector of the combine
// screen reaches its handler once; a release, and a touch on a choice's
// caption, reach none.
TEST_F(PuiIfOperatingView, TheModeAndCombineChoicesHandEachPressToTheirLogic)
{
    const struct {
        unsigned screen;
        int x, y;
        const char* handler;  // null: none
    } cases[] = {
        {20, 60, 60, "mode_ui_select_phase_locked"},
        {20, 400, 100, "mode_ui_select_independent"},
        {20, 120, 199, nullptr},  // the phase-locked caption
        {20, 350, 190, nullptr},  // the independent caption
        {19, 291, 93, "wave_combine_ui_change_ch1"},
        {19, 290, 173, "wave_combine_ui_change_ch2"},
        {19, 200, 100, nullptr},  // the picture beside the selectors
    };
    for (const auto& c : cases) {
        ui_fake::combine_mode_choices().clear();
        std::vector<std::string> after_press;
        vek_test::run_in_module(MOD_ID_UI, [&] {
            pui_show_wm(pui_get_func_wm_hwnd(c.screen));
            ui_if_wm_exec();
            press(c.x, c.y);
            after_press = ui_fake::combine_mode_choices();
            release();
            pui_hide_wm(pui_get_func_wm_hwnd(c.screen));
            ui_if_wm_exec();
        });
        const std::vector<std::string> expected =
            c.handler != nullptr ? std::vector<std::string>{c.handler} : std::vector<std::string>{};
        EXPECT_EQ(after_press, expected) << c.x << "," << c.y;
        EXPECT_EQ(ui_fake::combine_mode_choices(), expected) << "after the release at " << c.x << "," << c.y;
    }
}

// The captions under the mode choices are the second entries of their key
// words in the text file of the language shown.
TEST_F(PuiIfOperatingView, TheModeCaptionsComeFromTheTextFile)
{
    const struct {
        int language;
        const char* locked;
        const char* independent;
    } cases[] = {
        {0, "Phase-locked channels", "Independent channels"},
        {1, "\xC1\xBD\xCD\xA8\xB5\xC0\xCD\xAC\xB2\xBD", "\xC1\xBD\xCD\xA8\xB5\xC0\xB6\xC0\xC1\xA2"},
    };
    for (const auto& c : cases) {
        vek_test::run_in_module(MOD_ID_UI, [&] {
            ui_if_set_curr_language(c.language);
            pui_show_wm(pui_get_func_wm_hwnd(20));
            ui_test::text_trace_t trace;
            ui_if_wm_exec();
            EXPECT_EQ(drawn(trace, 332), c.locked) << c.language;
            EXPECT_EQ(drawn(trace, 333), c.independent) << c.language;
            pui_hide_wm(pui_get_func_wm_hwnd(20));
            ui_if_set_curr_language(0);
            ui_if_wm_exec();
        });
    }
}

}  // namespace
