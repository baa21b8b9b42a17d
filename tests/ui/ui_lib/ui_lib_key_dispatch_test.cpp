// The key handlers by key type over the running Config task, in the UI
// module with the menus and screens made as at start-up: the hooks each
// key is offered to in their order, the one that stops it, and what runs
// after them, by current menu and focused parameter; the knob's refusals
// and its menu callbacks; the key-to-menu table. The parts not built yet
// are read from their stand-ins' notes.
#include "ui/ui_lib/ui_lib_key_dispatch.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ui/ui_module.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"

namespace {

// A menu whose knob callbacks note their calls and answer g_take.
constexpr uint16_t kKnobMenu = 10;
int g_take = 0;

int knob_turn(uint16_t menu_id, int key)
{
    ui_lib_stand_in_note("on_knob_turn " + std::to_string(menu_id) + " " + std::to_string(key));
    return g_take;
}

int knob_press(uint16_t menu_id, int key)
{
    ui_lib_stand_in_note("on_knob_press " + std::to_string(menu_id) + " " + std::to_string(key));
    return g_take;
}

class UiLibKeyDispatch : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui_test::start_ui_module({2, 43, 95});
        vek_test::run_in_module(MOD_ID_UI, [] {
            ui_lib_menu_ops_t ops;
            ops.on_knob_turn = knob_turn;
            ops.on_knob_press = knob_press;
            ui_lib_if_register_menu_ops(kKnobMenu, ops);
        });
    }

    using seen_t = ui_test::seen_t;
    static seen_t run(uint16_t menu, ui_lib_para_id_t focus, const std::function<void()>& job)
    {
        return ui_test::run_in_ui(menu, focus, job);
    }

    static int code(int type, int id) { return type << 24 | id; }
};

std::vector<std::string> soft_hooks(int key)
{
    const std::string k = " " + std::to_string(key);
    return {"keytest_ui_deal_soft_key" + k, "ledtest_ui_block_soft_key" + k, "pui_board_test_exit",
            "touch_adjust_ui_deal_soft_key" + k};
}

// A function key's screen checks, then the exits of the screens it closes
// before it acts (none open: each passes on).
std::vector<std::string> function_hooks(int key)
{
    const std::string k = " " + std::to_string(key);
    return {"scrtest_ui_block_function_key" + k, "ledtest_ui_block_function_key" + k,
            "keytest_ui_deal_function_key" + k,  "touch_adjust_ui_deal_function_key" + k,
            "pui_store_recall_exit",             "pui_eth_setting_exit",
            "pui_help_top_exit",                 "pui_help_index_list_exit",
            "pui_help_sys_info_exit",            "pui_gpib_setting_exit",
            "pui_counter_exit",                  "pui_edit_info_exit",
            "pui_board_test_exit",               "pui_store_recall_delete_block",
            "wave_combine_ui_exit_combine_window", "mode_ui_exit_mode_window"};
}

std::vector<std::string> num_hooks(int key)
{
    const std::string k = " " + std::to_string(key);
    return {"service_key_ui_deal_num_key" + k, "eth_ui_deal_num_key" + k,
            "gpib_ui_deal_num_key" + k, "store_recall_ui_check_keys_allowed" + k, "scrtest_ui_deal_num_key" + k,
            "keytest_ui_deal_num_key" + k, "ledtest_ui_deal_num_key" + k, "pui_board_test_exit",
            "touch_adjust_ui_deal_num_key" + k};
}

std::vector<std::string> arrow_hooks(int key)
{
    const std::string k = " " + std::to_string(key);
    return {"eth_ui_deal_arrow_key" + k, "gpib_ui_move_cursor" + k,
            "touch_adjust_ui_deal_arrow_key" + k, "keytest_ui_deal_arrow_key" + k};
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Current menu x key: the hooks in their order, the step that stopped the
// key and what ran after the hooks let it on.
TEST_F(UiLibKeyDispatch, EachKeyPassesItsHooksInOrderAndStopsWhereOneRefuses)
{
    struct case_t {
        const char* what;
        uint16_t menu;
        ui_lib_para_id_t focus;
        int type, key;
        std::vector<std::string> notes;
        int pressed_button;  // -1: none
        int wave_redraws = 0;
    };
    const case_t cases[] = {
        {"function key", 2, 1, 1, 35, function_hooks(35) + std::vector<std::string>{"switch_menu 31"}, -1},
        {"soft key 1", 2, 1, 2, 1, soft_hooks(1), 0},
        {"soft key 6", 2, 1, 2, 6, soft_hooks(6), 5},
        {"soft key under the dialog", 95, 1, 2, 3,
         {"keytest_ui_deal_soft_key 3", "ledtest_ui_block_soft_key 3", "pui_board_test_exit"}, -1},
        {"soft key in the store/recall menu", 43, 1, 2, 4, soft_hooks(4), 3},
        {"digit", 2, 1, 3, 12, num_hooks(12) + std::vector<std::string>{"switch_menu 18"}, -1},
        {"point on a wave-shaping value", 2, 3, 3, 7,
         num_hooks(7) + std::vector<std::string>{"switch_menu 20"}, -1, 1},
        {"digit under the dialog", 95, 1, 3, 12, num_hooks(12), -1},
        {"digit where no focus shows", 44, 1, 3, 12, num_hooks(12), -1},
        {"digit on the output", 2, 106, 3, 12, num_hooks(12), -1},
        {"arrow left", 2, 1, 4, 39, arrow_hooks(39), -1},
        {"arrow under the dialog", 95, 1, 4, 40, {}, -1},
        {"arrow on the keyboard's menu", 96, 1, 4, 40, {}, -1},
        {"knob where neither menu nor value takes it", 44, 1, 5, 19, {}, -1},
        {"knob on a value not to edit in a menu without the knob", 31, 106, 5, 19, {}, -1},
        {"knob turn without a stepped value", 2, 1, 5, 19, {}, -1},
        {"knob turn in a menu without the knob", 31, 1, 5, 20, {}, -1},
        {"knob turn under the dialog", 95, 1, 5, 19, {}, -1},
        {"knob press", 2, 1, 5, 21, {"help_ui_knob_press"}, -1},
    };
    for (const case_t& c : cases) {
        uint16_t menu_after = c.menu;
        const int key = code(c.type, c.key);
        const int redraws = ui_lib_redraw_wave_windows_runs();
        const seen_t seen = run(c.menu, c.focus, [&] {
            switch (c.type) {
            case 1:
                EXPECT_EQ(ui_lib_parse_function_key(key, 0), 0) << c.what;
                break;
            case 2:
                EXPECT_EQ(ui_lib_parse_child_key(key, 0, pui_get_menu_hwnd_by_id(c.menu)), 0) << c.what;
                break;
            case 3:
                EXPECT_EQ(ui_lib_parse_numeric_key(key, 0), 0) << c.what;
                break;
            case 4:
                EXPECT_EQ(ui_lib_parse_arrow_key(key, 0), 0) << c.what;
                break;
            default:
                EXPECT_EQ(ui_lib_parse_knob_key(key, 0), 0) << c.what;
                break;
            }
            ui_lib_if_get_curr_menu_id(&menu_after);
            ui_lib_if_clear_num_input();  // a typed key leaves an entry
        });
        // A menu switch shows as "switch_menu <id>" where its refreshes
        // begin; what it refreshes is the switch's own tests' matter.
        std::vector<std::string> got;
        bool switched = false;
        for (const std::string& n : seen.notes) {
            const bool refresh = n == "update_ch_bar" || n.rfind("bswv_ui_update_", 0) == 0;
            if (!refresh || menu_after == c.menu) {
                got.push_back(n);
            } else if (!switched) {
                got.push_back("switch_menu " + std::to_string(menu_after));
                switched = true;
            }
        }
        EXPECT_EQ(got, c.notes) << c.what;
        EXPECT_EQ(ui_lib_redraw_wave_windows_runs() - redraws, c.wave_redraws) << c.what;
        if (c.pressed_button < 0) {
            EXPECT_TRUE(seen.presses.empty()) << c.what;
        } else {
            ASSERT_EQ(seen.presses.size(), 1u) << c.what;
            EXPECT_EQ(seen.presses[0].menu_id, c.menu) << c.what;
            EXPECT_EQ(seen.presses[0].button_id, c.pressed_button) << c.what;
            EXPECT_EQ(seen.presses[0].key, key) << c.what;
        }
        // The soft key's refresh gives way to a warning where the panel may
        // not follow the configuration.
        const bool warned =
            seen.printed.find("ui_lib_parse_child_key():line=621:Can't update parameter from cfg!!!!!!\n") !=
            std::string::npos;
        EXPECT_EQ(warned, c.type == 2 && c.menu == 43) << c.what << seen.printed;
    }
}

// A menu's knob callbacks come first: taken, nothing else runs; declined,
// the default step or the help list's press follows.
TEST_F(UiLibKeyDispatch, TheMenusKnobCallbacksComeBeforeTheDefaultStep)
{
    struct case_t {
        int take, key;
        std::vector<std::string> notes;
    };
    const case_t cases[] = {
        {1, 19, {"on_knob_turn 10 19"}},
        {0, 19, {"on_knob_turn 10 19"}},
        {1, 21, {"on_knob_press 10 21"}},
        {0, 21, {"on_knob_press 10 21", "help_ui_knob_press"}},
    };
    for (const case_t& c : cases) {
        g_take = c.take;
        const seen_t seen = run(kKnobMenu, 1, [&] { ui_lib_parse_knob_key(code(5, c.key), 0); });
        EXPECT_EQ(seen.notes, c.notes) << c.take << " " << c.key;
    }
    g_take = 0;
}

// Keys 0 to 45 take a menu id of 0 to 97; anything else is refused with
// both lines and changes nothing.
TEST_F(UiLibKeyDispatch, TheKeyToMenuTableHoldsAMenuPerKey)
{
    struct case_t {
        uint16_t key, menu;
        int result;
        const char* line;  // the UI error line's detail, null: none
    };
    const case_t cases[] = {
        {0, 97, 1, nullptr},
        {45, 3, 1, nullptr},
        {46, 3, 0, "u16 key_id=46;u16 menu_id=0x3;key_flag=0;menu_flag=1;"},
        {7, 98, 0, "u16 key_id=7;u16 menu_id=0x62;key_flag=1;menu_flag=0;"},
    };
    for (const case_t& c : cases) {
        seen_t seen = run(2, 0, [&] { EXPECT_EQ(ui_lib_register_key_menu(c.key, c.menu), c.result) << c.key; });
        if (c.line == nullptr) {
            EXPECT_EQ(seen.printed, "") << c.key;
            uint16_t menu = 0xFFFF;
            EXPECT_EQ(ui_lib_get_key_menu(c.key, &menu), 1);
            EXPECT_EQ(menu, c.menu);
            continue;
        }
        EXPECT_NE(seen.printed.find("invalid parameter-type:[UI][ERROR]register key menu fail!"), std::string::npos)
            << seen.printed;
        EXPECT_TRUE(ui_test::has_error_line(seen.printed, "ui_lib_register_key_menu", c.line)) << seen.printed;
        EXPECT_NE(seen.printed.find("func:\33[0mui_lib_register_key_menu\33[31m line:\33[0m00125"), std::string::npos);
    }
    uint16_t menu = 0;
    EXPECT_EQ(ui_lib_get_key_menu(7, &menu), 1);
    EXPECT_EQ(menu, 0) << "a refused registration leaves the key as it was";
    const seen_t refused = run(2, 0, [] {
        uint16_t m = 0;
        EXPECT_EQ(ui_lib_get_key_menu(46, &m), 0);
        EXPECT_EQ(ui_lib_get_key_menu(3, nullptr), 0);
    });
    EXPECT_EQ(ui_test::occurrences(refused.printed, "invalid parameter-type:invalid paremeter"), 2) << refused.printed;
}

// The Waveforms key's action makes menu 0 current: its window on top with
// the focus.
TEST_F(UiLibKeyDispatch, TheWaveformsKeyMakesMenuZeroCurrent)
{
    run(2, 0, [] {
        pui_if_set_curr_menu(2);
        ui_lib_waveforms_key_cb();
        EXPECT_EQ(ui_if_get_focus_wm(), pui_get_menu_hwnd_by_id(0));
    });
}

}  // namespace
