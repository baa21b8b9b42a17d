// The window registry of the screens on the simulated frame buffer: its
// id bounds, lookups, the handle operations, the texts of child windows,
// the standard paints, the routing of a UI key between the focused window
// and the current menu, the post-initialisation hook and the layout fonts.
#include "ui/pui_if/pui_if_wm.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/err_lib_error.h"
#include "core/message.h"
#include "platform/gui/GUI_Fonts.h"
#include "ui/pui_if/pui_if_layout.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_text.h"
#include "ui/ui_if/ui_if_menu_wm.h"
#include "ui/ui_if/ui_if_text_wm.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_screen.h"

namespace {

constexpr GUI_COLOR RED = 0x0000FF, BLUE = 0xFF0000, GREY = 0x404040, WHITE = 0xFFFFFF;
const pui_rect_t kRect{20, 30, 100, 50};

// A window that paints grey and notes the keys it gets, with the number of
// keys the menus had been given by then.
struct key_seen_t {
    WM_HWIN win;
    int key;
    size_t menu_keys_before;
};
std::vector<key_seen_t> keys;

void grey_cb(WM_MESSAGE* m)
{
    if (m->MsgId == WM_KEY) {
        keys.push_back({m->hWin, static_cast<const WM_KEY_INFO*>(m->Data.p)->Key, ui_lib_parse_seen().size()});
    }
    pui_default_paint_cb(m, GREY);
}

void blue_cb(WM_MESSAGE* m) { pui_default_paint_cb(m, BLUE); }

bool visible(WM_HWIN h)
{
    for (const WM_DUMP_ITEM& d : WM_DumpTree()) {
        if (d.hWin == h) {
            return d.visible;
        }
    }
    return false;
}

class PuiIfWm : public ::testing::Test {
protected:
    void SetUp() override { keys.clear(); }
    ui_test::app_dir_t dir_;
    ui_test::screen_t screen_;
};

// Function windows take ids 0 to 42, child windows 0 to 333; beyond, the
// function window's creation is refused with its line and the others give
// 0 silently; nothing is made. Made windows are entered and drawn through
// a memory device.
TEST_F(PuiIfWm, IdsBeyondTheirRangeMakeNothing)
{
    struct case_t {
        const char* what;
        std::function<ui_hwnd_t()> creat;
        std::function<ui_hwnd_t()> lookup;
        bool made;
        std::string line;  // the UI error line's detail, "" for none
    };
    const case_t cases[] = {
        {"function 43", [] { return pui_if_creat_func_wm(43, kRect, WM_CF_SHOW, grey_cb); },
         [] { return pui_get_func_wm_hwnd(43); }, false, "[ERROR][PUI]wn_id = 43; max_id = 43;\n\n"},
        {"function 42", [] { return pui_if_creat_func_wm(42, kRect, WM_CF_SHOW, grey_cb); },
         [] { return pui_get_func_wm_hwnd(42); }, true, ""},
        {"function child 43",
         [] { return pui_if_creat_func_window_child_wm(43, kRect, pui_get_func_wm_hwnd(42), WM_CF_SHOW, grey_cb, 0); },
         [] { return pui_get_func_wm_hwnd(43); }, false, ""},
        {"function child 41",
         [] { return pui_if_creat_func_window_child_wm(41, kRect, pui_get_func_wm_hwnd(42), WM_CF_SHOW, grey_cb, 0); },
         [] { return pui_get_func_wm_hwnd(41); }, true, ""},
        {"child 334", [] { return pui_if_creat_child_wm(334, kRect, 0, WM_CF_SHOW, grey_cb, 0); },
         [] { return pui_get_child_wm_hwnd(334); }, false, ""},
        {"child 333", [] { return pui_if_creat_child_wm(333, kRect, 0, WM_CF_SHOW, grey_cb, 0); },
         [] { return pui_get_child_wm_hwnd(333); }, true, ""},
    };
    for (const case_t& c : cases) {
        const size_t windows = WM_DumpTree().size();
        ::testing::internal::CaptureStdout();
        const ui_hwnd_t h = c.creat();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(h != 0, c.made) << c.what;
        EXPECT_EQ(WM_DumpTree().size(), windows + (c.made ? 1 : 0)) << c.what;
        EXPECT_EQ(c.lookup(), h) << c.what;
        if (c.line.empty()) {
            EXPECT_EQ(out, "") << c.what;
        } else {
            EXPECT_TRUE(ui_test::has_error_line(out, "pui_if_creat_func_wm", c.line)) << c.what << ": " << out;
        }
        if (h != 0) {
            EXPECT_TRUE(GUI_ALLOC_h2p(h)->Status & WM_CF_MEMDEV) << c.what;
        }
    }
    // Slot 43 only through its setter, which wants a window.
    const ui_hwnd_t any = pui_get_func_wm_hwnd(42);
    EXPECT_EQ(pui_set_func_wm_hwnd(43, any), 1);
    EXPECT_EQ(pui_set_func_wm_hwnd(44, any), 0);
    EXPECT_EQ(pui_set_func_wm_hwnd(7, 0), 0);
    EXPECT_EQ(pui_get_func_wm_hwnd(43), 0);
}

// A handle entered under two child ids is found under the lower; handle 0
// is never found, though free slots hold 0.
TEST_F(PuiIfWm, ChildLookupGivesTheLowestIdAndNeverMatchesZero)
{
    const ui_hwnd_t first = pui_if_creat_child_wm(210, kRect, 0, WM_CF_SHOW, grey_cb, 0);
    ui_if_gui_init();  // the kit hands out its handles again from the start
    const ui_hwnd_t again = pui_if_creat_child_wm(110, kRect, 0, WM_CF_SHOW, grey_cb, 0);
    ASSERT_EQ(again, first);
    unsigned id = 999;
    EXPECT_EQ(pui_get_child_wm_id(again, &id), 1);
    EXPECT_EQ(id, 110u);
    WM_MESSAGE msg{};
    msg.hWin = again;
    id = 999;
    EXPECT_EQ(pui_get_child_wm_id_from_msg(&msg, &id), 1);
    EXPECT_EQ(id, 110u);

    id = 999;
    EXPECT_EQ(pui_get_child_wm_id(0, &id), 0);
    EXPECT_EQ(pui_get_child_wm_id(again, nullptr), 0);
    const ui_hwnd_t unregistered = ui_if_creat_wm(0, 0, 10, 10, WM_CF_SHOW, grey_cb, 0);
    EXPECT_EQ(pui_get_child_wm_id(unregistered, &id), 0);
    EXPECT_EQ(pui_get_child_wm_id_from_msg(nullptr, &id), 0);
    EXPECT_EQ(id, 999u);
}

// The handle operations act on a window and give 1; for handle 0 they give
// 0 and print nothing.
TEST_F(PuiIfWm, HandleOperationsActOrQuietlyRefuseZero)
{
    const ui_hwnd_t h = pui_if_creat_func_wm(10, pui_rect_t{100, 50, 60, 40}, 0, grey_cb);
    const ui_hwnd_t over = pui_if_creat_func_wm(11, pui_rect_t{130, 60, 60, 40}, WM_CF_SHOW, blue_cb);
    ASSERT_NE(h, 0);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(pui_show_wm(0), 0);
    EXPECT_EQ(pui_hide_wm(0), 0);
    EXPECT_EQ(pui_display_wm(0), 0);
    EXPECT_EQ(pui_bring_wm_to_top(0), 0);
    EXPECT_EQ(pui_move_wm_to_x(0, 5), 0);
    pui_set_focus_wm(0);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    EXPECT_FALSE(visible(h)) << "created hidden";
    EXPECT_EQ(pui_show_wm(h), 1);
    EXPECT_TRUE(visible(h));
    ui_test::shot_t s = screen_.show();
    EXPECT_EQ(s.at(140, 70), BLUE) << "under the later window";
    EXPECT_EQ(pui_bring_wm_to_top(h), 1);
    s = screen_.show();
    EXPECT_EQ(s.at(140, 70), GREY) << ui_test::keep_png();
    EXPECT_EQ(pui_move_wm_to_x(h, 300), 1);
    GUI_RECT r{};
    ui_if_get_wm_rect(&r, h);
    EXPECT_EQ(r.x0, 300);
    EXPECT_EQ(r.y0, 50);
    s = screen_.show();
    EXPECT_TRUE(s.all(300, 50, 359, 89, GREY));
    EXPECT_EQ(s.at(100, 50), 0);
    EXPECT_EQ(pui_display_wm(h), 1);
    EXPECT_EQ(pui_wm_exec(), 1) << "repainted";
    EXPECT_EQ(pui_wm_exec(), 0);
    pui_set_focus_wm(h);
    EXPECT_EQ(pui_get_focus_wm(), h);
    EXPECT_EQ(pui_hide_wm(h), 1);
    EXPECT_FALSE(visible(h));
    EXPECT_TRUE(visible(over));
}

// A child window's text is set through its id: slot 0 by the string form,
// which refuses a null text and leaves the text; an id without a window
// does nothing, one beyond 333 prints what was asked.
TEST_F(PuiIfWm, ChildTextsAreSetThroughTheirIds)
{
    const ui_hwnd_t panel = pui_if_creat_func_wm(1, pui_rect_t{0, 24, 480, 208}, WM_CF_SHOW, blue_cb);
    const pui_rect_t place{10, 10, 200, 20};
    ASSERT_EQ(pui_if_creat_text(panel, 5, nullptr, &place, &pui_layout_font[3], WHITE, 0, "Freq"), 1);
    ui_test::text_trace_t trace;
    const ui_hwnd_t holder = pui_get_child_wm_hwnd(5);
    const ui_hwnd_t text = ui_if_text_get_text_hwnd(holder, 0);
    screen_.show();
    EXPECT_EQ(trace.texts(text), (std::vector<std::string>{"Freq"}));

    EXPECT_EQ(pui_set_child_wm_str(5, "Ampl"), 1);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(pui_set_child_wm_str(5, nullptr), 0);
    const std::string null_out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(null_out.find("pstr == NULL"), std::string::npos) << null_out;
    ::testing::internal::CaptureStdout();
    pui_set_child_wm_text(6, 0, "nobody");  // no window under 6
    pui_set_child_wm_text(334, 2, "far");
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "pui_set_child_wm_text(wn_id=334, u32 num=2, char* s=far)\n");
    EXPECT_EQ(pui_set_child_wm_text_color(6, RED), 0);
    EXPECT_EQ(pui_set_child_wm_text_color(5, RED), 1);
    trace.clear();
    const ui_test::shot_t s = screen_.show();
    ASSERT_EQ(trace.texts(text), (std::vector<std::string>{"Ampl"}));
    const GUI_TEXT_SEEN& line = trace.lines().back();
    GUI_RECT r{};
    ui_if_get_wm_rect(&r, text);
    EXPECT_GT(s.count(r.x0 + line.x, r.y0 + line.y, r.x1, r.y1, RED), 20) << ui_test::keep_png();
    EXPECT_EQ(s.count(r.x0, r.y0, r.x1, r.y1, WHITE), 0);
}

// The standard paint fills the whole window in its colour and passes every
// other message on; the clearing paint is black.
TEST_F(PuiIfWm, DefaultPaintFillsTheWindowAndPassesOtherMessages)
{
    static int results[2] = {-1, -1};
    const ui_hwnd_t red = ui_if_creat_wm(40, 40, 100, 60, WM_CF_SHOW, [](WM_MESSAGE* m) {
        const int r = pui_default_paint_cb(m, RED);
        results[m->MsgId == WM_PAINT ? 0 : 1] = r;
    }, 0);
    ui_if_creat_wm(200, 40, 50, 50, WM_CF_SHOW, [](WM_MESSAGE* m) {
        if (m->MsgId != WM_PAINT) {
            return;
        }
        ui_if_gui_fill_rect(0, 0, 49, 49, WHITE);
        pui_clear_wm_bk(m->hWin);
    }, 0);
    const ui_test::shot_t s = screen_.show();
    EXPECT_TRUE(s.all(40, 40, 139, 99, RED));
    EXPECT_EQ(s.count(0, 0, 479, 271, RED), 100 * 60);
    EXPECT_TRUE(s.all(200, 40, 249, 89, 0)) << ui_test::keep_png();
    EXPECT_EQ(results[0], 1);
    WM_MESSAGE user{};
    user.MsgId = WM_USER;
    ui_if_send_message_to_wm(red, &user);
    EXPECT_EQ(results[1], 0);
}

// A key goes once to the current menu's window when that has the focus;
// otherwise first to the focused window and then to the menu's window,
// which takes the focus; a missing one is reported, and with neither no
// window gets the key.
TEST_F(PuiIfWm, KeysReachTheFocusedWindowThenTheCurrentMenu)
{
    // No Config task runs here: the keys' configuration requests fail at
    // once instead of waiting for ids through a start-up.
    message_set_startup_done(true);
    uint16_t current = 999;
    ASSERT_EQ(ui_lib_if_get_curr_menu_id(&current), 1);
    ASSERT_EQ(pui_get_menu_hwnd_by_id(current), 0) << "no menu made yet in this program";
    const ui_if_key_info_t key{0x02000003, 0};

    // Neither a focused window nor a menu.
    ASSERT_EQ(pui_get_focus_wm(), 0);
    ::testing::internal::CaptureStdout();
    pui_if_send_key_msg_to_wm(key);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ui_test::has_error_line(out, "pui_if_send_key_msg_to_wm", "the focus_wm is 0;\n\n")) << out;
    EXPECT_TRUE(ui_test::has_error_line(out, "pui_if_send_key_msg_to_wm", "the menu_hwnd is 0;\n\n")) << out;
    EXPECT_TRUE(keys.empty());
    EXPECT_TRUE(ui_lib_parse_seen().empty());

    // A focused window, no menu.
    const ui_hwnd_t keyboard = ui_if_creat_wm(0, 0, 480, 230, WM_CF_SHOW, grey_cb, 0);
    pui_set_focus_wm(keyboard);
    ::testing::internal::CaptureStdout();
    pui_if_send_key_msg_to_wm(key);
    out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, key.key);
    EXPECT_FALSE(ui_test::has_error_line(out, "pui_if_send_key_msg_to_wm", "the focus_wm is 0;")) << out;
    EXPECT_TRUE(ui_test::has_error_line(out, "pui_if_send_key_msg_to_wm", "the menu_hwnd is 0;")) << out;

    // The focused window first, then the menu, which keeps the focus.
    pui_init_menu_layout();
    pui_if_creat_menu(current, 6, nullptr, "routing_menu");
    const ui_hwnd_t menu = pui_get_menu_hwnd_by_id(current);
    ASSERT_NE(menu, 0);
    ASSERT_EQ(pui_get_focus_wm(), keyboard) << "only menu 0 takes the focus when made";
    keys.clear();
    ::testing::internal::CaptureStdout();
    pui_if_send_key_msg_to_wm(key);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].menu_keys_before, 0u) << "the focused window first";
    ASSERT_EQ(ui_lib_parse_seen().size(), 1u);
    EXPECT_STREQ(ui_lib_parse_seen()[0].handler, "child") << "routed as a soft key";
    EXPECT_EQ(ui_lib_parse_seen()[0].menu, menu);
    EXPECT_EQ(ui_lib_parse_seen()[0].key, key.key);
    EXPECT_EQ(pui_get_focus_wm(), menu);

    // Now the menu holds the focus: once, to the menu alone.
    keys.clear();
    pui_if_send_key_msg_to_wm({0x05000013, 0});
    EXPECT_TRUE(keys.empty());
    ASSERT_EQ(ui_lib_parse_seen().size(), 2u);
    EXPECT_STREQ(ui_lib_parse_seen()[1].handler, "knob");
    EXPECT_EQ(ui_lib_parse_seen()[1].key, 0x05000013);
    EXPECT_EQ(ui_lib_parse_seen()[1].pressed_cnt, 0);
}

// The hook synchronises the UI once, at its first call with its own id,
// and runs the board-test check at every call; in the registry it runs
// after the screens' initialisers. The synchronisation reads the running
// configuration.
TEST_F(PuiIfWm, PostInitHookSynchronisesOnceAndChecksTheBoardTestEveryTime)
{
    vek_test::start_config_task(vek_test::cfg_env_options{});
    static std::vector<std::string> order;
    ui_if_register_widget_init(3, [](int) { order.push_back("screen 3"); return 0; });
    ui_if_register_widget_init(43, [](int id) {
        order.push_back("hook");
        return pui_post_init_hook(id);
    });
    const int syncs = ui_lib_sync_ui_from_cfg_runs(), placings = ui_lib_update_input_windows_runs();
    ::testing::internal::CaptureStdout();
    pui_post_init_hook(5);  // not its id: no synchronisation
    ui_if_run_widget_inits();
    pui_post_init_hook(43);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(order, (std::vector<std::string>{"screen 3", "hook"}));
    EXPECT_EQ(ui_lib_sync_ui_from_cfg_runs(), syncs + 1);
    EXPECT_EQ(ui_lib_update_input_windows_runs(), placings + 2) << "by the menu's opening, then the hook";
    EXPECT_EQ(ui_test::occurrences(out, "board_test map size is zero!!!"), 3) << out;
    EXPECT_TRUE(ui_test::has_error_line(out, "board_test_ui_init_check", "board_test map size is zero!!!")) << out;
}

TEST_F(PuiIfWm, InfoLineNamesTheTask)
{
    ::testing::internal::CaptureStdout();
    pui_print_info("screens ready");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              std::string(err_lib_current_module_name()) + " module [INFO]screens ready\n");
}

// The screen fonts have the faces' line heights, widths and coverage, and
// each one reads two-byte GB2312 characters.
TEST_F(PuiIfWm, LayoutFontsHaveTheirFacesAndTheGb2312Encoding)
{
    struct face_t {
        int line, a_width, hz_width;  // hz_width: of 0xB0A1, 0 when the face lacks it
    };
    const face_t ascii{16, 9, 0}, wide{16, 11, 0}, hz18{18, 11, 17}, hz16{16, 9, 16}, light{18, 11, 16},
        small{16, 8, 12}, big{24, 0, 0};
    const face_t expected[PUI_LAYOUT_FONT_COUNT] = {wide, wide, ascii, wide, wide, hz18, hz18, hz16,
                                                    wide, wide, wide,  wide, light, small, big};
    for (int i = 0; i < PUI_LAYOUT_FONT_COUNT; ++i) {
        GUI_SetFont(&pui_layout_font[i]);
        EXPECT_EQ(GUI_GetFontDistY(), expected[i].line) << "font " << i;
        if (expected[i].a_width) {
            EXPECT_EQ(GUI_GetCharDistX('A'), expected[i].a_width) << "font " << i;
        } else {
            EXPECT_GT(GUI_GetCharDistX('A'), 11) << "font " << i;
        }
        ASSERT_NE(pui_layout_font[i].pEnc, nullptr) << "font " << i;
        EXPECT_EQ(pui_layout_font[i].pEnc->pfGetLineDistX("\xB0\xA1", 2), expected[i].hz_width) << "font " << i;
        EXPECT_EQ(pui_layout_font[i].pEnc->pfGetLineLen("\xB0\xA1" "A\nB", 5), 3) << "font " << i;
    }
    EXPECT_EQ(pui_rect_file_row_text.x, 2);
    EXPECT_EQ(pui_rect_file_row_text.xsize, 476);
    EXPECT_EQ(pui_rect_help_page.y, 24);
    EXPECT_EQ(pui_rect_help_page.ysize, 210);
}

// The bar's layout places six buttons 78 wide at a pitch of 80, the last
// one 80 wide so the row ends at the screen's right edge.
TEST_F(PuiIfWm, SoftKeyBarLayoutFillsTheScreenWidth)
{
    pui_init_menu_layout();
    pui_if_creat_menu(40, 6, nullptr, "layout_menu");
    const ui_hwnd_t menu = pui_get_menu_hwnd_by_id(40);
    ASSERT_NE(menu, 0);
    GUI_RECT r{};
    ui_if_get_wm_rect(&r, menu);
    EXPECT_TRUE(r.x0 == 0 && r.y0 == 232 && r.x1 == 479 && r.y1 == 271);
    for (int i = 0; i < 6; ++i) {
        ui_if_button_creat_t b;
        b.menu = menu;
        b.button_id = i;
        b.cb = grey_cb;
        ASSERT_NE(ui_if_create_button(b), 0) << i;
    }
    const ui_test::shot_t s = screen_.show();
    for (int i = 0; i < 6; ++i) {
        const int x0 = pui_get_menu_button_x0() + i * pui_get_menu_button_pitch();
        const int x1 = i == 5 ? 479 : x0 + pui_get_menu_button_width() - 1;
        EXPECT_TRUE(s.all(x0, 232, x1, 271, GREY)) << "button " << i << " " << ui_test::keep_png();
        if (i < 5) {
            EXPECT_TRUE(s.all(x1 + 1, 232, x1 + 2, 271, 0)) << "the gap after button " << i;
        }
    }
    EXPECT_EQ(pui_get_menu_button_height(), 40);
    EXPECT_EQ(pui_get_menu_button_y0(), 0);
}

}  // namespace
