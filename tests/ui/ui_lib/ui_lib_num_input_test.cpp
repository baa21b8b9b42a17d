// The keypad's number entry: what a sequence of keys shows and parses to
// with the start-up key map, its limits (twelve characters, one point), the
// sign's toggle and deleting with the left arrow.
#include "ui/ui_lib/ui_lib_num_input.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The key ids of the start-up map: '0'..'9' are 9..18, '.' 7, the sign 8.
constexpr int kPoint = 7, kSign = 8, kDelete = -1;

int digit(char c) { return 9 + (c - '0'); }

// Keys from a script: digits, '.', 's' the sign, '<' delete, 'x' key 40.
std::vector<int> keys(const std::string& script)
{
    std::vector<int> out;
    for (char c : script) {
        out.push_back(c == '.' ? kPoint : c == 's' ? kSign : c == '<' ? kDelete : c == 'x' ? 40 : digit(c));
    }
    return out;
}

class UiLibNumInput : public ::testing::Test {
protected:
    UiLibNumInput()
    {
        for (int i = 0; i < 10; ++i) {
            entry_.set_key_map(i, 9 + i);
        }
        entry_.set_key_map(10, kPoint);
        entry_.set_key_map(11, kSign);
    }
    void type(const std::string& script)
    {
        for (int k : keys(script)) {
            if (k == kDelete) {
                entry_.delete_last();
            } else {
                entry_.add_key(k);
            }
        }
    }
    ui_lib_num_input_data entry_;
};

TEST_F(UiLibNumInput, KeysBuildTheTextAndItsValue)
{
    struct case_t {
        const char* script;
        const char* text;
        double value;
    };
    const case_t cases[] = {
        {"12.5", "12.5_", 12.5},
        {".5", ".5_", 0.5},
        {"1.2.5", "1.25_", 1.25},            // a second point is dropped
        {"1.<.5", "1.5_", 1.5},              // deleting the point allows a new one
        {"12s", "-12_", -12},
        {"12ss", "+12_", 12},                // the sign shows even as '+'
        {"12sss", "-12_", -12},
        {"s", "-_", 0},
        {"s<<", "-_", 0},                    // nothing typed: delete does nothing
        {"s7<", "-_", 0},
        {"123456789012", "123456789012_", 123456789012.0},
        {"1234567890123", "123456789012_", 123456789012.0},  // the 13th is dropped
        {"12345678901.2", "12345678901._", 12345678901.0},  // so is a point beyond 12
        {"x", "_", 0},                       // an unmapped key: active, no text
        {"25x0", "250_", 250},
        {"9<<3", "3_", 3},
    };
    for (const case_t& c : cases) {
        entry_.clear();
        type(c.script);
        EXPECT_EQ(entry_.is_active(), 1) << c.script;
        EXPECT_STREQ(entry_.show_text(), c.text) << c.script;
        EXPECT_DOUBLE_EQ(entry_.value(), c.value) << c.script;
    }
}

// Clearing ends the entry but keeps the key map; an index beyond the map
// changes nothing.
TEST_F(UiLibNumInput, ClearingEndsTheEntryAndKeepsTheKeyMap)
{
    type("4.2s");
    entry_.clear();
    EXPECT_EQ(entry_.is_active(), 0);
    EXPECT_STREQ(entry_.show_text(), "");
    EXPECT_EQ(entry_.value(), 0);
    entry_.set_key_map(12, digit('1'));  // ignored: '1' stays key 10
    entry_.set_key_map(-1, digit('1'));
    type("1");
    EXPECT_STREQ(entry_.show_text(), "1_");
    type(".");
    EXPECT_STREQ(entry_.show_text(), "1._");
}

}  // namespace
