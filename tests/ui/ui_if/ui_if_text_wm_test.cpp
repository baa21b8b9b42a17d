// Text windows as the screen shows them: the slots of a text holder with
// their refusals, translated texts across language switches, the stored
// strings, the bounded copy of a string into a caller's buffer, and the
// end of a translated text. The device task keeps the chosen language.
#include "ui/ui_if/ui_if_text_wm.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/task_env.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_layout.h"
#include "ui/pui_if/pui_if_text.h"
#include "ui/ui_if/ui_if_info.h"

namespace {

constexpr GUI_COLOR RED = 0x0000FF, BLUE = 0xFF0000, GREY = 0x404040, WHITE = 0xFFFFFF;
const GUI_FONT* const kFont = &pui_layout_font[6];  // gb18_hz

void grey_cb(WM_MESSAGE* m)
{
    if (m->MsgId == WM_PAINT) {
        ui_if_gui_fill_rect(0, 0, ui_if_get_wm_width(m->hWin) - 1, ui_if_get_wm_high(m->hWin) - 1, GREY);
    }
}

class UiIfText : public ::testing::Test {
protected:
    UiIfText() : app_(vek_test::start_device_task()) {}
    void SetUp() override
    {
        ui_if_register_language(0, "english");
        ui_if_register_language(1, "simp");
        ui_if_set_curr_language(0);
        while (!ui_if_get_lang_wm_list().empty()) {
            ui_if_remove_lang_wm(ui_if_get_lang_wm_list().front());
        }
        panel_ = ui_if_creat_wm(0, 24, 480, 208, WM_CF_SHOW, grey_cb, 0);
    }
    // A translated-text holder with its widget filling it.
    ui_hwnd_t tr_text(int y, const char* text, uint32_t infos, uint32_t curr, const char* key_word)
    {
        const ui_hwnd_t holder = ui_if_creat_child_wm(10, y, 300, 20, panel_, WM_CF_SHOW | WM_CF_HASTRANS, nullptr,
                                                      sizeof(ui_if_text_tr_data_t));
        EXPECT_NE(ui_if_creat_text_tr(0, 0, 0, 0, WM_CF_SHOW, holder, text, kFont, WHITE, 0, infos, curr, key_word),
                  0);
        return holder;
    }
    // What the holder's widget shows after the next step.
    std::string shown(ui_hwnd_t holder)
    {
        trace_.clear();
        ui_if_display_wm(holder);
        screen_.show();
        const std::vector<std::string> t = trace_.texts(ui_if_text_get_text_hwnd(holder, 0));
        return t.empty() ? "<nothing>" : t.back();
    }
    std::string app_;
    ui_test::screen_t screen_;
    ui_test::text_trace_t trace_;
    ui_hwnd_t panel_ = 0;
};

// A holder's slot operations reach the widget in that slot; a slot above
// 19, an empty slot and holder 0 are refused with their lines.
TEST_F(UiIfText, SlotOperationsReachTheirWidgetOrAreRefused)
{
    const ui_hwnd_t holder = ui_if_creat_child_wm(20, 20, 200, 40, panel_, WM_CF_SHOW | WM_CF_HASTRANS, nullptr,
                                                  sizeof(ui_if_text_data_t));
    const ui_hwnd_t text = ui_if_creat_text(0, 0, 0, 0, WM_CF_SHOW, holder, "Freq", kFont, WHITE, 0, 3);
    ASSERT_NE(text, 0);
    EXPECT_EQ(ui_if_text_get_text_hwnd(holder, 3), text);

    struct refusal_t {
        int slot;
        ui_hwnd_t parent;
        std::string detail;
    };
    const refusal_t refusals[] = {{20, holder, "num = 20 is bigger than MAX_WM_TEXT_NUM"},
                                  {4, holder, "not find the text hwnd, the hwnd is 0"},
                                  {3, 0, "parent_hwnd is 0"}};
    GUI_RECT rect{};
    const std::vector<std::pair<const char*, std::function<void(ui_hwnd_t, int)>>> ops = {
        {"ui_if_text_set_info", [](ui_hwnd_t p, int s) { ui_if_text_set_info(p, s, "Ampl"); }},
        {"ui_if_text_set_color", [](ui_hwnd_t p, int s) { ui_if_text_set_color(p, s, RED); }},
        {"ui_if_text_set_bkcolor", [](ui_hwnd_t p, int s) { ui_if_text_set_bkcolor(p, s, BLUE); }},
        {"ui_if_text_set_font", [](ui_hwnd_t p, int s) { ui_if_text_set_font(p, s, &pui_layout_font[0]); }},
        {"ui_if_text_set_align", [](ui_hwnd_t p, int s) { ui_if_text_set_align(p, s, GUI_TA_RIGHT); }},
        {"ui_if_text_get_wm_rect", [&](ui_hwnd_t p, int s) { ui_if_text_get_wm_rect(&rect, p, s); }},
        {"ui_if_text_move_wm", [](ui_hwnd_t p, int s) { ui_if_text_move_wm(p, s, 5, 0); }},
        {"ui_if_text_get_text_hwnd", [](ui_hwnd_t p, int s) { EXPECT_EQ(ui_if_text_get_text_hwnd(p, s), 0); }},
    };
    screen_.show();
    for (const auto& op : ops) {
        for (const refusal_t& r : refusals) {
            ::testing::internal::CaptureStdout();
            op.second(r.parent, r.slot);
            const std::string out = ::testing::internal::GetCapturedStdout();
            EXPECT_TRUE(ui_test::has_error_line(out, op.first, r.detail)) << op.first << " " << r.detail << ": " << out;
        }
    }
    EXPECT_EQ(ui_if_wm_exec(), 0) << "no refused call changed the widget";

    // The same operations on slot 3.
    ui_if_text_set_info(holder, 3, "Ampl");
    ui_if_text_set_color(holder, 3, RED);
    ui_if_text_set_bkcolor(holder, 3, BLUE);
    ui_if_text_set_align(holder, 3, GUI_TA_RIGHT);
    ui_if_text_move_wm(holder, 3, 5, 2);
    ui_if_text_get_wm_rect(&rect, holder, 3);
    EXPECT_TRUE(rect.x0 == 25 && rect.y0 == 24 + 22 && rect.x1 == 224 && rect.y1 == 24 + 61);
    trace_.clear();
    const ui_test::shot_t s = screen_.show();
    ASSERT_EQ(trace_.texts(text), (std::vector<std::string>{"Ampl"}));
    GUI_SetFont(kFont);
    const int w = GUI_GetCharDistX('A') + GUI_GetCharDistX('m') + GUI_GetCharDistX('p') + GUI_GetCharDistX('l');
    EXPECT_EQ(trace_.lines().back().x, 200 - w) << "right aligned";
    EXPECT_EQ(s.at(rect.x0, rect.y0), BLUE) << ui_test::keep_png();
    EXPECT_GT(s.count(rect.x0, rect.y0, rect.x1, rect.y1, RED), 20);

    // A slot above 19 leaves the widget there but out of reach.
    ::testing::internal::CaptureStdout();
    EXPECT_NE(ui_if_creat_text(0, 0, 10, 10, WM_CF_SHOW, holder, "x", kFont, WHITE, 0, 25), 0);
    EXPECT_TRUE(ui_test::has_error_line(::testing::internal::GetCapturedStdout(), "ui_if_creat_text",
                                        "num = 25 is bigger than MAX_WM_TEXT_NUM"));
}

// After a language switch a translated text with a key word shows its
// current info in the new language; one whose current info is past its
// count reports it and keeps its text, and one without a key word keeps
// its text.
TEST_F(UiIfText, TranslatedTextsFollowALanguageSwitch)
{
    const ui_hwnd_t keyed = tr_text(10, "start", 2, 1, "message_dialog_other");
    const ui_hwnd_t empty = tr_text(40, "no infos", 0, 0, "progress_bar_info");
    const ui_hwnd_t plain = tr_text(70, "plain", 2, 1, nullptr);
    for (ui_hwnd_t h : {keyed, empty, plain}) {
        ui_if_save_text_tr_str(h, 0, 0, "zero");
        ui_if_save_text_tr_str(h, 1, 0, "one");
        ui_if_save_text_tr_str(h, 1, 1, "\xD2\xBB");  // the Chinese "one"
    }
    EXPECT_EQ(shown(keyed), "start") << "nothing shown before a switch";

    ::testing::internal::CaptureStdout();
    ui_if_set_curr_language(1);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(ui_if_get_curr_language(), 1);
    EXPECT_EQ(shown(keyed), "\xD2\xBB");
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_text_tr_set_lang_info", "curr_info >= info_sum")) << out;
    EXPECT_EQ(shown(empty), "no infos");
    EXPECT_EQ(shown(plain), "plain");
    ui_if_set_curr_language(0);
    EXPECT_EQ(shown(keyed), "one");
    EXPECT_EQ(shown(plain), "plain");

    // An id never registered changes nothing.
    ::testing::internal::CaptureStdout();
    ui_if_set_curr_language(2);
    EXPECT_TRUE(ui_test::has_error_line(::testing::internal::GetCapturedStdout(), "ui_if_set_curr_language",
                                        "not found the lang_id = 2, maybe not register the id"));
    EXPECT_EQ(ui_if_get_curr_language(), 0);
    EXPECT_EQ(shown(keyed), "one");
}

// Showing an info that was never stored keeps the text but makes it the
// current info, which the next switch shows once it exists; a stored string
// replaced is shown only at the next showing.
TEST_F(UiIfText, InfosAreShownOnlyWhenAsked)
{
    const ui_hwnd_t h = tr_text(10, "start", 6, 0, "message_dialog_burst");
    ui_if_save_text_tr_str(h, 0, 0, "first");
    ui_if_text_tr_set_type_info(h, 0);
    EXPECT_EQ(shown(h), "first");

    ::testing::internal::CaptureStdout();
    ui_if_text_tr_set_type_info(h, 5);
    EXPECT_TRUE(ui_test::has_error_line(::testing::internal::GetCapturedStdout(), "ui_text_tr_set_info",
                                        "num = 5 not found, parent_hwnd == " + std::to_string(h)));
    EXPECT_EQ(shown(h), "first");
    ui_if_save_text_tr_str(h, 5, 1, "five");
    ui_if_set_curr_language(1);
    EXPECT_EQ(shown(h), "five") << "5 became the current info";
    ui_if_set_curr_language(0);

    ui_if_text_tr_set_type_info(h, 0);
    ui_if_save_text_tr_str(h, 0, 0, "again");
    EXPECT_EQ(shown(h), "first") << "not shown until asked";
    ui_if_text_tr_set_type_info(h, 0);
    EXPECT_EQ(shown(h), "again");

    ::testing::internal::CaptureStdout();
    ui_if_save_text_tr_str(h, 0, 0, nullptr);
    ui_if_save_text_tr_str(0, 0, 0, "x");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_save_text_tr_str", "s == NULL"));
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_save_text_tr_str", "hwnd == 0"));
    ui_if_text_tr_set_type_info(h, 0);
    EXPECT_EQ(shown(h), "again");
}

// A stored string copied into a buffer comes back whole when it fits and
// otherwise cut before the buffer's end at a character's boundary, always
// terminated; a refusal leaves the buffer alone.
TEST_F(UiIfText, StringsCopiedOutStayInsideTheBufferAndWholeInTheirCharacters)
{
    const ui_hwnd_t h = tr_text(10, "", 3, 0, "message_dialog_mod");
    const std::string mixed = "ab\xB0\xA1\xB0\xA2" "c";  // a, b, two Chinese characters, c
    ui_if_save_text_tr_str(h, 0, 0, mixed.c_str());
    std::string long_text;
    for (int i = 0; i < 30; ++i) {
        long_text += "\xB0\xA1";
    }
    ui_if_save_text_tr_str(h, 1, 0, long_text.c_str());
    struct case_t {
        uint32_t num;
        size_t size;
        std::string expected;
    };
    const case_t cases[] = {
        {0, 64, mixed},
        {0, mixed.size() + 1, mixed},
        {0, mixed.size(), "ab\xB0\xA1\xB0\xA2"},
        {0, 6, "ab\xB0\xA1"},  // the second character would be cut
        {0, 5, "ab\xB0\xA1"},
        {0, 4, "ab"},
        {0, 1, ""},
        {1, 42, long_text.substr(0, 40)},  // a message box's buffer
    };
    for (const case_t& c : cases) {
        std::vector<char> out(c.size + 8, 'X');
        EXPECT_EQ(ui_if_get_text_tr_info(h, c.num, 0, out.data(), c.size), 1);
        EXPECT_EQ(std::string(out.data()), c.expected) << "size " << c.size;
        EXPECT_EQ(out[c.size], 'X') << "nothing written past the buffer, size " << c.size;
    }

    struct refusal_t {
        ui_hwnd_t holder;
        uint32_t num;
        int lang;
        size_t size;
        std::string detail;
    };
    const refusal_t refusals[] = {
        {0, 0, 0, 10, "parent_hwnd is 0"},
        {h, 2, 0, 10, "not found num = 2, parent_hwnd = " + std::to_string(h)},
        {h, 0, 1, 10, "not found lang_id = 1, parent_hwnd = " + std::to_string(h) + ", num = 0"},
        {h, 0, 0, 0, "the str is NULL"},
    };
    for (const refusal_t& r : refusals) {
        char out[16] = "untouched";
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(ui_if_get_text_tr_info(r.holder, r.num, r.lang, out, r.size), 0);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(ui_test::has_error_line(printed, "ui_if_get_text_tr_info", r.detail)) << r.detail << ": " << printed;
        EXPECT_STREQ(out, "untouched");
    }
}

// Clearing ends a translated text without a key word (widget, window and
// its place on the language list) and leaves one with a key word; the
// list keeps the others' order and a switch reaches them.
TEST_F(UiIfText, ClearingEndsOnlyTextsWithoutAKeyWord)
{
    const ui_hwnd_t a = tr_text(10, "a", 1, 0, "help_top_text_list");
    const ui_hwnd_t b = tr_text(40, "b", 1, 0, nullptr);
    const ui_hwnd_t c = tr_text(70, "c", 1, 0, "touch_adjust_text");
    for (ui_hwnd_t h : {a, c}) {
        ui_if_save_text_tr_str(h, 0, 1, "\xD2\xBB");
    }
    ASSERT_EQ(ui_if_get_lang_wm_list(), (std::vector<ui_hwnd_t>{a, b, c}));
    const ui_hwnd_t b_text = ui_if_text_get_text_hwnd(b, 0);
    screen_.show();
    ASSERT_GT(ui_test::shot_t().count(10, 24 + 40, 309, 24 + 59, WHITE), 0);

    ui_if_text_tr_clear(a);
    ui_if_text_tr_clear(b);
    EXPECT_EQ(ui_if_get_lang_wm_list(), (std::vector<ui_hwnd_t>{a, c}));
    EXPECT_EQ(GUI_ALLOC_h2p(b), nullptr);
    EXPECT_EQ(GUI_ALLOC_h2p(b_text), nullptr);
    EXPECT_NE(GUI_ALLOC_h2p(a), nullptr);
    EXPECT_EQ(ui_if_get_text_check_key_word(a), std::string("help_top_text_list"));
    const ui_test::shot_t s = screen_.show();
    EXPECT_TRUE(s.all(10, 24 + 40, 309, 24 + 59, GREY)) << "b's text is gone " << ui_test::keep_png();
    EXPECT_GT(s.count(10, 24 + 10, 309, 24 + 29, WHITE), 0) << "a's text stays";

    ui_if_set_curr_language(1);
    EXPECT_EQ(shown(a), "\xD2\xBB");
    EXPECT_EQ(shown(c), "\xD2\xBB");
    ui_if_set_curr_language(0);
}

// The registered forms: a translated text made under a child id is found
// there and is on the language list; without a font the holder is made but
// no text, with both failure lines.
TEST_F(UiIfText, RegisteredTextsAreMadeUnderTheirChildIds)
{
    const pui_rect_t place{0, 100, 400, 60};
    ASSERT_EQ(pui_if_creat_text_tr(panel_, 128, nullptr, &place, kFont, WHITE, 0, "", 6, 5, "progress_bar_info"), 1);
    const ui_hwnd_t title = pui_get_child_wm_hwnd(128);
    ASSERT_NE(title, 0);
    EXPECT_EQ(ui_if_get_lang_wm_list().back(), title);
    EXPECT_EQ(ui_if_get_text_tr_info_sum(title), 6u);
    EXPECT_EQ(ui_if_get_text_check_key_word(title), std::string("progress_bar_info"));
    GUI_RECT r{};
    ui_if_text_get_wm_rect(&r, title, 0);
    EXPECT_TRUE(r.x0 == 0 && r.y0 == 124 && r.x1 == 399 && r.y1 == 183) << "the text fills its holder";

    ::testing::internal::CaptureStdout();
    EXPECT_EQ(pui_if_creat_text(panel_, 199, nullptr, &place, nullptr, WHITE, 0, " Screen Test:"), 0);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const ui_hwnd_t holder = pui_get_child_wm_hwnd(199);
    EXPECT_NE(holder, 0);
    EXPECT_NE(out.find("[PUI]create text fail !"), std::string::npos) << out;
    EXPECT_NE(out.find("window_id = 199; parent_hwnd = " + std::to_string(panel_) + "; hwnd = " +
                       std::to_string(holder) + "; p_font = "),
              std::string::npos)
        << out;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(ui_if_text_get_text_hwnd(holder, 0), 0);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(pui_if_creat_text(0, 198, nullptr, &place, kFont, WHITE, 0, "x"), 0) << "parent 0";
    EXPECT_EQ(pui_get_child_wm_hwnd(198), 0);
}

}  // namespace
