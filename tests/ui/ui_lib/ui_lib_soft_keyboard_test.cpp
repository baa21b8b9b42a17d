// The on-screen keyboard over the running Config task, in the UI module
// with the menus and screens made as at start-up, driven through the key
// handlers by key type as the UI task calls them: menu 96's soft keys, the
// knob, the numeric and arrow keys; Save writes the settings file into the
// local store. The message boxes and the menu switch are not built yet:
// their calls are read from the stand-ins' notes.
#include "ui/ui_lib/ui_lib_soft_keyboard.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/plat.h"
#include "tests/ui/ui_cfg_requests.h"
#include "tests/ui/ui_module.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_key_dispatch.h"
#include "ui/ui_lib/ui_lib_para_table.h"

namespace {

constexpr uint16_t kMenu = 96;

int code(int type, int id) { return type << 24 | id; }

// One key by a letter: U D S X (Delete) soft keys 1 to 4, + and - knob
// turns, * knob press, < and > arrows, a digit, '.', 's' the sign.
void key(char c)
{
    const ui_hwnd_t menu = pui_get_menu_hwnd_by_id(kMenu);
    switch (c) {
    case 'U': ui_lib_parse_child_key(code(2, 1), 0, menu); break;
    case 'D': ui_lib_parse_child_key(code(2, 2), 0, menu); break;
    case 'S': ui_lib_parse_child_key(code(2, 3), 0, menu); break;
    case 'X': ui_lib_parse_child_key(code(2, 4), 0, menu); break;
    case '+': ui_lib_parse_knob_key(code(5, 19), 0); break;
    case '-': ui_lib_parse_knob_key(code(5, 20), 0); break;
    case '*': ui_lib_parse_knob_key(code(5, 21), 0); break;
    case '<': ui_lib_parse_arrow_key(code(4, 39), 0); break;
    case '>': ui_lib_parse_arrow_key(code(4, 40), 0); break;
    default: ui_lib_parse_numeric_key(code(3, c == '.' ? 7 : c == 's' ? 8 : 9 + (c - '0')), 0); break;
    }
}

struct state_t {
    std::string text;
    int cursor, index;
};

class UiLibSoftKeyboard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui_test::start_ui_module({});
        vek_test::run_in_module(MOD_ID_UI, [] { ui_lib_init_ui_data(); });
    }
    // Opens the keyboard on the name with the cursor and cell, as the
    // store/recall menu does, and runs the keys on menu 96.
    static ui_test::seen_t keys(const char* name, int cursor, int index, const std::string& script,
                                state_t* after = nullptr)
    {
        return ui_test::run_in_ui(kMenu, 0, [&] {
            ui_lib_soft_keyboard_set_mode(UI_LIB_SOFT_KEYBOARD_FILE_NAME);
            ui_lib_soft_keyboard_store_text(name);
            ui_lib_soft_keyboard_set_cursor(cursor);
            ui_lib_soft_keyboard_set_char_index(index);
            pui_show_wm(pui_get_func_wm_hwnd(23));
            for (char c : script) {
                key(c);
            }
            if (after != nullptr) {
                *after = {ui_lib_soft_keyboard_get_text(), ui_lib_soft_keyboard_get_cursor(),
                          ui_lib_soft_keyboard_get_char_index()};
            }
        });
    }
};

// The keys pick a cell (rows of 13 that wrap, the knob one by one around
// the alphabet), type, move the cursor and delete.
TEST_F(UiLibSoftKeyboard, KeysEditTheNameAtTheCursor)
{
    struct case_t {
        const char* name;
        int cursor, index;
        const char* script;
        const char* text;
        int cursor_after, index_after;
    };
    const case_t cases[] = {
        {"STATE01", 7, 5, "U", "STATE01", 7, 31},     // '5' up to 'S'
        {"STATE01", 7, 38, "D", "STATE01", 7, 12},    // 'Z' down to '.'
        {"STATE01", 7, 13, "U", "STATE01", 7, 0},     // 'A' up to '0'
        {"STATE01", 7, 0, "+", "STATE01", 7, 1},
        {"STATE01", 7, 0, "-", "STATE01", 7, 38},     // '0' back to 'Z'
        {"STATE01", 7, 38, "+", "STATE01", 7, 0},
        {"STATE01", 7, 13, "S", "STATE01A", 8, 13},   // Select at the end
        {"STATE01", 0, 14, "*", "BSTATE01", 1, 14},   // the knob's press at the start
        {"STATE01", 0, 0, "X", "TATE01", 0, 0},       // Delete at the cursor
        {"STATE01", 7, 0, "X", "STATE0", 6, 0},       // Delete at the end: the cursor backs
        {"", 0, 0, "X", "", 0, 0},
        {"AB", 2, 0, "7.s", "AB7.+", 5, 0},           // the sign types '+'
        {"AB", 2, 0, "<<<9", "9AB", 1, 0},            // the cursor stops at 0
        {"AB", 0, 0, ">>>5", "AB5", 3, 0},            // and at the end
        {"AB", 9, 0, "1", "AB1", 3, 0},               // a cursor past the text is kept at its end
    };
    for (const case_t& c : cases) {
        state_t s{};
        keys(c.name, c.cursor, c.index, c.script, &s);
        EXPECT_EQ(s.text, c.text) << c.name << " " << c.script;
        EXPECT_EQ(s.cursor, c.cursor_after) << c.name << " " << c.script;
        EXPECT_EQ(s.index, c.index_after) << c.name << " " << c.script;
    }
}

// A name holds 14 characters: a 15th shows the message and changes nothing.
// Elsewhere than menu 96 the numeric and arrow keys pass the keyboard by.
TEST_F(UiLibSoftKeyboard, ANameHoldsFourteenCharactersAndOtherMenusKeepTheirKeys)
{
    state_t s{};
    const ui_test::seen_t seen = keys("ABCDEFGHIJKLM", 13, 0, "12", &s);
    EXPECT_EQ(s.text, "ABCDEFGHIJKLM1");
    EXPECT_EQ(s.cursor, 14);
    EXPECT_EQ(ui_test::take_dialog(), (std::vector<std::string>{"File name too long (max 14).", ""}));
    vek_test::run_in_module(MOD_ID_UI, [] {
        ui_lib_soft_keyboard_store_text("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        EXPECT_STREQ(ui_lib_soft_keyboard_get_text(), "ABCDEFGHIJKLMNO");  // at most 15 kept
    });
    const ui_test::seen_t other = ui_test::run_in_ui(2, 0, [] {
        ui_lib_soft_keyboard_store_text("AB");
        EXPECT_EQ(ui_lib_soft_keyboard_deal_num_key(9), 1);
        EXPECT_EQ(ui_lib_soft_keyboard_deal_arrow_key(39), 1);
        EXPECT_STREQ(ui_lib_soft_keyboard_get_text(), "AB");
    });
    EXPECT_TRUE(ui_test::take_dialog().empty());
}

// Save writes the current settings as <local store>/<name>.xml, puts the
// cursor after the name and shows the browser again with its message; an
// empty name is refused and the keyboard stays; Return only closes.
TEST_F(UiLibSoftKeyboard, SaveWritesTheSettingsFileUnderTheName)
{
    const std::string file = plat_app_path("usr/usr/AB.xml");
    ::unlink(file.c_str());
    state_t s{};
    const ui_test::seen_t seen = keys("AB", 0, 0, "", &s);
    uint16_t menu_after = 0;
    vek_test::run_in_module(MOD_ID_UI, [&] {
        ui_lib_parse_child_key(code(2, 5), 0, pui_get_menu_hwnd_by_id(kMenu));
        ui_lib_if_get_curr_menu_id(&menu_after);
    });
    struct stat st {};
    EXPECT_EQ(::stat(file.c_str(), &st), 0) << file;
    EXPECT_GT(st.st_size, 0);
    vek_test::run_in_module(MOD_ID_UI, [] {
        EXPECT_EQ(ui_lib_soft_keyboard_get_cursor(), 2);
        EXPECT_FALSE(ui_test::shown(pui_get_func_wm_hwnd(23)));
        EXPECT_TRUE(ui_test::shown(pui_get_func_wm_hwnd(16)));
        EXPECT_TRUE(ui_test::shown(pui_get_func_wm_hwnd(17)));
    });
    EXPECT_EQ(menu_after, 95) << "the message dialog";
    EXPECT_EQ(ui_test::take_dialog(), (std::vector<std::string>{"Settings saved.", ""}));
    vek_test::run_in_module(MOD_ID_UI, [&] { ui_lib_if_get_curr_menu_id(&menu_after); });
    EXPECT_EQ(menu_after, 43) << "the browser's menu, once the message closed";
    ::unlink(file.c_str());

    const ui_test::seen_t empty = ui_test::run_in_ui(kMenu, 0, [] {
        ui_lib_soft_keyboard_store_text("");
        pui_show_wm(pui_get_func_wm_hwnd(23));
        ui_lib_parse_child_key(code(2, 5), 0, pui_get_menu_hwnd_by_id(kMenu));
        EXPECT_TRUE(ui_test::shown(pui_get_func_wm_hwnd(23)));
        EXPECT_EQ(ui_lib_soft_keyboard_save(), 0);
        uint16_t now = 0;
        ui_lib_if_get_curr_menu_id(&now);
        EXPECT_EQ(now, kMenu) << "the keyboard stays";
    });
    EXPECT_EQ(::stat(plat_app_path("usr/usr/.xml").c_str(), &st), -1);

    const ui_test::seen_t back = ui_test::run_in_ui(kMenu, 0, [] {
        ui_lib_soft_keyboard_store_text("CD");
        pui_show_wm(pui_get_func_wm_hwnd(23));
        ui_lib_parse_child_key(code(2, 6), 0, pui_get_menu_hwnd_by_id(kMenu));
        EXPECT_FALSE(ui_test::shown(pui_get_func_wm_hwnd(23)));
        uint16_t now = 0;
        ui_lib_if_get_curr_menu_id(&now);
        EXPECT_EQ(now, 43) << "back in the browser's menu";
    });
    EXPECT_EQ(::stat(plat_app_path("usr/usr/CD.xml").c_str(), &st), -1);
}

// The texts of the file-name entry, none for another mode; entering the
// menu hides the LAN logo.
TEST_F(UiLibSoftKeyboard, TheFileNameEntryHasItsTextsAndHidesTheLanLogo)
{
    vek_test::run_in_module(MOD_ID_UI, [] {
        ui_lib_soft_keyboard_set_mode(UI_LIB_SOFT_KEYBOARD_FILE_NAME);
        EXPECT_STREQ(ui_lib_soft_keyboard_get_prompt(), " Please input a valid file name.");
        EXPECT_STREQ(ui_lib_soft_keyboard_get_label(), "File Name:");
        pui_show_wm(pui_get_func_wm_hwnd(35));
        EXPECT_EQ(ui_lib_run_menu_on_enter(kMenu), 1);
        EXPECT_FALSE(ui_test::shown(pui_get_func_wm_hwnd(35)));
        ui_lib_soft_keyboard_set_mode(0);
        EXPECT_STREQ(ui_lib_soft_keyboard_get_prompt(), "");
        EXPECT_STREQ(ui_lib_soft_keyboard_get_label(), "");
        EXPECT_STREQ(ui_lib_soft_keyboard_get_text(), "");
    });
}

}  // namespace

// The cursor's place follows the face's widths: a wrong width puts it
// beside its character.
TEST(UiLibSoftKeyboardWidths, EachCharacterHasItsWidthInTheTextLine)
{
    struct {
        const char* chars;
        int width;
    } const table[] = {{" .", 4},         {"-", 5},      {"0123456789_", 9}, {"AEPSVX", 11},
                       {"FLTY", 10},      {"I", 4},      {"JZ", 9},          {"M", 13},
                       {"W", 15},         {"BCDGHKNOQRU", 12}, {"bdghnopqu", 10}, {"fr", 6},
                       {"ijl", 4},        {"m", 14},     {"t", 5},           {"w", 13},
                       {"acekvxyzs", 9},  {"+*/#\x80", 4}};
    for (const auto& row : table) {
        for (const char* c = row.chars; *c != '\0'; ++c) {
            EXPECT_EQ(ui_lib_soft_keyboard_get_char_width(c), row.width) << "'" << *c << "'";
        }
    }
    EXPECT_EQ(ui_lib_soft_keyboard_get_char_width(nullptr), 4);
}
