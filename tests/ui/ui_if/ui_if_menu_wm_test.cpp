// The menu and button records of the soft-key bar on the simulated frame
// buffer, over the running device task: the selection and its clearing, the
// current option, the active and pressed states with their repaints, the
// refusals of handle 0, and the start-up's build of every registered menu
// with its texts, menu 0 last.
#include "ui/ui_if/ui_if_menu_wm.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/task_env.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/ui_if/ui_if_info.h"

namespace {

namespace fs = std::filesystem;

// The buttons of these tests count their paints.
std::map<WM_HWIN, int> paints;

void counting_cb(WM_MESSAGE* m)
{
    if (m->MsgId == WM_PAINT) {
        ++paints[m->hWin];
        ui_if_gui_fill_rect(0, 0, ui_if_get_wm_width(m->hWin) - 1, ui_if_get_wm_high(m->hWin) - 1, 0x404040);
        return;
    }
    WM_DefaultProc(m);
}

class UiIfMenuWm : public ::testing::Test {
protected:
    UiIfMenuWm() : app_(vek_test::start_device_task()) {}
    void SetUp() override { pui_init_menu_layout(); }
    // A menu with buttons 0 to n - 1, button i with i options.
    ui_hwnd_t menu(uint8_t selected, int n = 6)
    {
        const ui_hwnd_t m = ui_if_creat_menu(nullptr, counting_cb, "test_menu", selected, 0);
        EXPECT_NE(m, 0);
        for (int i = 0; i < n; ++i) {
            ui_if_button_creat_t b;
            b.menu = m;
            b.button_id = i;
            b.cb = counting_cb;
            b.title = "key";
            for (int k = 0; k < i; ++k) {
                b.options[k] = "option";
            }
            EXPECT_NE(ui_if_create_button(b), 0);
        }
        return m;
    }
    ui_hwnd_t button(ui_hwnd_t m, int id) { return ui_if_get_button_hwnd(m)[id]; }
    // Paints what is invalid; the windows painted, each once.
    std::map<WM_HWIN, int> repainted()
    {
        paints.clear();
        screen_.show();
        return paints;
    }
    std::string app_;
    ui_test::screen_t screen_;
};

std::string captured(const std::function<void()>& f)
{
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}

// A menu made with a selection that names no button shows none; selecting
// a button marks it and repaints it alone; clearing repaints the selected
// button and leaves the number of buttons (none), and a second clear does
// nothing.
TEST_F(UiIfMenuWm, SelectionIsSetRepaintedAndCleared)
{
    const ui_hwnd_t m = menu(6);
    repainted();
    EXPECT_EQ(ui_if_get_pitch_on_button_id(m), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ui_if_get_button_pitch_on_status(button(m, i)), 0) << i;
    }
    ui_if_set_pitch_on_button(button(m, 2));
    EXPECT_EQ(ui_if_get_pitch_on_button_id(m), 2);
    EXPECT_EQ(ui_if_get_button_pitch_on_status(button(m, 2)), 1);
    EXPECT_EQ(repainted(), (std::map<WM_HWIN, int>{{button(m, 2), 1}}));

    ui_if_set_pitch_on_button(button(m, 4));
    EXPECT_EQ(repainted(), (std::map<WM_HWIN, int>{{button(m, 4), 1}})) << "the earlier one is left as it is";
    EXPECT_EQ(ui_if_get_button_pitch_on_status(button(m, 2)), 0);

    ui_if_clear_pitch_on_button(m);
    EXPECT_EQ(ui_if_get_pitch_on_button_id(m), 6);
    EXPECT_EQ(repainted(), (std::map<WM_HWIN, int>{{button(m, 4), 1}}));
    ui_if_clear_pitch_on_button(m);
    EXPECT_TRUE(repainted().empty());
    EXPECT_EQ(ui_if_get_pitch_on_button_id(m), 6);

    // In a menu of three buttons "none" is 3.
    const ui_hwnd_t small = menu(1, 3);
    ui_if_clear_pitch_on_button(small);
    EXPECT_EQ(ui_if_get_pitch_on_button_id(small), 3);
}

// An option below the count becomes current; one at the count is reported
// and keeps the old one, and the button is repainted in both cases. A
// button without options has no current option; an option text beyond the
// count is refused and stored nowhere.
TEST_F(UiIfMenuWm, CurrentOptionStaysBelowTheCount)
{
    const ui_hwnd_t m = menu(6);
    const ui_hwnd_t two = button(m, 2);
    repainted();
    ui_if_set_button_curr_option(two, 1);
    EXPECT_EQ(ui_if_get_button_curr_option(two), 1);
    EXPECT_EQ(repainted(), (std::map<WM_HWIN, int>{{two, 1}}));
    std::string out = captured([&] { ui_if_set_button_curr_option(two, 2); });
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_set_button_curr_option", "num = 2 bigger than option_num = 2"))
        << out;
    EXPECT_EQ(ui_if_get_button_curr_option(two), 1);
    EXPECT_EQ(repainted(), (std::map<WM_HWIN, int>{{two, 1}}));

    out = captured([&] { EXPECT_EQ(ui_if_get_button_curr_option(button(m, 0)), 255); });
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_get_button_curr_option", "curr_option >= option_num")) << out;

    out = captured([&] { ui_if_save_button_options_str(m, 2, 0, 2, "third"); });
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_save_button_options_str", "option_id = 2")) << out;
    captured([&] { EXPECT_EQ(ui_if_get_button_option_str(two, 2, 0), nullptr); });
    ui_if_save_button_options_str(m, 2, 1, 1, "second");
    EXPECT_STREQ(ui_if_get_button_option_str(two, 1, 1), "second");
}

// The active state and the pressed mark are stored and repaint the button;
// the active getter gives the low byte.
TEST_F(UiIfMenuWm, ActiveAndPressedStatesRepaint)
{
    const ui_hwnd_t m = menu(0);
    const ui_hwnd_t b = button(m, 3);
    EXPECT_EQ(ui_if_get_button_active(b), 1) << "active when made";
    EXPECT_EQ(ui_if_get_button_paint_state(b), 0);
    EXPECT_EQ(ui_if_get_button_id_from_hwnd(b), 3);
    repainted();
    ui_if_set_button_active(b, 0x100);
    EXPECT_EQ(ui_if_get_button_active(b), 0);
    EXPECT_EQ(repainted(), (std::map<WM_HWIN, int>{{b, 1}}));
    ui_if_set_button_paint_state(b, 1);
    EXPECT_EQ(ui_if_get_button_paint_state(b), 1);
    EXPECT_EQ(repainted(), (std::map<WM_HWIN, int>{{b, 1}}));
}

// Of two menus at the same place the one made active is on top and holds
// the focus.
TEST_F(UiIfMenuWm, ActiveMenuIsOnTopWithTheFocus)
{
    const ui_hwnd_t first = menu(6, 1);
    const ui_hwnd_t second = menu(6, 1);
    auto top_menu = [&] {
        ui_hwnd_t top = 0;
        for (const WM_DUMP_ITEM& d : WM_DumpTree()) {
            if (d.hWin == first || d.hWin == second) {
                top = d.hWin;  // siblings come bottom to top
            }
        }
        return top;
    };
    EXPECT_EQ(top_menu(), second);
    ui_if_set_menu_active(first);
    EXPECT_EQ(top_menu(), first);
    EXPECT_EQ(ui_if_get_focus_wm(), first);
    ui_if_set_menu_active(second);
    EXPECT_EQ(top_menu(), second);
    EXPECT_EQ(ui_if_get_focus_wm(), second);
}

// Every operation given handle 0 prints its refusal and gives its refusal
// value.
TEST_F(UiIfMenuWm, HandleZeroIsRefusedWithItsDetail)
{
    struct case_t {
        const char* func;
        const char* detail;
        std::function<void()> call;
    };
    const case_t cases[] = {
        {"ui_if_set_menu_active", "hwnd == 0", [] { ui_if_set_menu_active(0); }},
        {"ui_if_get_pitch_on_button_id", "menu_hwnd == 0", [] { EXPECT_EQ(ui_if_get_pitch_on_button_id(0), 255); }},
        {"ui_if_clear_pitch_on_button", "menu_hwnd == 0", [] { ui_if_clear_pitch_on_button(0); }},
        {"ui_if_get_button_data", "hwnd == 0", [] { EXPECT_EQ(ui_if_get_button_id_from_hwnd(0), 0); }},
        {"ui_if_get_button_data", "hwnd == 0", [] { EXPECT_EQ(ui_if_get_button_curr_option(0), 255); }},
        {"ui_if_get_button_data", "hwnd == 0", [] { EXPECT_EQ(ui_if_get_button_active(0), 0); }},
        {"ui_if_get_button_data", "hwnd == 0", [] { EXPECT_EQ(ui_if_get_button_paint_state(0), 0); }},
        {"ui_if_get_button_data", "hwnd == 0", [] { ui_if_set_button_active(0, 1); }},
        {"ui_if_get_button_data", "hwnd == 0", [] { ui_if_set_button_paint_state(0, 1); }},
        {"ui_if_get_button_data", "hwnd == 0", [] { ui_if_set_button_curr_option(0, 0); }},
        {"ui_if_get_button_data", "hwnd == 0", [] { EXPECT_EQ(ui_if_get_button_title_str(0, 0), nullptr); }},
        {"ui_if_get_button_data", "hwnd == 0", [] { EXPECT_EQ(ui_if_get_button_option_num(0), 0); }},
        {"ui_if_get_button_data", "hwnd == 0", [] { EXPECT_EQ(ui_if_get_button_option_str(0, 0, 0), nullptr); }},
        {"ui_if_get_button_help", "button_hwnd == 0", [] { EXPECT_EQ(ui_if_get_button_help(0, 0), nullptr); }},
        {"ui_if_set_pitch_on_button", "button_hwnd == 0", [] { ui_if_set_pitch_on_button(0); }},
        {"ui_if_get_button_pitch_on_status", "button_hwnd == 0",
         [] { EXPECT_EQ(ui_if_get_button_pitch_on_status(0), 0); }},
    };
    screen_.show();
    const size_t windows = WM_DumpTree().size();
    for (const case_t& c : cases) {
        const std::string out = captured(c.call);
        EXPECT_TRUE(ui_test::has_error_line(out, c.func, c.detail)) << c.func << ": " << out;
    }
    EXPECT_EQ(WM_DumpTree().size(), windows);
    EXPECT_EQ(ui_if_wm_exec(), 0) << "nothing was invalidated";
}

// The start-up build: no menu-string hook builds nothing; with one, every
// registered builder runs followed by the hook with its id, in ascending
// order with the lowest id last, after "config/ui_data/" was created
// through the device services.
TEST_F(UiIfMenuWm, StartUpBuildsEveryMenuWithItsTextsTheLowestLast)
{
    static std::vector<std::string> order;
    ui_if_register_menu_creat_func(5, [](unsigned id) { order.push_back("builder " + std::to_string(id)); });
    ui_if_register_menu_creat_func(0, [](unsigned id) { order.push_back("builder " + std::to_string(id)); });
    ui_if_register_menu_creat_func(1, [](unsigned) { order.push_back("replaced"); });
    ui_if_register_menu_creat_func(1, [](unsigned id) { order.push_back("builder " + std::to_string(id)); });
    fs::remove_all(app_ + "config/ui_data");

    ui_if_set_menu_string_func(nullptr);
    std::string out = captured([] { ui_if_menu_wm_creat_init(); });
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_menu_wm_creat_init", "func == NULL")) << out;
    EXPECT_TRUE(order.empty());
    EXPECT_TRUE(fs::is_directory(app_ + "config/ui_data")) << "made before the hook is looked for";

    fs::remove_all(app_ + "config/ui_data");
    ui_if_set_menu_string_func([](int id) { order.push_back("texts " + std::to_string(id)); });
    ui_if_menu_wm_creat_init();
    EXPECT_EQ(order, (std::vector<std::string>{"builder 1", "texts 1", "builder 5", "texts 5", "builder 0",
                                               "texts 0"}));
    EXPECT_TRUE(fs::is_directory(app_ + "config/ui_data"));
}

}  // namespace
