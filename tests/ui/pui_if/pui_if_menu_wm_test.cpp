// The soft-key menus by id on the simulated frame buffer: the facade's
// creators and their refusals, the selection moving with its repaints,
// options and hidden buttons, the function-key hooks, and the routing of
// the keys that reach a menu window by their type, with the message
// dialog's menu swallowing everything.
#include "ui/pui_if/pui_if_menu_wm.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/message.h"
#include "tests/ui/ui_presses.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"

namespace {

using ui_test::note_press;
std::vector<ui_test::press_t>& presses = ui_test::presses();

std::string captured(const std::function<void()>& f)
{
    ::testing::internal::CaptureStdout();
    f();
    return ::testing::internal::GetCapturedStdout();
}


class PuiIfMenuWm : public ::testing::Test {
protected:
    void SetUp() override
    {
        pui_init_menu_layout();
        presses.clear();
        // No Config task runs here: the keys' configuration requests fail
        // at once.
        message_set_startup_done(true);
    }
    // A menu of six plain buttons with the handler above.
    ui_hwnd_t menu(unsigned id, uint8_t selected)
    {
        ui_lib_if_creat_menu(id, selected, nullptr, "test_menu");
        for (unsigned b = 0; b < 6; ++b) {
            EXPECT_EQ(ui_lib_if_create_button(id, b, "key", note_press), 1);
        }
        return pui_get_menu_hwnd_by_id(id);
    }
    ui_hwnd_t button(unsigned id, int b) { return ui_if_get_button_hwnd(pui_get_menu_hwnd_by_id(id))[b]; }
    // The buttons of the menu that the next step repaints (traced by their
    // texts).
    std::vector<int> repainted(unsigned id)
    {
        ui_test::text_trace_t trace;
        screen_.show();
        std::vector<int> out;
        for (int b = 0; b < 6; ++b) {
            if (!trace.texts(button(id, b)).empty()) {
                out.push_back(b);
            }
        }
        return out;
    }
    void press_key(int key, int pressed_cnt = 0) { ui_if_send_key_msg_to_focus_wm(pui_get_menu_hwnd_by_id(2), {key, pressed_cnt}); }
    ui_test::app_dir_t dir_;
    ui_test::screen_t screen_;
};

// Each creator sets its style and texts; without a button id of 0 to 5 or
// a text it needs it refuses and makes nothing.
TEST_F(PuiIfMenuWm, CreatorsMakeTheirStylesOrRefuse)
{
    ui_lib_if_creat_menu(10, 0, nullptr, "facade_menu");
    const char* options[] = {"Off", "On", nullptr, "Never"};
    struct case_t {
        const char* what;
        std::function<int()> creat;
        int result;
        unsigned button;
        uint16_t style;
        std::vector<std::string> texts;  // title first ("" for none), then the options
    };
    const case_t cases[] = {
        {"plain id 6", [] { return ui_lib_if_create_button(10, 6, "Six", note_press); }, 0, 6, 0, {}},
        {"plain no title", [] { return ui_lib_if_create_button(10, 0, nullptr, note_press); }, 0, 0, 0, {}},
        {"toggle one text", [] { return ui_lib_if_create_toggle_button(10, 0, "Freq", nullptr, note_press); }, 0, 0,
         0, {}},
        {"option no array", [] { return ui_lib_if_create_option_button(10, 0, "Mode", nullptr, 2, note_press); }, 0,
         0, 0, {}},
        {"value no line", [] { return ui_lib_if_create_value_button(10, 0, "Page", nullptr, note_press); }, 0, 0, 0,
         {}},
        {"value menu 98", [] { return ui_lib_if_create_value_button(98, 0, "Page", "One", note_press); }, 0, 0, 0,
         {}},
        {"sketch no title", [] { return ui_lib_if_create_sketch_button(10, 0, nullptr, note_press); }, 0, 0, 0, {}},
        {"colour id 7", [] { return ui_lib_if_create_ch_colour_button(10, 7, "Trigger", note_press); }, 0, 7, 0, {}},
        {"toggle", [] { return ui_lib_if_create_toggle_button(10, 0, "Freq", "Period", note_press); }, 1, 0,
         PUI_STYLE_TOGGLE, {"", "Freq", "Period"}},
        {"plain", [] { return ui_lib_if_create_button(10, 1, "Phase", note_press); }, 1, 1, PUI_STYLE_TITLE,
         {"Phase"}},
        {"option stops at null", [&] { return ui_lib_if_create_option_button(10, 2, "State", options, 4, note_press); },
         1, 2, PUI_STYLE_OPTION, {"State", "Off", "On"}},
        {"value", [] { return ui_lib_if_create_value_button(10, 3, "Page", "One", note_press); }, 1, 3,
         PUI_STYLE_VALUE, {"Page", "One"}},
        {"sketch", [] { return ui_lib_if_create_sketch_button(10, 4, "Noise", note_press); }, 1, 4, PUI_STYLE_SKETCH,
         {"Noise"}},
        {"colour", [] { return ui_lib_if_create_ch_colour_button(10, 5, "Trigger", note_press); }, 1, 5,
         PUI_STYLE_CH_COLOUR, {"Trigger"}},
    };
    for (const case_t& c : cases) {
        const size_t windows = WM_DumpTree().size();
        EXPECT_EQ(c.creat(), c.result) << c.what;
        EXPECT_EQ(WM_DumpTree().size(), windows + (c.result ? 1 : 0)) << c.what;
        if (!c.result) {
            continue;
        }
        const ui_hwnd_t b = button(10, static_cast<int>(c.button));
        uint16_t style = 0;
        EXPECT_EQ(pui_get_button_style(b, &style), 1) << c.what;
        EXPECT_EQ(style, c.style) << c.what;
        const char* title = ui_if_get_button_title_str(b, 0);
        EXPECT_EQ(title ? std::string(title) : std::string(), c.texts[0]) << c.what;
        ASSERT_EQ(ui_if_get_button_option_num(b), c.texts.size() - 1) << c.what;
        for (size_t i = 1; i < c.texts.size(); ++i) {
            EXPECT_STREQ(ui_if_get_button_option_str(b, static_cast<int>(i - 1), 0), c.texts[i].c_str()) << c.what;
        }
        EXPECT_EQ(pui_check_button_hidden(b), 0) << c.what;
    }
    // A blank button is a plain one titled " " whose handler does nothing.
    ui_lib_if_creat_menu(11, 6, nullptr, "blank_menu");
    EXPECT_EQ(ui_lib_if_create_blank_button(11, 0), 1);
    EXPECT_STREQ(ui_if_get_button_title_str(button(11, 0), 0), " ");
    EXPECT_EQ(ui_if_get_button_data(button(11, 0))->key_handler, &ui_lib_if_blank_button_cb);
    // Without its menu a button is refused by the record layer.
    const std::string out = captured([] { EXPECT_EQ(ui_lib_if_create_button(12, 0, "lost", note_press), 1); });
    EXPECT_TRUE(ui_test::has_error_line(out, "ui_if_create_button", "menu hwnd == 0")) << out;
    EXPECT_TRUE(ui_test::has_error_line(out, "pui_if_create_button", "[ERROR][PUI]hwnd = 0;")) << out;
}

// Selecting button 3 of a menu whose selected button is 1 clears button
// 1's pressed mark and repaints both; selecting 3 again repaints only 3.
// The button selected when made starts pressed.
TEST_F(PuiIfMenuWm, SelectionMovesWithItsRepaints)
{
    menu(20, 1);
    EXPECT_EQ(ui_if_get_button_paint_state(button(20, 1)), 1) << "selected when made";
    EXPECT_EQ(ui_if_get_button_paint_state(button(20, 3)), 0);
    EXPECT_EQ(pui_if_get_button_pitch_on_state(20, 1), 1);
    screen_.show();
    EXPECT_EQ(ui_lib_if_set_menu_select_button(20, 3), 1);
    EXPECT_EQ(ui_if_get_button_paint_state(button(20, 1)), 0);
    EXPECT_EQ(pui_if_get_button_pitch_on_state(20, 3), 1);
    EXPECT_EQ(pui_if_get_button_pitch_on_state(20, 1), 0);
    EXPECT_EQ(repainted(20), (std::vector<int>{1, 3}));
    EXPECT_EQ(pui_if_set_menu_select_button(20, 3), 1);
    EXPECT_EQ(repainted(20), (std::vector<int>{3}));

    // Nothing for a menu id beyond the table or a menu not made.
    EXPECT_EQ(pui_if_set_menu_select_button(98, 0), 0);
    EXPECT_EQ(pui_if_set_menu_select_button(21, 0), 0);
    EXPECT_EQ(ui_lib_if_clear_menu_select_button(20), 1);
    EXPECT_EQ(pui_if_get_button_pitch_on_state(20, 3), 0);
    EXPECT_EQ(repainted(20), (std::vector<int>{3}));
}

// The current option changes only to an index below the count, and an
// index at the count changes nothing and prints nothing; hiding stores 1
// for any non-zero value and repaints.
TEST_F(PuiIfMenuWm, OptionsAndHideStatesStayInTheirBounds)
{
    ui_lib_if_creat_menu(30, 6, nullptr, "option_menu");
    const char* options[] = {"Internal", "External", "Manual"};
    ASSERT_EQ(ui_lib_if_create_option_button(30, 0, "Source", options, 3, note_press), 1);
    ASSERT_EQ(ui_lib_if_create_button(30, 1, "Plain", note_press), 1);
    uint8_t option = 99;
    EXPECT_EQ(ui_lib_if_set_button_curr_option(30, 0, 2), 1);
    EXPECT_EQ(ui_lib_if_get_button_curr_option(30, 0, &option), 1);
    EXPECT_EQ(option, 2);
    screen_.show();
    EXPECT_EQ(captured([] { pui_if_set_button_curr_option(30, 0, 3); }), "");
    EXPECT_TRUE(repainted(30).empty());
    option = 99;
    EXPECT_EQ(pui_if_get_button_curr_option(30, 0, &option), 1);
    EXPECT_EQ(option, 2);
    EXPECT_EQ(pui_if_get_button_curr_option(30, 1, &option), 0) << "no options";
    EXPECT_EQ(pui_if_get_button_curr_option(30, 0, nullptr), 0);
    EXPECT_EQ(ui_lib_if_get_button_curr_option(30, 0, nullptr), 0);
    const std::string out = captured([] { pui_if_set_button_curr_option(30, 4, 0); });
    EXPECT_NE(out.find("button_wnd[button_id=4]=0;"), std::string::npos) << out;

    EXPECT_EQ(pui_set_menu_button_show_or_hide(30, 1, 5), 1);
    uint8_t hidden = 0;
    EXPECT_EQ(pui_get_button_hide_state(button(30, 1), &hidden), 1);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(pui_check_button_hidden(button(30, 1)), 1);
    screen_.show();
    EXPECT_EQ(ui_lib_if_show_menu_button(30, 1), 1);
    EXPECT_EQ(pui_check_button_hidden(button(30, 1)), 0);
    EXPECT_EQ(repainted(30), (std::vector<int>{1}));
    EXPECT_EQ(ui_lib_if_hide_menu_button(30, 1), 1);
}

// Refusals print their details and change nothing.
TEST_F(PuiIfMenuWm, RefusalsPrintTheirDetailsAndChangeNothing)
{
    menu(40, 0);
    const ui_hwnd_t b = button(40, 2);
    struct case_t {
        const char* func;
        const char* detail;  // of the UI error line; null: a plain line
        const char* plain;
        std::function<int()> call;
        int result;
    };
    uint16_t style = 0;
    uint8_t hide = 0;
    const case_t cases[] = {
        {"pui_set_menu_button_show_or_hide", "[ERROR][PUI]menu_id = 98; ret = 0;", nullptr,
         [] { return pui_set_menu_button_show_or_hide(98, 0, 1); }, 0},
        {"pui_set_menu_button_show_or_hide", "[ERROR][PUI]button_id = 6; ret = 0;", nullptr,
         [] { return pui_set_menu_button_show_or_hide(40, 6, 1); }, 0},
        {"pui_set_menu_button_show_or_hide", "[ERROR][PUI]p_buttons_hwnd[button_id=0] = 0; ret = 0;", nullptr,
         [] { return pui_set_menu_button_show_or_hide(41, 0, 1); }, 0},
        {"pui_set_button_style", "[ERROR][PUI]style = 0;", nullptr, [&] { return pui_set_button_style(b, 0); }, 0},
        {"pui_set_button_style", "[ERROR][PUI]style = 8;", nullptr, [&] { return pui_set_button_style(b, 8); }, 0},
        {"pui_get_button_style", "[ERROR][PUI]p_style = NULL = 0;", nullptr,
         [&] { return pui_get_button_style(b, nullptr); }, 0},
        {"pui_set_button_hide_state", "[ERROR][PUI]hide_state = 2;", nullptr,
         [&] { return pui_set_button_hide_state(b, 2); }, 0},
        {"pui_get_button_hide_state", "[ERROR][PUI]p_hide_state = NULL = 0;", nullptr,
         [&] { return pui_get_button_hide_state(b, nullptr); }, 0},
        {"pui_if_get_button_pitch_on_state", "menu_id = 98; error", nullptr,
         [] { return pui_if_get_button_pitch_on_state(98, 0); }, 0},
        {"pui_if_get_button_pitch_on_state", "button_id=6; error", nullptr,
         [] { return pui_if_get_button_pitch_on_state(40, 6); }, 0},
        {"pui_if_get_button_pitch_on_state", "hwnd=0 error", nullptr,
         [] { return pui_if_get_button_pitch_on_state(41, 0); }, 0},
        {"pui_if_creat_menu", "[ERROR][PUI]menu_id=98;fail!", nullptr,
         [] { pui_if_creat_menu(98, 0, nullptr, "far_menu"); return 0; }, 0},
        {nullptr, nullptr, "[ERROR][PUI]invalid menu_hwnd!!pui_if_redraw_menu_button()\n",
         [] { return pui_if_redraw_menu_button(41, 0); }, 0},
        {nullptr, nullptr, "[ERROR][PUI]invalid p_button_hwnd[button_id=6]!!pui_if_redraw_menu_button()\n",
         [] { return pui_if_redraw_menu_button(40, 6); }, 0},
        {nullptr, nullptr, "[ERROR][PUI]invalid menu_id(=98):pui_if_clear_menu_select_button()\n",
         [] { return pui_if_clear_menu_select_button(98); }, 0},
        {nullptr, nullptr, "[ERROR][PUI]invalid menu_hwnd(=0)!pui_if_clear_menu_select_button()\n",
         [] { return pui_if_clear_menu_select_button(41); }, 0},
        {nullptr, nullptr, "[ERROR][PUI]pui_if_set_curr_menu(menu_id=98)fail!\n",
         [] { pui_if_set_curr_menu(98); return 0; }, 0},
        {nullptr, nullptr, "[ERROR][PUI]can't get menu ID.pui_get_menu_id_by_button_hwnd()\n",
         [] {
             uint16_t id = 0;
             return pui_get_menu_id_by_button_hwnd(pui_if_creat_func_wm(3, {0, 0, 10, 10}, 0, nullptr), &id);
         }, 0},
    };
    screen_.show();
    for (const case_t& c : cases) {
        int result = -1;
        const std::string out = captured([&] { result = c.call(); });
        EXPECT_EQ(result, c.result) << (c.detail ? c.detail : c.plain);
        if (c.detail != nullptr) {
            EXPECT_TRUE(ui_test::has_error_line(out, c.func, c.detail)) << c.detail << ": " << out;
        } else {
            EXPECT_NE(out.find(c.plain), std::string::npos) << c.plain << ": " << out;
        }
    }
    EXPECT_EQ(pui_get_menu_hwnd_by_id(98), 0);
    EXPECT_EQ(pui_get_button_style(b, &style), 1);
    EXPECT_EQ(style, PUI_STYLE_TITLE);
    EXPECT_EQ(pui_get_button_hide_state(b, &hide), 1);
    EXPECT_EQ(hide, 0);
    EXPECT_EQ(pui_if_get_button_pitch_on_state(40, 0), 1);
    EXPECT_TRUE(repainted(40).empty()) << "nothing was repainted";
}

// Keys reach the handler of their type with their code and count, each
// followed by the progress bar's check; other types print their line
// (type 6 still checks); the message dialog's menu swallows every key
// without the check.
TEST_F(PuiIfMenuWm, KeysAreRoutedByTheirType)
{
    menu(2, 6);
    pui_if_set_curr_menu(2);
    struct case_t {
        int key;
        const char* handler;  // null: refused with the line
        bool checked;
    };
    const case_t cases[] = {
        {0x01000022, "function", true}, {0x03000009, "numeric", true}, {0x04000027, "arrow", true},
        {0x05000014, "knob", true},     {0x00000005, nullptr, false},  {0x06000001, nullptr, true},
        {0x07000001, nullptr, false},   {0x02000004, "child", true},
    };
    for (const case_t& c : cases) {
        const size_t before = ui_lib_parse_seen().size();
        const int checks = ui_lib_check_progress_bar_done_runs();
        const std::string out = captured([&] { press_key(c.key, 0); });
        if (c.handler != nullptr) {
            ASSERT_EQ(ui_lib_parse_seen().size(), before + 1) << std::hex << c.key;
            EXPECT_STREQ(ui_lib_parse_seen().back().handler, c.handler);
            EXPECT_EQ(ui_lib_parse_seen().back().key, c.key);
            EXPECT_EQ(ui_lib_parse_seen().back().pressed_cnt, 0);
        } else {
            EXPECT_EQ(ui_lib_parse_seen().size(), before) << std::hex << c.key;
            EXPECT_EQ(out, "Error::menu deal key::button neednt the key \n") << std::hex << c.key;
        }
        EXPECT_EQ(ui_lib_check_progress_bar_done_runs(), checks + (c.checked ? 1 : 0)) << std::hex << c.key;
    }
    EXPECT_EQ(ui_lib_parse_seen().back().menu, pui_get_menu_hwnd_by_id(2));
    ASSERT_EQ(presses.size(), 1u) << "soft key 4 reached button 3";
    EXPECT_EQ(presses[0].button_id, 3);

    // The dialog's menu: no handler, no check.
    menu(PUI_MESSAGE_DIALOG_MENU, 0);
    const size_t before = ui_lib_parse_seen().size();
    const int checks = ui_lib_check_progress_bar_done_runs();
    presses.clear();
    for (int key : {0x02000001, 0x01000022, 0x03000009, 0x04000027, 0x05000013, 0x05000015, 0x00000005}) {
        EXPECT_EQ(captured([&] { ui_if_send_key_msg_to_focus_wm(pui_get_menu_hwnd_by_id(95), {key, 0}); }), "");
    }
    EXPECT_EQ(ui_lib_parse_seen().size(), before);
    EXPECT_EQ(ui_lib_check_progress_bar_done_runs(), checks);
    EXPECT_TRUE(presses.empty());
}

// A function key consults the hooks only with pressed count 1, and only a
// hook of the whole code (type byte included) matches: the first such
// hook runs; an eleventh registration is ignored.
TEST_F(PuiIfMenuWm, FunctionKeyHooksMatchTheWholeCode)
{
    menu(2, 6);
    pui_if_set_curr_menu(2);
    static std::vector<std::string> ran;
    pui_register_fkey_hook(37, [] { ran.push_back("bare 37"); });
    pui_register_fkey_hook(0x01000025, [] { ran.push_back("first"); });
    pui_register_fkey_hook(0x01000025, [] { ran.push_back("second"); });
    for (int i = 3; i < 10; ++i) {
        pui_register_fkey_hook(0x01000020, [] { ran.push_back("filler"); });
    }
    pui_register_fkey_hook(0x01000026, [] { ran.push_back("eleventh"); });
    press_key(0x01000025, 0);
    EXPECT_TRUE(ran.empty()) << "count 0 never consults the hooks";
    press_key(0x01000025, 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    press_key(0x01000026, 1);
    EXPECT_EQ(ran, (std::vector<std::string>{"first"}));
    EXPECT_STREQ(ui_lib_parse_seen().back().handler, "function") << "the function key still goes on";
    EXPECT_EQ(ui_lib_parse_seen().back().pressed_cnt, 1);
}

// A soft key reaches its button's handler with the soft key's code; the
// button shows the press. A button that is not active swallows it; a
// bounce count prints its two lines and clears the press.
TEST_F(PuiIfMenuWm, SoftKeysReachTheirButtonsWhileActive)
{
    menu(2, 6);
    pui_if_set_curr_menu(2);
    press_key(0x02000003);
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0].menu_id, 2);
    EXPECT_EQ(presses[0].key, 0x02000003);
    EXPECT_EQ(presses[0].pressed_cnt, 0);
    EXPECT_EQ(presses[0].button_id, 2);
    EXPECT_EQ(ui_if_get_button_paint_state(button(2, 2)), 1);

    ui_if_set_button_active(button(2, 4), 0);
    press_key(0x02000005);
    EXPECT_EQ(presses.size(), 1u) << "an inactive button swallows its soft key";
    EXPECT_EQ(ui_if_get_button_paint_state(button(2, 4)), 0);

    const std::string out = captured([&] { press_key(0x02000006, 2); });
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[1].pressed_cnt, 2);
    EXPECT_EQ(presses[1].button_id, 5);
    EXPECT_EQ(out, "pui_deal_button_press(key_state.PressedCnt == KEY_BOUNCE)\n"
                   "[warning]pui_deal_button_press:ui_if_set_button_paint_state(hwnd, FALSE);\n");
    EXPECT_EQ(ui_if_get_button_paint_state(button(2, 5)), 0);

    // A selected but inactive button is not drawn selected.
    EXPECT_EQ(pui_if_set_menu_select_button(2, 4), 1);
    EXPECT_EQ(pui_check_button_selected(button(2, 4)), 0);
    ui_if_set_button_active(button(2, 4), 1);
    EXPECT_EQ(pui_check_button_selected(button(2, 4)), 1);
}

}  // namespace
