// Value formatting: the display prefix across its thresholds and signs, the
// number writers, the keypad's entry text, unit exponents, text widths in
// the kit's font, and the remote menu codes' map.
#include "ui/ui_lib/ui_lib_format.h"

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "platform/gui/GUI.h"
#include "platform/gui/GUI_Fonts.h"
#include "tests/support/log_capture.h"
#include "ui/ui_lib/ui_lib_scpi_ui_menu.h"

namespace {

// Calls the formatting helpers and the remote menu map directly and compares their return codes,
// texts and numbers with fixed tables. The function here runs a callable without captures and
// returns what it printed, for the helpers that report on the console. The width checks depend on
// the font selected before them. The menu checks share one map that outlives each test, so they
// fill it before looking anything up.
std::string stdout_of(void (*run)())
{
    ::testing::internal::CaptureStdout();
    run();
    return ::testing::internal::GetCapturedStdout();
}

TEST(UiLibFormat, ThePrefixPutsTheValueBetweenOneAndAThousand)
{
    // Unit 8 is the base unit and each step up or down is a factor of 1000, so 0.0015 becomes 1.5
    // in unit 7. Nothing lies above unit 10, which is why -2.5e9 shows as -2500 there instead of
    // moving on.
    struct {
        double value;
        int unit;
        double shown;
    } cases[] = {
        {1000, 9, 1},
        {999.99, 8, 999.99},
        {0.0015, 7, 1.5},
        {2.5e-8, 5, 25},
        {0, 8, 0},
        {-0.002, 7, -2},
        {1e7, 10, 10},
        {-2.5e9, 10, -2500},
        {999999.0, 9, 999.999},
        {-1000, 9, -1},
        {1, 8, 1},
        {-1, 8, -1},
        {0.999, 7, 999},
        {-0.001, 7, -1},
        {1e-3, 7, 1},
        {1e-6, 6, 1},
        {-5e-6, 6, -5},
        {1e-9, 5, 1},
        // The added 1e-10 lowers the nano threshold to 0.9e-9.
        {0.9e-9, 5, 0.9},
        {-0.9e-9, 5, -0.9},
        // Positive values below 1e-10 stay in the base unit, negative ones
        // go to pico.
        {5e-11, 8, 5e-11},
        {-5e-11, 4, -50},
        {1e-10, 4, 100},
        {5e-10, 4, 500},
        {1e300, 10, 1e294},
        {-1e300, 10, -1e294},
    };
    for (const auto& c : cases) {
        const ui_lib_show_value_t shown = ui_lib_common_value_change_show(c.value);
        EXPECT_EQ(shown.unit_id, c.unit) << c.value;
        EXPECT_DOUBLE_EQ(shown.value, c.shown) << c.value;
    }
}

TEST(UiLibFormat, PicoIsReportedOnTheConsole)
{
    const std::string pico = stdout_of([] { ui_lib_common_value_change_show(3e-10); });
    // The text is matched in two pieces because the source line number printed between them
    // changes whenever the formatter is edited.
    EXPECT_NE(pico.find("\33[34m[INFO]:\33[0mui_lib_common_value_change_show():line="), std::string::npos) << pico;
    EXPECT_NE(pico.find(":UI_UNIT_PICO\n"), std::string::npos) << pico;
    EXPECT_EQ(stdout_of([] { ui_lib_common_value_change_show(3e-9); }), "");
}

TEST(UiLibFormat, TheWritersPrintAsPrintfDoes)
{
    char text[32];
    // 2.5, 3.5 and 0.125 are exact in binary, so they are true ties and round to the even digit:
    // "2", "4" and "0.12".
    struct {
        double value;
        const char* integer;
        int precision;
        const char* fixed;
    } cases[] = {
        {2.5, "2", 3, "2.500"},  {3.5, "4", 0, "4"},           {-2.5, "-2", 1, "-2.5"},
        {0.125, "0", 2, "0.12"}, {1230000, "1230000", 6, "1230000.000000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui_lib_common_float_to_integer_string(text, sizeof text, c.value), 1);
        EXPECT_STREQ(text, c.integer) << c.value;
        EXPECT_EQ(ui_lib_common_float_to_float_string_by_precision(text, sizeof text, c.value, c.precision), 1);
        EXPECT_STREQ(text, c.fixed) << c.value;
    }
    // Each text is nine characters long, so the decimals give way to the integer digits and the
    // sign: 1.5 gets seven decimals, 12.345 and -3.25 get six. With eight integer digits a space
    // stands where the point would be.
    struct {
        double value;
        const char* text;
    } eight_digits[] = {
        {1.5, "1.5000000"}, {12.345, "12.345000"}, {-3.25, "-3.250000"}, {12345678, "12345678 "}, {0, "0.0000000"},
    };
    for (const auto& c : eight_digits) {
        EXPECT_EQ(ui_lib_common_float_to_float_by_changed_precision(text, sizeof text, c.value), 1);
        EXPECT_STREQ(text, c.text) << c.value;
    }
    // A destination too small is cut, never overrun.
    char small[4];
    // The full text "123456.00" needs ten bytes; four hold three characters and the terminator.
    ui_lib_common_float_to_float_string_by_precision(small, sizeof small, 123456.0, 2);
    EXPECT_STREQ(small, "123");
}

TEST(UiLibFormat, ANullDestinationIsRefusedWithTheErrorLine)
{
    const std::string out = stdout_of([] {
        EXPECT_EQ(ui_lib_common_float_to_integer_string(nullptr, 8, 1.0), 0);
        EXPECT_EQ(ui_lib_common_float_to_float_string_by_precision(nullptr, 8, 1.0, 2), 0);
        EXPECT_EQ(ui_lib_common_float_to_float_by_changed_precision(nullptr, 8, 1.0), 0);
    });
    for (const char* name : {"ui_lib_common_float_to_integer_string", "ui_lib_common_float_to_float_string_by_precision",
                             "ui_lib_common_float_to_float_by_changed_precision"}) {
        EXPECT_NE(out.find(std::string("func:\33[0m") + name + "\33[31m line:"), std::string::npos) << name;
    }
    // The names alone would not reveal a line printed twice, so the lines are counted too: one for
    // each refused call.
    size_t lines = 0;
    for (size_t at = out.find("dest = NULL\n"); at != std::string::npos; at = out.find("dest = NULL\n", at + 1)) {
        ++lines;
    }
    EXPECT_EQ(lines, 3u) << out;
}

TEST(UiLibFormat, TheEntryTextReadsSignDigitsAndPoints)
{
    // The underscore adds nothing to the value, and reading stops at a letter, so "12a34" gives
    // 12. In "3.2.5" both decimals count as tenths: 3 + 0.2 + 0.5 = 3.7.
    struct {
        const char* text;
        double value;
    } cases[] = {
        {"-12.5_", -12.5}, {"+.25", 0.25}, {"7", 7},     {"", 0},        {"_", 0},         {"-", 0},
        {"0.001", 0.001},  {"12.", 12},    {"-0.5", -0.5}, {"3.2.5", 3.7} /* a second point counts its decimals anew */, {"12a34", 12}, {"123456789", 123456789},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(ui_lib_common_string_to_double(c.text), c.value) << c.text;
    }
    EXPECT_EQ(ui_lib_common_string_to_double(nullptr), 0.0);
}

TEST(UiLibFormat, UnitExponentsAndTheBaseUnit)
{
    // Indexed by unit id: 5 to 10 climb from -9 to 6 in threes, 14 also means thousandths, and the
    // other ids leave a value unscaled.
    const int exponents[19] = {0, 0, 0, 0, 0, -9, -6, -3, 0, 3, 6, 0, 0, 0, -3, 0, 0, 0, 0};
    for (int unit = 0; unit < 19; ++unit) {
        EXPECT_EQ(ui_lib_get_unit_exponent(static_cast<uint8_t>(unit)), exponents[unit]) << unit;
        EXPECT_DOUBLE_EQ(ui_lib_value_to_base_unit(3, static_cast<uint8_t>(unit)), 3 * std::pow(10, exponents[unit]))
            << unit;
    }
    // The loop computes its expectation from the exponent table; these literals pin the results
    // independently of that formula.
    EXPECT_DOUBLE_EQ(ui_lib_value_to_base_unit(3, 9), 3000);
    EXPECT_DOUBLE_EQ(ui_lib_value_to_base_unit(3, 8), 3);
    EXPECT_DOUBLE_EQ(ui_lib_value_to_base_unit(3, 14), 0.003);
    EXPECT_DOUBLE_EQ(ui_lib_value_to_base_unit(250, 5), 2.5e-7);
}

TEST(UiLibFormat, WidthsCountATwoByteCharacterAsOneGlyph)
{
    // Widths are those of the current font, so it must be selected before anything is measured.
    GUI_SetFont(&GUI_Font_gb16_hz);
    const uint16_t wide = static_cast<uint16_t>(GUI_GetCharDistX(0xD6D0));
    const uint16_t a = static_cast<uint16_t>(GUI_GetCharDistX('A'));
    // With equal widths the sums below could not tell which glyph was counted.
    ASSERT_GT(wide, a);
    uint16_t width = 0;
    // The literal is split because a hex escape takes in every hex digit that follows, and A is
    // one.
    EXPECT_EQ(ui_lib_get_string_pixel_width(&width, "\xD6\xD0"
                                                    "A"),
              1);
    EXPECT_EQ(width, wide + a);
    const char* text = "\xD6\xD0"
                       "A";
    const char* cursor = text;
    // The call moves the cursor within a two-byte character, so one further step reaches the A at
    // text + 2.
    EXPECT_EQ(ui_lib_get_char_pixel_width(&cursor), wide);
    EXPECT_EQ(cursor, text + 1) << "the cursor stays on the second byte";
    cursor = text + 3;
    EXPECT_EQ(ui_lib_get_char_pixel_width(&cursor), 0) << "at the terminator";

    // n is the index of the last byte included, and a character that has begun counts whole: 0 and
    // 1 both give the wide glyph, 2 adds the A. A negative n gives zero, and 40 stops at the
    // terminator.
    struct {
        int n;
        int width;
    } heads[] = {{-1, 0}, {0, wide}, {1, wide}, {2, wide + a}, {40, wide + a}};
    for (const auto& h : heads) {
        // The preset shows that a width of 0 was really written.
        width = 999;
        EXPECT_EQ(ui_lib_get_string_head_pixel_width(&width, text, h.n), 1);
        EXPECT_EQ(width, h.width) << h.n;
    }
    EXPECT_EQ(ui_lib_get_string_pixel_width(nullptr, "A"), 0);
    EXPECT_EQ(ui_lib_get_string_pixel_width(&width, nullptr), 0);
    EXPECT_EQ(ui_lib_get_string_head_pixel_width(&width, nullptr, 3), 0);
}

TEST(UiLibFormat, TheNewlineCheck)
{
    EXPECT_EQ(ui_lib_check_string_has_newline("Output\nSetup"), 1);
    EXPECT_EQ(ui_lib_check_string_has_newline("Output"), 0);
    EXPECT_EQ(ui_lib_check_string_has_newline(""), 0);
    EXPECT_EQ(ui_lib_check_string_has_newline(nullptr), 0);
}

TEST(UiLibScpiUiMenu, EveryCodeFindsItsMenu)
{
    ui_lib_init_scpi_ui_menu_map();
    ui_lib_scpi_ui_menu_t* map = ui_lib_scpi_ui_menu_instance();
    ASSERT_EQ(map, ui_lib_scpi_ui_menu_instance());
    for (int code = 0; code <= 100; ++code) {
        int expected = -1;
        // Code 2 maps to menu 0 and 66 to 64, but 67 maps to 66, so no code leads to menu 65, nor
        // to 42 because 44 is left out. Codes 0, 1, 44 and 100 are found as well, with -1 as their
        // menu.
        if ((code >= 2 && code <= 43) || (code >= 45 && code <= 66)) {
            expected = code - 2;
        } else if (code >= 67 && code <= 99) {
            expected = code - 1;
        }
        int id = -99;
        EXPECT_EQ(ui_lib_scpi_ui_menu_find(map, code, &id), 1) << code;
        EXPECT_EQ(id, expected) << code;
    }
    // A second fill or a later pair keeps the first.
    ui_lib_init_scpi_ui_menu_map();
    // Registering a code already present still returns 1, so success does not mean the new menu
    // was stored.
    EXPECT_EQ(ui_lib_scpi_ui_menu_register(map, 44, 7), 1);
    int id = -99;
    ui_lib_scpi_ui_menu_find(map, 44, &id);
    EXPECT_EQ(id, -1);
}

TEST(UiLibScpiUiMenu, ACodeItLacksIsWarnedAbout)
{
    ui_lib_init_scpi_ui_menu_map();
    ui_lib_scpi_ui_menu_t* map = ui_lib_scpi_ui_menu_instance();
    for (int code : {101, -1, 1000}) {
        // A fresh capture for each code keeps an earlier warning from satisfying this check.
        vek_test::log_capture log;
        // A failed lookup must leave the caller's value alone, which 55 makes visible.
        int id = 55;
        EXPECT_EQ(ui_lib_scpi_ui_menu_find(map, code, &id), 0) << code;
        EXPECT_EQ(id, 55);
        EXPECT_TRUE(log.contains("cannot find scpi_menu_id = " + std::to_string(code) + ",you can register it firstly"))
            << code;
    }
    int id = 0;
    EXPECT_EQ(ui_lib_scpi_ui_menu_find(nullptr, 2, &id), 0);
    EXPECT_EQ(ui_lib_scpi_ui_menu_find(map, 2, nullptr), 0);
    EXPECT_EQ(ui_lib_scpi_ui_menu_register(nullptr, 2, 0), 0);
}

}  // namespace
