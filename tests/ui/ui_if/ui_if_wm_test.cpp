// The window layer over the graphics kit, seen on the simulated frame
// buffer: handle 0 is refused with the UI error line before the kit is
// reached, paint messages are never forwarded, the drawing wrappers draw in
// their colours and leave the text alignment as they found it, and the
// screens' initialisers run once each in ascending id order.
#include "ui/ui_if/ui_if_wm.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gui/GUI_Fonts.h"
#include "tests/support/log_capture.h"
#include "tests/ui/ui_screen.h"

namespace {

constexpr GUI_COLOR RED = 0x0000FF, GREEN = 0x00FF00, BLUE = 0xFF0000, GREY = 0x404040, WHITE = 0xFFFFFF,
                    YELLOW = 0x00FFFF;

// Windows of these tests paint their colour (the first word of their
// extra bytes) and note every message they get.
struct seen_t {
    WM_HWIN win;
    int id;
    int key, count;
};
std::vector<seen_t> seen;

void colour_cb(WM_MESSAGE* m)
{
    int key = 0, count = 0;
    if (m->MsgId == WM_KEY) {
        const auto* k = static_cast<const WM_KEY_INFO*>(m->Data.p);
        key = k->Key;
        count = k->PressedCnt;
    }
    seen.push_back({m->hWin, m->MsgId, key, count});
    if (m->MsgId == WM_PAINT) {
        const GUI_COLOR c = *ui_if_wm_record<GUI_COLOR>(m->hWin);
        ui_if_gui_fill_rect(0, 0, ui_if_get_wm_width(m->hWin) - 1, ui_if_get_wm_high(m->hWin) - 1, c);
        return;
    }
    WM_DefaultProc(m);
}

int messages_to(WM_HWIN h, int id)
{
    int n = 0;
    for (const seen_t& s : seen) {
        n += s.win == h && s.id == id;
    }
    return n;
}

class UiIfWm : public ::testing::Test {
protected:
    void SetUp() override { seen.clear(); }
    WM_HWIN window(int x, int y, int w, int h, GUI_COLOR c, WM_HWIN parent = 0)
    {
        const WM_HWIN hw = parent ? ui_if_creat_child_wm(x, y, w, h, parent, WM_CF_SHOW, colour_cb, sizeof(GUI_COLOR))
                                  : ui_if_creat_wm(x, y, w, h, WM_CF_SHOW, colour_cb, sizeof(GUI_COLOR));
        EXPECT_NE(hw, 0);
        *ui_if_wm_record<GUI_COLOR>(hw) = c;
        return hw;
    }
    ui_test::app_dir_t dir_;
    ui_test::screen_t screen_;
};

// Every wrapper that takes a handle refuses 0 with its own error line and
// does not reach the kit: the focused window gets no key, the selection
// stays, nothing is invalidated, and the getters give their refusal values.
TEST_F(UiIfWm, HandleZeroIsRefusedWithItsLineBeforeTheKit)
{
    const WM_HWIN a = window(100, 100, 50, 40, GREY);
    ui_if_set_focus_wm(a);
    ASSERT_EQ(ui_if_get_focus_wm(), a);
    const ui_test::shot_t before = screen_.show();
    ASSERT_TRUE(before.all(100, 100, 149, 139, GREY));
    seen.clear();

    GUI_RECT rect{1, 2, 3, 4};
    WM_MESSAGE key_msg{};
    key_msg.MsgId = WM_KEY;
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"ui_if_set_focus_wm", [] { ui_if_set_focus_wm(0); }},
        {"ui_if_select_wm", [] { ui_if_select_wm(0); }},
        {"ui_if_send_key_msg_to_focus_wm", [] { ui_if_send_key_msg_to_focus_wm(0, {0x02000003, 0}); }},
        {"ui_if_display_wm", [] { ui_if_display_wm(0); }},
        {"ui_if_bring_under_wm_to_top", [] { ui_if_bring_under_wm_to_top(0); }},
        {"ui_if_move_wm", [] { ui_if_move_wm(0, 10, 10); }},
        {"ui_if_send_message_to_wm", [&] { ui_if_send_message_to_wm(0, &key_msg); }},
        {"ui_if_get_wm_data_from_hwin", [] { EXPECT_EQ(ui_if_get_wm_data_from_hwin(0), nullptr); }},
        {"ui_if_show_wm", [] { ui_if_show_wm(0); }},
        {"ui_if_hide_wm", [] { ui_if_hide_wm(0); }},
        {"ui_if_get_curr_wm_parent_hwin", [] { EXPECT_EQ(ui_if_get_curr_wm_parent_hwin(0), 0); }},
        {"ui_if_get_wm_rect",
         [&] {
             ui_if_get_wm_rect(&rect, 0);
             EXPECT_TRUE(rect.x0 == 0 && rect.y0 == 0 && rect.x1 == 0 && rect.y1 == 0);
         }},
        {"ui_if_get_wm_width", [] { EXPECT_EQ(ui_if_get_wm_width(0), 0); }},
        {"ui_if_get_wm_high", [] { EXPECT_EQ(ui_if_get_wm_high(0), 0); }},
        {"ui_if_resize_wm", [] { ui_if_resize_wm(0, 5, 5); }},
    };
    WM_SelectWindow(a);
    for (const auto& call : calls) {
        ::testing::internal::CaptureStdout();
        call.second();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ui_test::has_error_line(out, call.first, "hwin is 0")) << call.first << ": " << out;
        EXPECT_EQ(ui_test::occurrences(out, "\n"), 1) << call.first << ": one line";
    }
    EXPECT_EQ(ui_if_get_focus_wm(), a);
    EXPECT_TRUE(seen.empty()) << "the focused window got no key";
    // Still a's drawing context: the kit's selection of 0 would be the desktop.
    GUI_SetColor(RED);
    GUI_FillRect(0, 0, 9, 9);
    EXPECT_EQ(ui_if_wm_exec(), 0) << "nothing was invalidated";
    const ui_test::shot_t after = ui_test::shot_t();
    EXPECT_TRUE(after.all(100, 100, 109, 109, RED)) << ui_test::keep_png();
    EXPECT_TRUE(after.all(0, 0, 99, 99, 0)) << ui_test::keep_png();
    EXPECT_TRUE(after.all(110, 110, 149, 139, GREY));
}

// A paint handed to a window is dropped with a log record and nothing is
// painted; other messages reach the window's callback as they are.
TEST_F(UiIfWm, PaintMessagesAreDroppedOthersReachTheWindow)
{
    const WM_HWIN a = window(10, 10, 60, 60, GREEN);
    screen_.show();
    *ui_if_wm_record<GUI_COLOR>(a) = RED;  // a paint now would show red
    seen.clear();
    vek_test::log_capture log;

    WM_MESSAGE paint{};
    paint.MsgId = WM_PAINT;
    ui_if_send_message_to_wm(a, &paint);
    EXPECT_TRUE(log.contains("it's error usage, the wm didn't send paint msg"));
    EXPECT_EQ(messages_to(a, WM_PAINT), 0);
    EXPECT_TRUE(ui_test::shot_t().all(10, 10, 69, 69, GREEN));

    WM_KEY_INFO info{0x01000021, 1};
    WM_MESSAGE key{};
    key.MsgId = WM_KEY;
    key.Data.p = &info;
    ui_if_send_message_to_wm(a, &key);
    WM_MESSAGE user{};
    user.MsgId = WM_USER;
    ui_if_send_message_to_wm(a, &user);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, WM_KEY);
    EXPECT_EQ(seen[0].key, 0x01000021);
    EXPECT_EQ(seen[0].count, 1);
    EXPECT_EQ(seen[1].id, WM_USER);
    EXPECT_EQ(ui_if_wm_exec(), 0) << "no message made anything to paint";
}

// A key sent to a window that has no focus gives it the focus first, so the
// key reaches it and not the window focused before.
TEST_F(UiIfWm, AKeyToAWindowFocusesItFirst)
{
    const WM_HWIN a = window(0, 0, 40, 40, GREY), b = window(50, 0, 40, 40, GREY);
    ui_if_set_focus_wm(a);
    seen.clear();
    ui_if_send_key_msg_to_focus_wm(b, {0x04000016, 0});
    EXPECT_EQ(ui_if_get_focus_wm(), b);
    EXPECT_EQ(messages_to(a, WM_KEY), 0);
    ASSERT_EQ(messages_to(b, WM_KEY), 1);
    for (const seen_t& s : seen) {
        if (s.id == WM_KEY) {
            EXPECT_EQ(s.key, 0x04000016);
            EXPECT_EQ(s.count, 0);
        }
    }
}

// A child asked for width and height 0 takes its parent's rectangle and
// covers it on the screen.
TEST_F(UiIfWm, AChildOfSizeZeroCoversItsParent)
{
    const WM_HWIN parent = window(50, 40, 200, 100, BLUE);
    const WM_HWIN child = window(0, 0, 0, 0, YELLOW, parent);
    GUI_RECT p{}, c{};
    ui_if_get_wm_rect(&p, parent);
    ui_if_get_wm_rect(&c, child);
    EXPECT_TRUE(p.x0 == c.x0 && p.y0 == c.y0 && p.x1 == c.x1 && p.y1 == c.y1);
    EXPECT_EQ(ui_if_get_wm_width(child), 200);
    EXPECT_EQ(ui_if_get_wm_high(child), 100);
    EXPECT_EQ(ui_if_get_curr_wm_parent_hwin(child), parent);
    const ui_test::shot_t shot = screen_.show();
    EXPECT_TRUE(shot.all(50, 40, 249, 139, YELLOW)) << ui_test::keep_png();
    EXPECT_EQ(shot.count(0, 0, 479, 271, YELLOW), 200 * 100);
}

// The drawing wrappers with a colour draw in it and leave it set for the
// plain ones after them.
TEST_F(UiIfWm, ColouredWrappersLeaveTheirColourSet)
{
    static std::function<void()> draw;
    draw = [] {
        ui_if_gui_fill_rect(0, 0, 199, 99, GREY);
        ui_if_gui_fill_rect(10, 10, 19, 19, RED);
        ui_if_gui_draw_hline(30, 10, 19);  // red
        ui_if_gui_draw_rect(40, 10, 49, 19, GREEN);
        ui_if_gui_draw_vline(60, 10, 19);  // green
        ui_if_gui_fill_ellipse(80, 15, 5, 5, BLUE);
        ui_if_gui_draw_line(100, 10, 109, 10);  // blue
        ui_if_gui_set_color(WHITE);
        ui_if_gui_draw_point(120, 10);
    };
    ui_if_gui_creat_wm(0, 0, 200, 100, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId == WM_PAINT) {
            draw();
        }
    });
    const ui_test::shot_t s = screen_.show();
    EXPECT_TRUE(s.all(10, 10, 19, 19, RED));
    EXPECT_TRUE(s.all(10, 30, 19, 30, RED));
    EXPECT_TRUE(s.all(40, 10, 49, 10, GREEN));
    EXPECT_EQ(s.at(45, 15), GREY) << "an outline";
    EXPECT_TRUE(s.all(60, 10, 60, 19, GREEN));
    EXPECT_TRUE(s.all(75, 15, 85, 15, BLUE));
    EXPECT_TRUE(s.all(100, 10, 109, 10, BLUE));
    EXPECT_EQ(s.at(120, 10), WHITE) << ui_test::keep_png();
}

// The text painter draws at the reference point its alignment names,
// without a background, and the text after it starts left and top
// aligned again.
TEST_F(UiIfWm, DrawStringAlignsOneTextAndLeavesTheAlignmentAtZero)
{
    static const GUI_FONT* font = &GUI_Font_gb16_ascii_wide;
    ui_if_gui_creat_wm(0, 0, 480, 100, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) {
            return;
        }
        ui_if_gui_fill_rect(0, 0, 479, 99, GREY);
        GUI_SetBkColor(RED);  // would show behind the glyphs in normal mode
        ui_if_gui_draw_string("Sine", 100, 40, WHITE, font, GUI_TA_HCENTER | GUI_TA_VCENTER);
        GUI_DispStringAt("Sine", 300, 10);
        // The kit's own rendering of the first text, for the comparison.
        GUI_SetTextAlign(0);
        GUI_DispStringAt("Sine", 400, 60);
    });
    ui_test::text_trace_t trace;
    const ui_test::shot_t s = screen_.show();
    EXPECT_EQ(GUI_GetTextAlign(), 0);
    ASSERT_EQ(trace.lines().size(), 3u);
    GUI_SetFont(font);
    const int w = GUI_GetCharDistX('S') + GUI_GetCharDistX('i') + GUI_GetCharDistX('n') + GUI_GetCharDistX('e');
    const GUI_TEXT_SEEN& centred = trace.lines()[0];
    EXPECT_EQ(centred.x, 100 - w / 2);
    EXPECT_EQ(centred.y, 40 - 8);
    EXPECT_EQ(centred.font, font);
    EXPECT_EQ(trace.lines()[1].x, 300) << "left aligned again";
    EXPECT_EQ(trace.lines()[1].y, 10);
    EXPECT_GT(s.count(centred.x, centred.y, centred.x + w - 1, centred.y + 15, WHITE), 10);
    EXPECT_EQ(s.count(0, 0, 479, 99, RED), 0) << "no background under the glyphs";
    EXPECT_TRUE(s.same(centred.x, centred.y, w, 16, 400, 60)) << ui_test::keep_png();
}

// Initialisers registered out of order run once each, ascending, each with
// its own id; a second registration of an id replaces the first.
TEST(UiIfWidgetInits, RunOnceEachInAscendingIdOrder)
{
    static std::vector<std::pair<std::string, int>> calls;
    ui_if_register_widget_init(5, [](int id) { calls.push_back({"first five", id}); return 0; });
    ui_if_register_widget_init(1, [](int id) { calls.push_back({"one", id}); return 0; });
    ui_if_register_widget_init(43, [](int id) { calls.push_back({"hook", id}); return 1; });
    ui_if_register_widget_init(5, [](int id) { calls.push_back({"second five", id}); return 0; });
    ui_if_run_widget_inits();
    EXPECT_EQ(calls, (std::vector<std::pair<std::string, int>>{{"one", 1}, {"second five", 5}, {"hook", 43}}));
}

}  // namespace
