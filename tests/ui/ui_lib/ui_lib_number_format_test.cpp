// The number format: every format on integer, fractional, negative and
// short texts, the resets of an out-of-range point or separator, the
// separator's width, and the configuration's stored point through its map.
#include "ui/ui_lib/ui_lib_number_format.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/gui/GUI.h"
#include "platform/gui/GUI_Fonts.h"
#include "ui/ui_lib/ui_lib_id_map.h"

namespace {

// Formats one text and hands back what was written; a refusal is recorded as a failure but does
// not stop the test, so a loop over many texts still reports the rest.
std::string formatted(const ui_lib_number_format_t& format, const char* text)
{
    // The start value differs from every expected text, the empty one included, so an output that
    // was never written cannot pass for an empty result.
    std::string out = "unset";
    EXPECT_EQ(format.format_text(text, &out), 1);
    return out;
}

// The point has to be set before the separator: a point out of range clears the separator, so in
// the other order point 7 with separator 2 would end as format 0 instead of 2.
ui_lib_number_format_t with(int point, int separator)
{
    ui_lib_number_format_t format;
    format.set_point(point);
    format.set_separator(separator);
    return format;
}

TEST(UiLibNumberFormat, EachFormatOnEachKindOfText)
{
    // The order here fixes the columns of the table below. Groups of three count away from the
    // point on both sides, so "1234.5678" becomes "1,234.567,8"; "-123456" and "0.123" check that
    // no separator follows the sign or ends the text.
    const char* texts[] = {"1234.5678", "1234567", "-123456", "0.1234567", "123", "0.123", "1000", "-1234.5",
                           "-12",       "123456",  "",        "12.345678", "-0.000001"};
    // One row per format 0 to 5, one column per text.
    const char* expected[6][13] = {
        {"1234.5678", "1234567", "-123456", "0.1234567", "123", "0.123", "1000", "-1234.5", "-12", "123456", "",
         "12.345678", "-0.000001"},
        {"1,234.567,8", "1,234,567", "-123,456", "0.123,456,7", "123", "0.123", "1,000", "-1,234.5", "-12", "123,456",
         "", "12.345,678", "-0.000,001"},
        {"1 234.567 8", "1 234 567", "-123 456", "0.123 456 7", "123", "0.123", "1 000", "-1 234.5", "-12", "123 456",
         "", "12.345 678", "-0.000 001"},
        {"1234,5678", "1234567", "-123456", "0,1234567", "123", "0,123", "1000", "-1234,5", "-12", "123456", "",
         "12,345678", "-0,000001"},
        {"1.234,567.8", "1.234.567", "-123.456", "0,123.456.7", "123", "0,123", "1.000", "-1.234,5", "-12", "123.456",
         "", "12,345.678", "-0,000.001"},
        {"1 234,567 8", "1 234 567", "-123 456", "0,123 456 7", "123", "0,123", "1 000", "-1 234,5", "-12", "123 456",
         "", "12,345 678", "-0,000 001"},
    };
    for (int point = 0; point < 2; ++point) {
        for (int separator = 0; separator < 3; ++separator) {
            const ui_lib_number_format_t format = with(point, separator);
            // Three separators per point: point 1 with separator 2 gives 1 * 3 + 2 = 5, the last
            // row.
            const int index = point * 3 + separator;
            // Stops the test on a mismatch, since the texts would then be compared with the wrong
            // row.
            ASSERT_EQ(format.get_format(), index);
            for (size_t t = 0; t < sizeof texts / sizeof texts[0]; ++t) {
                EXPECT_EQ(formatted(format, texts[t]), expected[index][t]) << "format " << index << " " << texts[t];
            }
        }
    }
    std::string out;
    // A missing text or a missing output is answered with 0.
    EXPECT_EQ(with(0, 1).format_text(nullptr, &out), 0);
    EXPECT_EQ(with(0, 1).format_text("1", nullptr), 0);
}

TEST(UiLibNumberFormat, OutOfRangeChoicesReset)
{
    // Each choice resets to 0 on its own: {1, 5} keeps point 1 and loses only the separator,
    // giving format 3, while {7, 2} loses the point and then still takes separator 2.
    struct {
        int point, separator;  // set in this order
        int want_point, want_separator, want_format;
    } cases[] = {
        {1, 2, 1, 2, 5}, {7, 2, 0, 2, 2}, {1, 5, 1, 0, 3}, {-1, 1, 0, 1, 1}, {0, -3, 0, 0, 0}, {1, 1, 1, 1, 4},
    };
    for (const auto& c : cases) {
        const ui_lib_number_format_t format = with(c.point, c.separator);
        EXPECT_EQ(format.get_point(), c.want_point) << c.point << "," << c.separator;
        EXPECT_EQ(format.get_separator(), c.want_separator) << c.point << "," << c.separator;
        EXPECT_EQ(format.get_format(), c.want_format) << c.point << "," << c.separator;
    }
    // A bad point also clears the separator already chosen.
    ui_lib_number_format_t format = with(1, 2);
    format.set_point(7);
    EXPECT_EQ(format.get_point(), 0);
    EXPECT_EQ(format.get_separator(), 0);
    EXPECT_EQ(format.get_format(), 0);
    // The separator starts at 1 so that the 0 expected below, meaning no separator character, must
    // really have been written.
    char point = 0, separator = 1;
    EXPECT_EQ(format.get_curr_chars(&point, &separator), 1);
    EXPECT_EQ(point, '.');
    EXPECT_EQ(separator, 0);
    // Rows run from 0 to 5, so 6 and -1 are the nearest indexes on either side that must be
    // refused.
    EXPECT_EQ(format.set_format_row(6, '.', ','), 0);
    EXPECT_EQ(format.get_format_row(-1, &point, &separator), 0);
}

TEST(UiLibNumberFormat, TheSeparatorWidthInTheCurrentFont)
{
    // Widths are measured in the current font, so it is selected before the expected widths are
    // taken.
    GUI_SetFont(&GUI_Font_gb16_hz);
    const int widths[6] = {0, GUI_GetCharDistX(','), GUI_GetCharDistX(' '), 0, GUI_GetCharDistX('.'),
                           GUI_GetCharDistX(' ')};
    // A zero width stands for "no separator" in the loop, so the font must give the comma a real
    // one.
    ASSERT_GT(widths[1], 0);
    for (int index = 0; index < 6; ++index) {
        // Splits the index back into its choices: 4 gives point 1 and separator 1, the '.' of the
        // fifth entry.
        const ui_lib_number_format_t format = with(index / 3, index % 3);
        // Formats 0 and 3 answer 0 yet still write a width of 0, which the 99 makes visible.
        uint16_t width = 99;
        EXPECT_EQ(format.get_separator_width(&width), widths[index] == 0 ? 0 : 1) << index;
        EXPECT_EQ(width, widths[index]) << index;
    }
}

// The configuration stores the point as 1 dot, 0 comma; the UI's map turns
// it into the format's own 0 '.', 1 ','.
TEST(UiLibNumberFormat, TheStoredPointReachesTheFormatThroughItsMap)
{
    ui_lib_init_id_maps();
    for (int stored : {1, 0}) {
        int ui_point = -1;
        ASSERT_EQ(ui_lib_point_cfg_to_ui(&stored, &ui_point), 1);
        // These setters change the shared format that the instance call below returns, so each
        // round sets both choices again.
        ASSERT_EQ(ui_lib_if_set_number_format_point(ui_point), 1);
        ASSERT_EQ(ui_lib_if_set_number_format_separator(1), 1);
        std::string out;
        ui_lib_number_format_instance()->format_text("1234.5", &out);
        EXPECT_EQ(out, stored == 1 ? "1,234.5" : "1.234,5") << stored;
        int point = -1, separator = -1;
        EXPECT_EQ(ui_lib_if_get_number_format_point(&point), 1);
        EXPECT_EQ(ui_lib_if_get_number_format_separator(&separator), 1);
        EXPECT_EQ(point, stored == 1 ? 0 : 1);
        EXPECT_EQ(separator, 1);
        int back = -1;
        ui_lib_point_ui_to_cfg(&point, &back);
        // The way back must restore the stored value: 1 becomes point 0 and returns as 1.
        EXPECT_EQ(back, stored);
    }
    EXPECT_EQ(ui_lib_if_get_number_format_point(nullptr), 0);
    EXPECT_EQ(ui_lib_if_get_number_format_separator(nullptr), 0);
}

}  // namespace
