// The digit cursor and the knob over the UI task's parameter table, with the
// Config task behind it: knob steps and arrow keys on the focused
// parameter, the value each step hands on, the text after that value is
// read back, and where the cursor lands; the panel rows and value places by
// menu; the cursor's pixel offset in the row's font; values too long for
// the digit string.
#include "ui/ui_lib/ui_lib_para_show.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "core/module.h"
#include "core/result.h"
#include "platform/gui/GUI.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_para_records.h"
#include "tests/ui/ui_screen.h"
#include "ui/pui_if/pui_if_layout.h"
#include "ui/ui_if/ui_if_task.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_number_format.h"
#include "ui/ui_lib/ui_lib_para_table.h"
#include "ui/ui_lib/ui_lib_stand_in.h"
#include "ui/ui_lib/ui_lib_task.h"

namespace {

const std::string kDegree = " \xA1\xE3";

using ui_test::in_ui;
using ui_test::record;
using ui_test::stdout_of;

// The shown number with the cursor's digit in brackets, or the unit's
// first character in brackets when the cursor stands past the digits.
std::string marked(const ui_lib_para_data_t& r)
{
    std::string s = r.sign == '-' ? "-" : "";
    const int end = std::min(r.point + r.bits, 18);
    for (int i = r.start; i < end; ++i) {
        if (i == r.point && r.bits > 0) {
            s += '.';
        }
        const std::string digit(1, r.digit_str[i]);
        s += i == r.cursor ? "[" + digit + "]" : digit;
    }
    if (r.cursor >= r.point + r.bits) {
        s += "[" + std::string(1, r.unit_str[0]) + "]";
    }
    return s;
}

// Shows the value (base units) and focuses the parameter, as a re-read
// after focusing does.
void focus(ui_lib_para_id_t id, double value)
{
    ASSERT_EQ(ui_lib_if_set_para_show_value(id, value), 1) << id;
    ui_lib_data_instance()->para.focus_id = id;
}

class UiLibParaShow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ui_test::start_ui_over_config();
        // The phase shows its number only while the channels are locked.
        ASSERT_EQ(cfg_if_set_channel_mode(1), RESULT_OK);
    }
    void TearDown() override
    {
        in_ui([] {
            ui_lib_data_instance()->para.focus_id = PARA_NOTHING;
            ui_lib_if_set_number_format_point(0);
            ui_lib_if_set_number_format_separator(0);
            ui_lib_if_switch_menu(2);
        });
    }
};

// One knob step as the knob handler makes it: the decade kept, the step,
// the value set, read back (what the configuration kept) and analysed, the
// cursor put back.
struct knob_case {
    const char* what;
    ui_lib_para_id_t id;
    double value;             // base units, shown before the step
    std::vector<int> arrows;  // arrow keys before the step
    int key;                  // 19 up, 20 down
    double sent;              // what the step hands on, base units
    std::string text;         // the text after the read-back
    const char* cursor;       // the number with the cursor's digit marked
    char cursor_char;
    double kept = NAN;        // what the configuration kept, when not the value sent
};

void run_knob_cases(const std::vector<knob_case>& cases)
{
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        in_ui([&] {
            focus(c.id, c.value);
            for (int key : c.arrows) {
                ASSERT_EQ(ui_lib_if_move_cursor(key), 1);
            }
            ASSERT_EQ(ui_lib_if_save_cursor_exp(), 1);
            double sent = -1;
            ASSERT_EQ(ui_lib_if_get_knob_value(c.key, &sent), 1);
            EXPECT_NEAR(sent, c.sent, std::fabs(c.sent) * 1e-12 + 1e-18);
            const double kept = std::isnan(c.kept) ? sent : c.kept;
            ASSERT_EQ(ui_lib_if_set_para_show_value(c.id, kept), 1);
            ASSERT_EQ(ui_lib_if_restore_cursor(kept), 1);
            const ui_lib_para_data_t& r = record(c.id);
            EXPECT_EQ(r.show_str, c.text);
            EXPECT_EQ(marked(r), c.cursor);
            char ch = 0;
            ASSERT_EQ(ui_lib_if_get_cursor_char(&ch), 1);
            EXPECT_EQ(ch, c.cursor_char);
        });
    }
}

const int L = 39, R = 40, UP = 19, DOWN = 20;

TEST_F(UiLibParaShow, KnobStepsOnFrequencyAndTime)
{
    run_knob_cases({
        {"1 kHz up on the units digit", 1, 1000, {}, UP, 2000, "2.000000kHz", "[2].000000", '2'},
        {"one place right adds a tenth", 1, 1000, {R}, UP, 1100, "1.100000kHz", "1.[1]00000", '1'},
        {"999 Hz up keeps the hertz decade in kHz", 1, 999, {}, UP, 1000, "1.000000kHz", "1.00[0]000", '0'},
        {"1 kHz down keeps the hertz decade in Hz", 1, 1000, {R, R, R}, DOWN, 999, "999.000000 Hz", "99[9].000000",
         '9'},
        {"exactly 1 Hz does not step down", 1, 1, {}, DOWN, 1, "1.000000 Hz", "[1].000000", '1'},
        {"a lone leading 1 goes to the first decimal not 0", 1, 1500, {}, DOWN, 500, "500.000000 Hz",
         "[5]00.000000", '5'},
        {"10.5 Hz down on the 1 takes 1", 1, 10.5, {L}, DOWN, 9.5, "9.500000 Hz", "[9].500000", '9'},
        {"past the last digit up multiplies by ten", 1, 1000, {R, R, R, R, R, R, R}, UP, 10000, "10.000000kHz",
         "10.000000[k]", 'k'},
        {"past the last digit down divides by ten", 1, 1000, {R, R, R, R, R, R, R}, DOWN, 100, "100.000000 Hz",
         "100.000000[ ]", ' '},
        {"a micro-hertz decade kHz does not show returns to the units digit", 1, 999.999999,
         {R, R, R, R, R, R}, UP, 1000, "1.000000kHz", "[1].000000", '1'},
        {"a clamp to a lower decade returns to the units digit", 1, 20000, {L}, UP, 30000, "500.000000 Hz",
         "50[0].000000", '0', 500},
        {"period on the tenth of a millisecond", 2, 0.0025, {R}, DOWN, 0.0024, "2.400000ms", "2.[4]00000", '4'},
        {"exactly 1 ms period does not step down", 2, 0.001, {}, DOWN, 0.001, "1.000000ms", "[1].000000", '1'},
        {"a period past its digits stays past", 2, 5e-18, {R, R, R, R, R, R, R}, DOWN, 5e-19, "0.000000 s",
         "0.000000[ ]", ' '},
        {"a delay below a nanosecond returns to the units digit", 16, 5e-18, {R, R, R, R, R, R, R}, DOWN, 5e-19,
         "0.000000 s", "[0].000000", '0'},
        {"burst period across the second", 50, 0.9995, {}, UP, 1.0005, "1.000500 s", "1.00[0]500", '0'},
    });
}

TEST_F(UiLibParaShow, KnobStepsOnAmplitudesAndLevels)
{
    run_knob_cases({
        {"999 mVpp up keeps the millivolt decade", 3, 0.999, {}, UP, 1.0, "1.000 Vpp", "1.00[0]", '0'},
        {"exactly 1 Vpp does not step down", 3, 1.0, {}, DOWN, 1.0, "1.000 Vpp", "[1].000", '1'},
        {"exactly 1 dBm steps down", 5, 1.0, {}, DOWN, 0.0, "0.000dBm", "[0].000", '0'},
        {"-1.5 V offset up goes to the tenths first", 7, -1.5, {}, UP, -0.5, "-500.0mVdc", "-[5]00.0", '5'},
        {"exactly 1 V offset steps down to 0", 7, 1.0, {}, DOWN, 0.0, "0.000 Vdc", "[0].000", '0'},
        {"a level in millivolts keeps its cursor on the 1", 7, 0.0015, {}, DOWN, 0.0005, "0.5mVdc", "[0].5", '0'},
        {"-10.5 V up on the leading 1 adds 1", 7, -10.5, {L}, UP, -9.5, "-9.500 Vdc", "-[9].500", '9'},
        {"-1.000 V high level up to 0", 6, -1.0, {}, UP, 0.0, "0.000 V", "[0].000", '0'},
        {"a negative low level down grows", 8, -1.25, {R}, DOWN, -1.35, "-1.350 V", "-1.[3]50", '3'},
        {"harmonic amplitude 1.5 Vpp down goes to the tenths", 25, 1.5, {}, DOWN, 0.5, "500.0mVpp", "[5]00.0", '5'},
    });
}

TEST_F(UiLibParaShow, KnobStepsOnPercentPhaseCyclesAndCounter)
{
    run_knob_cases({
        {"duty stops on its last decimal", 10, 50, {R, R, R, R, R}, UP, 50.001, "50.001 %", "50.00[1]", '1'},
        {"exactly 1 % symmetry steps down", 11, 1, {}, DOWN, 0, "0.0 %", "[0].0", '0'},
        {"exactly 1 % AM depth does not step down", 28, 1, {}, DOWN, 1, "1.0 %", "[1].0", '1'},
        {"phase on the tenths", 9, 12.34, {R}, UP, 12.44, "12.44" + kDegree, "12.[4]4", '4'},
        {"a phase of 360 or more returns to the units digit", 9, 359.95, {R}, UP, 360.05, "360.05" + kDegree,
         "36[0].05", '0'},
        {"cycles stay on their units digit", 51, 5, {R, R}, UP, 6, "6Cycle", "[6]", '6'},
        {"10 cycles up on the tens", 51, 10, {L}, UP, 20, "20Cycle", "[2]0", '2'},
        {"exactly 1 cycle does not step down", 51, 1, {}, DOWN, 1, "1Cycle", "[1]", '1'},
        {"reference frequency stops on its last decimal", 59, 1e7, {R, R, R, R, R, R, R, R}, UP, 10000001,
         "10.000001MHz", "10.00000[1]", '1'},
        {"exactly 1 V trigger level steps down", 60, 1, {}, DOWN, 0, "0.000 V", "[0].000", '0'},
        {"a counter reading past its digits", 55, 1234.5, {R, R, R, R, R, R}, UP, 12345, "12.34500kHz",
         "12.34500[k]", 'k'},
    });
}

// The arrow keys' limits, and what they refuse.
TEST_F(UiLibParaShow, ArrowKeysStayWithinTheirLimits)
{
    const struct {
        ui_lib_para_id_t id;
        double value;
        std::vector<int> keys;
        const char* cursor;
        int zone;
    } cases[] = {
        {1, 1234.5, {L, L, L, L, L}, "[1].234500", 0},        // stops on the leading digit
        {1, 1234.5, {R, R, R, R, R, R, R, R}, "1.234500[k]", 2},  // one place past the digits
        {1, 1234.5, {R, R, R}, "1.23[4]500", 1},
        {10, 50, {R, R, R, R, R}, "50.00[0]", 1},             // duty: the last decimal
        {43, 5, {R, R, R}, "5.[0]", 1},                      // duty deviation likewise
        {51, 25, {R, L, L, L}, "[2]5", 0},                   // cycles: never right of the units
        {107, 123456, {R, R}, "12345[6]", 0},               // a DAC code has no decimals
        {2, 0.5, {R, R, R, R, R, R, R}, "500.000000[m]", 2},
    };
    for (const auto& c : cases) {
        in_ui([&] {
            focus(c.id, c.value);
            for (int key : c.keys) {
                ASSERT_EQ(ui_lib_if_move_cursor(key), 1);
            }
            const ui_lib_para_data_t& r = record(c.id);
            EXPECT_EQ(marked(r), c.cursor) << c.id;
            EXPECT_EQ(r.cursor_zone, c.zone) << c.id;
        });
    }
    in_ui([] {
        focus(1, 1000);
        ASSERT_EQ(ui_lib_if_move_cursor(R), 1);
        EXPECT_EQ(record(1).cursor_exp, 2) << "the 100 Hz digit";
        std::string out = stdout_of([] { EXPECT_EQ(ui_lib_if_move_cursor(21), 0); });
        EXPECT_NE(out.find("[ERROR][UI_LIB]ui_lib_if_move_cursor(key=21) UI Key ID error!\n"), std::string::npos) << out;
        EXPECT_EQ(marked(record(1)), "1.[0]00000");
        ASSERT_EQ(ui_lib_if_reset_cursor(), 1);
        EXPECT_EQ(marked(record(1)), "[1].000000");
        // Another key turns nothing.
        double sent = 0;
        EXPECT_EQ(ui_lib_if_get_knob_value(21, &sent), 1);
        EXPECT_DOUBLE_EQ(sent, 1000);

        // Without a focused parameter nothing moves or turns.
        ui_lib_data_instance()->para.focus_id = PARA_NOTHING;
        char ch = 0;
        uint16_t px = 0;
        int x = 0, y = 0;
        EXPECT_EQ(ui_lib_if_move_cursor(R), 0);
        EXPECT_EQ(ui_lib_if_reset_cursor(), 0);
        EXPECT_EQ(ui_lib_if_get_knob_value(UP, &sent), 0);
        EXPECT_EQ(ui_lib_if_save_cursor_exp(), 0);
        EXPECT_EQ(ui_lib_if_restore_cursor(1.0), 0);
        EXPECT_EQ(ui_lib_if_get_cursor_char(&ch), 0);
        EXPECT_EQ(ui_lib_if_get_cursor_offset(&px), 0);
        EXPECT_EQ(ui_lib_if_get_focus_value_pos(&x, &y), 0);
        EXPECT_EQ(ui_lib_if_get_focus_input_pos(&x, &y), 0);
    });
}

// Every parameter's fixed row, as the panel's table gives them.
TEST_F(UiLibParaShow, EveryParameterHasItsPanelRow)
{
    std::map<int, int> rows;
    const std::vector<std::vector<int>> listed = {
        {1, 2, 21},  {3, 4, 5, 6, 17}, {7, 8, 18, 20}, {9, 12, 13, 19}, {10, 11, 14, 15, 22, 24}, {16, 23},
        {25, 26, 105}, {27, 106}, {28, 31, 33, 35, 36, 37, 41, 44, 49},
        {29, 30, 32, 34, 38, 40, 42, 43, 45, 48, 51, 52, 53, 54}, {39, 46, 47, 50}, {55, 56}, {57, 58}, {61}, {62},
        {59, 60},
    };
    for (size_t row = 0; row < listed.size(); ++row) {
        for (int id : listed[row]) {
            rows[id] = static_cast<int>(row);
        }
    }
    for (int id : {99, 102}) rows[id] = 17;
    rows[108] = 18;
    for (int id : {100, 103, 107}) rows[id] = 19;
    rows[101] = 21;
    rows[104] = 21;  // away from the channel-function page
    for (int i = 0; i < 6; ++i) {
        rows[63 + i] = rows[69 + i] = 23 + i;
        rows[75 + i] = rows[81 + i] = 29 + i;
        rows[87 + i] = 35 + i;
        rows[93 + i] = 41 + i;
    }
    ASSERT_EQ(rows.size(), 108u) << "the table names every id once";
    in_ui([&] {
        for (int id = 1; id <= UI_LIB_PARA_LAST; ++id) {
            uint16_t row = 99;
            ASSERT_EQ(ui_lib_if_get_para_show_line(&row, static_cast<ui_lib_para_id_t>(id)), 1) << id;
            EXPECT_EQ(row, rows[id]) << id;
        }
        uint16_t row = 99;
        EXPECT_EQ(ui_lib_if_get_para_show_line(&row, 0), 0);
        EXPECT_EQ(ui_lib_if_get_para_show_line(&row, 109), 0);
        EXPECT_EQ(ui_lib_if_get_para_show_line(nullptr, 1), 0);
        EXPECT_EQ(row, 99);
    });
}

// The phase deviation's row, and the rows' value places, by menu.
TEST_F(UiLibParaShow, RowsAndPlacesByMenu)
{
    const struct {
        uint16_t menu, last;  // opened after the last one
        ui_lib_para_id_t id;
        int row, x, y;
    } cases[] = {
        {2, 0, 104, 21, 280, 135},   {62, 2, 104, 19, 280, 85},   {24, 62, 104, 19, 280, 85},
        {24, 2, 104, 21, 280, 135},  {95, 62, 104, 21, 280, 135}, {2, 0, 1, 0, 340, 10},
        {2, 0, 27, 7, 340, 178},     {2, 0, 28, 8, 106, 130},     {2, 0, 39, 10, 106, 178},
        {2, 0, 55, 11, 340, 10},     {2, 0, 62, 14, 340, 10},     {2, 0, 59, 15, 145, 170},
        {2, 0, 99, 17, 280, 35},     {62, 2, 99, 17, 280, 85},    {2, 0, 108, 18, 280, 60},
        {24, 62, 101, 21, 280, 85},  {2, 62, 101, 21, 280, 135},
    };
    for (const auto& c : cases) {
        in_ui([&] {
            ui_lib_if_switch_menu(c.last);
            ui_lib_if_switch_menu(c.menu);
            const std::string at = "menu " + std::to_string(c.menu) + " id " + std::to_string(c.id);
            uint16_t row = 99;
            ASSERT_EQ(ui_lib_if_get_para_show_line(&row, c.id), 1) << at;
            EXPECT_EQ(row, c.row) << at;
            int x = -1, y = -1;
            EXPECT_EQ(ui_lib_if_get_value_pos(c.id, &x, &y), 1) << at;
            EXPECT_EQ(x, c.x) << at;
            EXPECT_EQ(y, c.y) << at;
            EXPECT_EQ(ui_lib_if_get_para_input_pos(c.id, &x, &y), 1) << at;
            EXPECT_EQ(x, c.x - 5) << at;
            EXPECT_EQ(y, c.y + 24) << at;
            ui_lib_data_instance()->para.focus_id = c.id;
            EXPECT_EQ(ui_lib_if_get_focus_input_pos(&x, &y), 1) << at;
            EXPECT_EQ(x, c.x - 5) << at;
            EXPECT_EQ(ui_lib_if_get_focus_value_pos(&x, &y), 1) << at;
            EXPECT_EQ(y, c.y) << at;
            // Putting it into its row.
            ASSERT_EQ(ui_lib_if_clear_para_show(), 1);
            ASSERT_EQ(ui_lib_if_set_para_show(c.id), 1) << at;
            EXPECT_EQ(ui_lib_if_get_show_para_id(row), c.id) << at;
            ui_lib_data_instance()->para.focus_id = PARA_NOTHING;
        });
    }
    in_ui([] {
        ui_lib_if_switch_menu(2);
        // The counter's statistics have no place on the panel.
        int x = -1, y = -1;
        std::string out = stdout_of([&] { EXPECT_EQ(ui_lib_if_get_value_pos(63, &x, &y), 0); });
        EXPECT_NE(out.find("[INFO]:\33[0mui_lib_if_get_value_pos():line="), std::string::npos) << out;
        EXPECT_NE(out.find(":get focus para show position fail. pos(0,0)\n"), std::string::npos) << out;
        EXPECT_EQ(x, 0);
        EXPECT_EQ(y, 0);
        EXPECT_EQ(ui_lib_if_get_para_input_pos(98, &x, &y), 0);
        out = stdout_of([&] { EXPECT_EQ(ui_lib_if_get_value_pos(1, nullptr, &y), 0); });
        EXPECT_TRUE(ui_test::has_error_line(out, "ui_lib_if_get_value_pos", "p_x=(nil); p_y=0x")) << out;
        // An id without a row is not put anywhere.
        ASSERT_EQ(ui_lib_if_clear_para_show(), 1);
        for (ui_lib_para_id_t id : {0, 109}) {
            out = stdout_of([&] { EXPECT_EQ(ui_lib_if_set_para_show(id), 0) << id; });
            EXPECT_NE(out.find("[WARNNING]:\33[0mui_lib_if_set_para_show():line="), std::string::npos) << out;
            EXPECT_NE(out.find(":ret = 0;line = 0;\n"), std::string::npos) << out;
        }
        for (uint16_t row = 0; row < UI_LIB_PARA_ID_SUM; ++row) {
            EXPECT_EQ(ui_lib_if_get_show_para_id(row), PARA_NOTHING) << row;
        }
    });
}

// A row's text is its parameter read again from the configuration; no
// keypad entry is ever active yet.
TEST_F(UiLibParaShow, RowTextsReadTheirParameterAgain)
{
    in_ui([] {
        // A value the configuration does not hold: the re-read replaces it.
        ASSERT_EQ(ui_lib_if_set_para_show_value(19, 2500), 1);
        ASSERT_EQ(ui_lib_if_set_show_para(3, 19), 1);
        ui_lib_data_instance()->para.focus_id = 19;
        EXPECT_EQ(ui_lib_if_check_num_input_row(3), 0);
        const char* text = ui_lib_if_get_show_value_str(3);
        ASSERT_NE(text, nullptr);
        const std::string shown = text;
        EXPECT_NE(shown, "2.500000kHz");
        ASSERT_EQ(ui_lib_if_update_para_from_cfg(19), 1);
        EXPECT_EQ(shown, ui_lib_if_get_show_str(3));
        EXPECT_EQ(ui_lib_if_get_show_value_str(UI_LIB_PARA_ID_SUM), nullptr);
        EXPECT_EQ(ui_lib_if_check_num_input_row(UI_LIB_PARA_ID_SUM), 0);
    });
}

// The width of what a value text shows left of its n-th digit (0 the
// first; past the last digit, everything up to the unit), measured on the
// text itself in the font given.
uint16_t width_before_digit(const char* text, int n, const GUI_FONT* font)
{
    const GUI_FONT* before = GUI_SetFont(font);
    int digits = 0;
    size_t head_size = 0;
    for (size_t i = 0; text[i] != '\0'; ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            if (digits++ == n) {
                head_size = i;
                break;
            }
            head_size = i + 1;
        }
    }
    uint16_t width = 0;
    const std::string head(text, head_size);
    ui_lib_get_string_pixel_width(&width, head.c_str());
    GUI_SetFont(before);
    return width;
}

// The cursor's offset is the width of the text left of its digit in the
// font that paints the row: separators, the sign and the decimal mark
// included, no separator after the last decimal.
TEST_F(UiLibParaShow, CursorOffsetMatchesTheShownText)
{
    const struct {
        int separator;  // 0 none, 1 ',', 2 a blank
        ui_lib_para_id_t id;
        double value;
        int rights;     // arrow keys right from the units digit
        int lefts;
        int digit;      // the cursor's digit, counted from the first shown
        int font;       // the layout font that paints the row
    } cases[] = {
        {0, 1, 1000, 0, 0, 0, 3},        {0, 1, 1000, 1, 0, 1, 3},        {0, 1, 1000, 7, 0, 7, 3},
        {1, 1, 12345678900, 0, 0, 4, 3}, {1, 1, 12345678900, 0, 3, 1, 3}, {1, 1, 12345678900, 0, 4, 0, 3},
        {1, 1, 12345678900, 4, 0, 8, 3}, {1, 1, 12345678900, 7, 0, 11, 3}, {2, 1, 12345678900, 7, 0, 11, 3},
        {2, 1, 12345678900, 2, 0, 6, 3}, {0, 7, -1.5, 1, 0, 1, 3},
        {1, 7, -1234.5, 0, 0, 3, 3},   {0, 59, 1e7, 2, 0, 3, 7},       {1, 60, -1.25, 2, 0, 2, 7},
    };
    for (const auto& c : cases) {
        in_ui([&] {
            ASSERT_EQ(ui_lib_if_set_number_format_separator(c.separator), 1);
            focus(c.id, c.value);
            for (int i = 0; i < c.rights; ++i) {
                ASSERT_EQ(ui_lib_if_move_cursor(R), 1);
            }
            for (int i = 0; i < c.lefts; ++i) {
                ASSERT_EQ(ui_lib_if_move_cursor(L), 1);
            }
            const ui_lib_para_data_t& r = record(c.id);
            uint16_t px = 0;
            ASSERT_EQ(ui_lib_if_get_cursor_offset(&px), 1);
            EXPECT_EQ(px, width_before_digit(r.show_str, c.digit, &pui_layout_font[c.font]))
                << c.id << " " << r.show_str << " " << marked(r);
        });
    }
    // The two fonts measure differently, so the row's font matters.
    in_ui([] {
        const char* text = "12.345678MHz";
        EXPECT_NE(width_before_digit(text, 8, &pui_layout_font[3]), width_before_digit(text, 8, &pui_layout_font[7]));
    });
}

// A value so small that it shows as zeros ("-0.0...") has no minus sign;
// a shown negative value keeps it.
TEST_F(UiLibParaShow, AValueShownAsZeroHasNoMinusSign)
{
    in_ui([] {
        ASSERT_EQ(ui_lib_if_set_para_show_value(7, -1e-7), 1);
        ui_lib_para_data_t& r = record(7);
        EXPECT_EQ(r.value_str[0], '-') << r.value_str;
        EXPECT_EQ(r.sign, '+') << r.show_str;
        ASSERT_EQ(ui_lib_if_set_para_show_value(7, -0.5), 1);
        EXPECT_EQ(r.sign, '-') << r.show_str;
    });
}

// Numbers longer than the 18-place digit string keep their most significant
// digits; the texts stay within their sizes and the cursor within the
// digits, on the right decade.
TEST_F(UiLibParaShow, LongValuesStayInsideTheirTexts)
{
    in_ui([] {
        ASSERT_EQ(ui_lib_if_set_number_format_separator(1), 1);
        // 1e12 Ms: 13 integer digits and 6 decimals.
        focus(2, 1e18);
        ui_lib_para_data_t& r = record(2);
        EXPECT_STREQ(r.value_str, "1000000000000.000000");
        EXPECT_STREQ(r.show_str, "1,000,000,000,000.000,000Ms");
        EXPECT_EQ(std::string(r.digit_str, 18), "100000000000000000");
        EXPECT_EQ(marked(r), "100000000000[0].00000");
        ASSERT_EQ(ui_lib_if_save_cursor_exp(), 1);
        EXPECT_EQ(r.cursor_exp, 6);
        double sent = 0;
        ASSERT_EQ(ui_lib_if_get_knob_value(UP, &sent), 1);
        EXPECT_DOUBLE_EQ(sent, 1e18 + 1e6);
        ASSERT_EQ(ui_lib_if_set_para_show_value(2, sent), 1);
        ASSERT_EQ(ui_lib_if_restore_cursor(sent), 1);
        EXPECT_EQ(r.cursor, 12) << "on the megaseconds again";
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(ui_lib_if_move_cursor(R), 1);
        }
        EXPECT_EQ(r.cursor, 17) << "the last digit kept";
        char ch = 0;
        ASSERT_EQ(ui_lib_if_get_cursor_char(&ch), 1);
        EXPECT_EQ(ch, r.digit_str[17]);
        uint16_t px = 0;
        EXPECT_EQ(ui_lib_if_get_cursor_offset(&px), 1);
        EXPECT_EQ(r.cursor, 17);
        ASSERT_EQ(ui_lib_if_save_cursor_exp(), 1);
        EXPECT_EQ(r.cursor_exp, 1) << "the fifth decimal of a megasecond";

        // 1e24 Ms: more integer digits than the string holds.
        focus(2, 1e30);
        EXPECT_EQ(std::strlen(r.value_str), 29u);
        EXPECT_LT(std::strlen(r.show_str), sizeof r.show_str);
        EXPECT_EQ(r.start, 0);
        EXPECT_EQ(r.cursor, 17);
        EXPECT_EQ(std::string(r.digit_str, 18), std::string(r.value_str, 18));
        ASSERT_EQ(ui_lib_if_save_cursor_exp(), 1);
        EXPECT_EQ(r.cursor_exp, 6 + 24 - 17 - 1) << "the kept digit's own decade";
        ASSERT_EQ(ui_lib_if_move_cursor(R), 1);
        EXPECT_EQ(r.cursor, 17);
        ASSERT_EQ(ui_lib_if_get_cursor_char(&ch), 1);
        EXPECT_EQ(ch, r.value_str[17]);
        EXPECT_EQ(ui_lib_if_get_cursor_offset(&px), 1);
        EXPECT_EQ(r.cursor, 17);
        // Back to a short value: the decade is not shown, the cursor goes
        // to the units digit.
        ASSERT_EQ(ui_lib_if_set_para_show_value(2, 2.5), 1);
        ASSERT_EQ(ui_lib_if_restore_cursor(2.5), 1);
        EXPECT_EQ(marked(r), "[2].500000");
    });
}

}  // namespace
