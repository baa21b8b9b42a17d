// The soft-key bar as the frame buffer shows it, over the running Config
// task: every style's faces and texts when selected, current, ordinary and
// hidden, both title layouts, the greyed titles in both channel modes, the
// channel-coloured key following a channel change, the gaps and the wider
// last key, the current language, and touches reaching the key handlers.
#include "ui/pui_if/pui_if_button_draw.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/types/cfg_coupling_types.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_presses.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_wave_preview.h"
#include "ui/ui_if/ui_if_info.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"

namespace {

constexpr GUI_COLOR ORD = PUI_FACE_ORDINARY, CUR = PUI_FACE_CURRENT, SEL = PUI_FACE_SELECTED, BLACK = 0,
                    GREYED = PUI_TITLE_GREYED, CH1 = 0x30B408, CH2 = 0x00BEFA, TRACKED = 0x748187;
constexpr int kBarY = 232;

using ui_test::note_press;
std::vector<ui_test::press_t>& presses = ui_test::presses();

vek_test::cfg_env_options options() { return {}; }

class PuiIfButtonDraw : public ::testing::Test {
protected:
    PuiIfButtonDraw() : app_(vek_test::start_config_task(options())) {}
    void SetUp() override
    {
        ui_if_register_language(0, "english");
        ui_if_register_language(1, "simp");
        ui_if_set_curr_language(0);
        pui_init_menu_layout();
        presses.clear();
    }
    // A new menu on top of the others.
    unsigned new_menu(uint8_t selected)
    {
        static unsigned next = 0;
        const unsigned id = next++;
        pui_if_creat_menu(id, selected, nullptr, "painted_menu");
        return id;
    }
    ui_hwnd_t button(unsigned menu, int b) { return ui_if_get_button_hwnd(pui_get_menu_hwnd_by_id(menu))[b]; }
    std::string app_;
    ui_test::screen_t screen_;
};

// Where a text was drawn in a key: its centre in the key's coordinates.
struct drawn_t {
    std::string text;
    int cx, cy;
};

std::vector<drawn_t> drawn(const ui_test::text_trace_t& trace, ui_hwnd_t button)
{
    std::vector<drawn_t> out;
    GUI_SetFont(&gb16_hz_button);  // the width is measured in the current font
    for (const GUI_TEXT_SEEN& s : trace.lines()) {
        if (s.hWin == button) {
            const int w = gb16_hz_button.pEnc->pfGetLineDistX(s.text.c_str(), static_cast<int>(s.text.size()));
            out.push_back({s.text, s.x + w / 2, s.y + gb16_hz_button.YDist / 2});
        }
    }
    return out;
}

std::string describe(const std::vector<drawn_t>& texts)
{
    std::string s;
    for (const drawn_t& d : texts) {
        s += "\"" + d.text + "\" at (" + std::to_string(d.cx) + ", " + std::to_string(d.cy) + ") ";
    }
    return s;
}

// Each style in each of its states: the colours of its two halves (rows 0
// to 19 and 20 to 39) apart from its texts, and where its texts are
// centred.
TEST_F(PuiIfButtonDraw, EveryStyleShowsItsFacesAndTexts)
{
    const char* sources[] = {"Internal", "External", "Manual"};
    struct case_t {
        const char* what;
        std::function<void(unsigned)> creat;  // the key 0 of the menu
        bool selected;
        int option;  // made current after creation, -1 none
        bool hidden;
        GUI_COLOR top, bottom;
        std::vector<drawn_t> texts;
    };
    const auto toggle = [](unsigned m) { ui_lib_if_create_toggle_button(m, 0, "Freq", "Period", note_press); };
    const auto plain = [](unsigned m) { ui_lib_if_create_button(m, 0, "Phase", note_press); };
    const auto option = [&](unsigned m) { ui_lib_if_create_option_button(m, 0, "Source", sources, 3, note_press); };
    const auto value = [](unsigned m) { ui_lib_if_create_value_button(m, 0, "Page", "One", note_press); };
    const auto sketch = [](unsigned m) { ui_lib_if_create_sketch_button(m, 0, "Noise", note_press); };
    const auto colour = [](unsigned m) { ui_lib_if_create_ch_colour_button(m, 0, "Trigger", note_press); };
    const std::vector<drawn_t> toggle_texts{{"Freq", 39, 10}, {"Period", 39, 30}};
    const case_t cases[] = {
        {"toggle on its first", toggle, false, 0, false, CUR, ORD, toggle_texts},
        {"toggle on its second", toggle, false, 1, false, ORD, CUR, toggle_texts},
        {"toggle selected", toggle, true, 1, false, ORD, SEL, toggle_texts},
        {"toggle hidden", toggle, true, 0, true, SEL, ORD, toggle_texts},
        {"plain", plain, false, -1, false, ORD, ORD, {{"Phase", 39, 20}}},
        {"plain selected", plain, true, -1, false, SEL, SEL, {{"Phase", 39, 20}}},
        {"plain hidden", plain, true, -1, true, ORD, ORD, {}},
        {"two lines", [](unsigned m) { ui_lib_if_create_button(m, 0, "Output\nSetup", note_press); }, false, -1,
         false, ORD, ORD, {{"Output", 39, 12}, {"Setup", 39, 28}}},
        {"option", option, false, 2, false, ORD, CUR, {{"Source", 39, 10}, {"Manual", 39, 30}}},
        {"option selected", option, true, 1, false, ORD, SEL, {{"Source", 39, 10}, {"External", 39, 30}}},
        {"option hidden", option, false, 1, true, ORD, ORD, {}},
        {"value", value, false, -1, false, ORD, ORD, {{"Page", 39, 10}, {"One", 39, 30}}},
        {"value selected", value, true, -1, false, SEL, SEL, {{"Page", 39, 10}, {"One", 39, 30}}},
        {"value hidden", value, false, -1, true, ORD, ORD, {{"Page", 39, 10}, {"One", 39, 30}}},
        {"sketch", sketch, false, -1, false, ORD, ORD, {{"Noise", 39, 10}}},
        {"sketch selected hidden", sketch, true, -1, true, SEL, SEL, {{"Noise", 39, 10}}},
        {"colour", colour, false, -1, false, CH1, CH1, {{"Trigger", 39, 20}}},
        {"colour selected", colour, true, -1, false, SEL, SEL, {{"Trigger", 39, 20}}},
        {"colour hidden", colour, false, -1, true, ORD, ORD, {}},
        {"nothing", [](unsigned m) {
             pui_button_desc_t d;
             d.menu_id = m;
             d.title = "None";
             d.style = PUI_STYLE_NONE;
             pui_if_create_button(d);
         }, false, -1, false, BLACK, BLACK, {}},
    };
    for (const case_t& c : cases) {
        const unsigned m = new_menu(c.selected ? 0 : 6);
        c.creat(m);
        const ui_hwnd_t b = button(m, 0);
        ASSERT_NE(b, 0) << c.what;
        if (c.option >= 0) {
            ui_lib_if_set_button_curr_option(m, 0, c.option);
        }
        if (c.hidden) {
            ui_lib_if_hide_menu_button(m, 0);
        }
        ui_test::text_trace_t trace;
        const ui_test::shot_t s = screen_.show();
        const std::vector<drawn_t> texts = drawn(trace, b);
        ASSERT_EQ(texts.size(), c.texts.size()) << c.what << ": " << describe(texts);
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, c.texts[i].text) << c.what;
            EXPECT_NEAR(texts[i].cx, c.texts[i].cx, 1) << c.what << " " << texts[i].text;
            EXPECT_EQ(texts[i].cy, c.texts[i].cy) << c.what << " " << texts[i].text;
        }
        // Apart from the texts (black ink) each half is its face.
        const int top_face = s.count(0, kBarY, 77, kBarY + 19, c.top), top_ink = s.count(0, kBarY, 77, kBarY + 19, BLACK);
        const int bottom_face = s.count(0, kBarY + 20, 77, kBarY + 39, c.bottom),
                  bottom_ink = s.count(0, kBarY + 20, 77, kBarY + 39, BLACK);
        EXPECT_EQ(top_face + (c.top == BLACK ? 0 : top_ink), 78 * 20) << c.what << " " << ui_test::keep_png();
        EXPECT_EQ(bottom_face + (c.bottom == BLACK ? 0 : bottom_ink), 78 * 20) << c.what;
        if (c.top != BLACK) {
            EXPECT_EQ(top_ink + bottom_ink > 20, !c.texts.empty()) << c.what << ": the texts have ink";
        }
    }
}

// The value key's arrow points right from x 67 to 74 on row 30; the
// sketch key asks for the icon of its title under it, and a title of
// another language gives icon 0.
TEST_F(PuiIfButtonDraw, ValueArrowAndSketchIcon)
{
    const unsigned m = new_menu(6);
    ui_lib_if_create_value_button(m, 0, "Page", "", note_press);
    ui_lib_if_create_sketch_button(m, 1, "Noise", note_press);
    ui_if_save_button_titles_str(pui_get_menu_hwnd_by_id(m), 1, 1, "\xD4\xEB\xC9\xF9");
    const size_t icons = ui_lib_sketch_icons_seen().size();
    ui_test::shot_t s = screen_.show();
    for (int x = 67; x <= 74; ++x) {
        EXPECT_EQ(s.at(x, kBarY + 30), BLACK) << x;
    }
    EXPECT_EQ(s.at(66, kBarY + 30), ORD);
    EXPECT_EQ(s.at(75, kBarY + 30), ORD);
    EXPECT_EQ(s.at(67, kBarY + 27), BLACK);
    EXPECT_EQ(s.at(67, kBarY + 33), BLACK);
    EXPECT_EQ(s.at(70, kBarY + 27), ORD);
    ASSERT_EQ(ui_lib_sketch_icons_seen().size(), icons + 1);
    const ui_lib_sketch_icon_seen_t& noise = ui_lib_sketch_icons_seen().back();
    EXPECT_EQ(noise.id, 4);
    EXPECT_EQ(noise.cx, 39);
    EXPECT_EQ(noise.cy, 27);
    EXPECT_TRUE(noise.has_color && noise.color == BLACK);

    ui_if_set_curr_language(1);
    ui_if_display_wm(button(m, 1));
    screen_.show();
    ASSERT_EQ(ui_lib_sketch_icons_seen().size(), icons + 2);
    EXPECT_EQ(ui_lib_sketch_icons_seen().back().id, 0) << "a translated title";
    ui_if_set_curr_language(0);
}

// Six keys fill the bar: 78 pixels each with two-pixel gaps of the bar's
// black between them, the last one 80 wide to the screen's right edge.
TEST_F(PuiIfButtonDraw, BarHasItsGapsAndAWiderLastKey)
{
    const unsigned m = new_menu(6);
    for (unsigned b = 0; b < 6; ++b) {
        ui_lib_if_create_blank_button(m, b);
    }
    const ui_test::shot_t s = screen_.show();
    for (int b = 0; b < 6; ++b) {
        const int x0 = 80 * b, x1 = b == 5 ? 479 : x0 + 77;
        EXPECT_TRUE(s.all(x0, kBarY, x1, 271, ORD)) << b << " " << ui_test::keep_png();
        if (b < 5) {
            EXPECT_TRUE(s.all(x1 + 1, kBarY, x1 + 2, 271, BLACK)) << "the gap after " << b;
        }
    }
}

// "PWM" is greyed whatever the channel mode; "PhaseDev" only while the
// channels are independent; other titles are black.
TEST_F(PuiIfButtonDraw, GreyedTitlesFollowTheChannelMode)
{
    const unsigned m = new_menu(6);
    ui_lib_if_create_button(m, 0, "PWM", note_press);
    ui_lib_if_create_button(m, 1, "PhaseDev", note_press);
    ui_lib_if_create_ch_colour_button(m, 2, "PhaseDev", note_press);
    ui_lib_if_create_button(m, 3, "Phase", note_press);
    struct case_t {
        int mode;
        GUI_COLOR ink[4];
    };
    const case_t cases[] = {
        {CFG_CHANNEL_MODE_INDEPENDENT, {GREYED, GREYED, GREYED, BLACK}},
        {CFG_CHANNEL_MODE_PHASE_LOCKED, {GREYED, BLACK, BLACK, BLACK}},
    };
    for (const case_t& c : cases) {
        ASSERT_EQ(cfg_if_set_channel_mode(c.mode), 1) << c.mode;
        ASSERT_EQ(cfg_if_get_channel_mode(), c.mode);
        for (int b = 0; b < 4; ++b) {
            ui_if_display_wm(button(m, b));
        }
        const ui_test::shot_t s = screen_.show();
        for (int b = 0; b < 4; ++b) {
            const GUI_COLOR other = c.ink[b] == BLACK ? GREYED : BLACK;
            EXPECT_GT(s.count(80 * b, kBarY, 80 * b + 77, 271, c.ink[b]), 20) << "mode " << c.mode << " key " << b;
            EXPECT_EQ(s.count(80 * b, kBarY, 80 * b + 77, 271, other), 0) << "mode " << c.mode << " key " << b;
        }
    }
}

// The channel-coloured key takes the current channel's colour at its next
// repaint, and the tracked channel's grey while tracking follows the other.
TEST_F(PuiIfButtonDraw, ChannelColourFollowsTheChannelAtTheNextRepaint)
{
    ASSERT_EQ(cfg_if_set_current_ch(0), 1);
    const unsigned m = new_menu(6);
    ui_lib_if_create_ch_colour_button(m, 0, "Trigger", note_press);
    const ui_hwnd_t b = button(m, 0);
    EXPECT_GT(screen_.show().count(0, kBarY, 77, 271, CH1), 78 * 40 - 200);
    ASSERT_EQ(cfg_if_set_current_ch(1), 1);
    EXPECT_GT(screen_.show().count(0, kBarY, 77, 271, CH1), 78 * 40 - 200) << "not repainted yet";
    ui_if_display_wm(b);
    EXPECT_GT(screen_.show().count(0, kBarY, 77, 271, CH2), 78 * 40 - 200);

    ASSERT_EQ(cfg_if_get_coupling_basic_ch(), 0);
    ASSERT_EQ(cfg_if_set_coupling_track(1), 1);  // makes the followed channel 1 current
    ASSERT_EQ(cfg_if_set_current_ch(1), 1);
    ui_if_display_wm(b);
    EXPECT_GT(screen_.show().count(0, kBarY, 77, 271, TRACKED), 78 * 40 - 200) << ui_test::keep_png();
    ASSERT_EQ(cfg_if_set_coupling_track(0), 1);
    ASSERT_EQ(cfg_if_set_current_ch(0), 1);
}

// The keys show the titles of the current language.
TEST_F(PuiIfButtonDraw, KeysShowTheCurrentLanguage)
{
    const std::string sine = "\xD5\xFD\xCF\xD2";
    const unsigned m = new_menu(6);
    ui_lib_if_create_button(m, 0, "Sine", note_press);
    ui_if_save_button_titles_str(pui_get_menu_hwnd_by_id(m), 0, 1, sine.c_str());
    pui_if_set_curr_menu(m);
    screen_.show();
    ui_test::text_trace_t trace;
    ui_if_set_curr_language(1);
    screen_.show();
    ASSERT_EQ(trace.texts(button(m, 0)), (std::vector<std::string>{sine}));
    trace.clear();
    ui_if_set_curr_language(0);
    screen_.show();
    EXPECT_EQ(trace.texts(button(m, 0)), (std::vector<std::string>{"Sine"}));
}

// A touch press on a key calls its handler with the key's place as a soft
// key, even when the key is not active, ends a number entry and rewrites
// the panel; a release and a touch on the gap between keys call nothing.
TEST_F(PuiIfButtonDraw, TouchesReachTheHandlersOfTheirKeys)
{
    const unsigned m = new_menu(6);
    for (unsigned b = 0; b < 6; ++b) {
        ui_lib_if_create_button(m, b, "key", note_press);
    }
    ui_if_set_button_active(button(m, 2), 0);
    screen_.show();
    const int clears = ui_lib_if_clear_num_input_runs(), rewrites = ui_lib_update_para_panel_runs();
    GUI_TOUCH_StoreState(80 * 2 + 30, kBarY + 20);
    screen_.show();
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].menu_id, m);
    EXPECT_EQ(presses[0].key, (2 << 24) + 2);
    EXPECT_EQ(presses[0].pressed_cnt, 0);
    EXPECT_EQ(presses[0].button_id, 2);
    EXPECT_EQ(ui_lib_if_clear_num_input_runs(), clears + 1);
    EXPECT_EQ(ui_lib_update_para_panel_runs(), rewrites + 1);
    GUI_TOUCH_StoreState(-1, -1);
    screen_.show();
    GUI_TOUCH_StoreState(78, kBarY + 20);  // the gap: the menu window
    screen_.show();
    GUI_TOUCH_StoreState(-1, -1);
    screen_.show();
    EXPECT_EQ(presses.size(), 1u);
    GUI_TOUCH_StoreState(80 * 5 + 70, kBarY + 5);
    screen_.show();
    GUI_TOUCH_StoreState(-1, -1);
    screen_.show();
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[1].key, (2 << 24) + 5);
}

// The panel elements: the inner area from x + 5 to x + w - 6 in its fill,
// and nothing for a width of 10 or less or a height of 3 or less.
TEST_F(PuiIfButtonDraw, PanelElementsFillTheirInnerAreaOrRefuseTheirSize)
{
    static GUI_COLOR colour = 0x40C080;
    const ui_hwnd_t w = ui_if_creat_wm(0, 0, 480, 200, WM_CF_SHOW, [](WM_MESSAGE* msg) {
        if (msg->MsgId != WM_PAINT) {
            return;
        }
        ui_if_gui_fill_rect(0, 0, 479, 199, 0xFFFFFF);
        pui_if_draw_black_element_module(10, 10, 100, 30);
        pui_if_draw_gray0x10_element_module(10, 60, 100, 30);
        pui_if_draw_colour_element_module(10, 110, 100, 30, colour);
        pui_if_draw_black_element_module(200, 10, 10, 30);
        pui_if_draw_gray0x10_element_module(200, 60, 50, 3);
    }, 0);
    ::testing::internal::CaptureStdout();
    const ui_test::shot_t s = screen_.show();
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(s.all(15, 11, 104, 38, 0x000000)) << ui_test::keep_png();
    EXPECT_TRUE(s.all(15, 61, 104, 88, 0x101010));
    const GUI_COLOR inner = s.at(15, 111);
    EXPECT_TRUE(s.all(15, 111, 104, 138, inner));
    EXPECT_TRUE((inner & 0xFF) < (colour & 0xFF) && (inner >> 8 & 0xFF) < (colour >> 8 & 0xFF) &&
                (inner >> 16 & 0xFF) < (colour >> 16 & 0xFF) && inner != 0)
        << std::hex << inner;
    for (int y : {10, 60, 110}) {
        EXPECT_EQ(s.count(10, y, 109, y + 29, 0xFFFFFF), 0) << "the whole panel is drawn at " << y;
        EXPECT_EQ(s.at(110, y), 0xFFFFFF);
        EXPECT_EQ(s.at(10, y + 30), 0xFFFFFF);
    }
    EXPECT_TRUE(s.all(200, 10, 260, 70, 0xFFFFFF)) << "too small to draw";
    EXPECT_NE(out.find("Error: Draw UI element use wrong size.[w=10;h=30;]pui_if_draw_black_element_module()\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Error: Draw UI element use wrong size.[w=50;h=3;]pui_if_draw_gray0x10_element_module()\n"),
              std::string::npos)
        << out;
    ui_if_hide_wm(w);
}

}  // namespace
