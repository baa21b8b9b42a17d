// Parameter readers and answer writers, through commands that use them.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "remote/scpi_units.h"
#include "tests/remote/scpi_harness.h"

namespace {

using entries_t = std::vector<std::string>;

// The reply holds the answer items of the whole message run together, and the queue lists the
// expected errors, oldest first.
struct case_t {
    std::string message;
    std::string reply;
    entries_t queue;
};

void run_cases(const std::vector<case_t>& cases)
{
    for (const case_t& c : cases) {
        // A new harness for each case keeps queued errors and parser state from leaking into the
        // next one.
        scpi_harness_t h;
        EXPECT_EQ(h.run(c.message), c.reply) << "message: " << c.message;
        EXPECT_EQ(h.drain(), c.queue) << "message: " << c.message;
    }
}

TEST(ScpiParams, Integers)
{
    // Prefixes choose the base, so 0x1F is 31 and 017 is 15, and an empty item reads as 0. The
    // handler's parameter is optional, so none at all is no error. The harness puts nothing
    // between the answers of two commands: "1,2" and "3" show as "1,23".
    run_cases({
        {"TEST:INT 1,2,3", "1,2,3", {}},
        {"TEST:INT  -7 ,  8", "-7,8", {}},
        {"TEST:INT 0x1F,017", "31,15", {}},
        {"TEST:INT 1,,2", "1,0,2", {}},
        {"TEST:INT 1 2", "", {"-138,Suffix not allowed,TEST:INT "}},
        {"TEST:INT 5V", "", {"-138,Suffix not allowed,TEST:INT "}},
        {"TEST:INT abc", "", {"-138,Suffix not allowed,TEST:INT "}},
        {"TEST:INT", "", {}},
        // Parameters end at the command's own ';'.
        {"TEST:INT 1,2;INT 3", "1,23", {}},
        {"TEST:INT 4;*OPC?", "41", {}},
    });
}

TEST(ScpiParams, DoublesBooleansAndChoices)
{
    // Any nonzero number is true. A choice matches its short or its full form in either case and
    // answers its index in the list, so MAXI, which lies between the two forms, is refused.
    run_cases({
        {"TEST:DOUB 1.5e3", "1500.000000", {}},
        {"TEST:DOUB -0.25", "-0.250000", {}},
        {"TEST:DOUB 1.5V", "", {"-138,Suffix not allowed,TEST:DOUB "}},
        {"TEST:DOUB", "", {"-109,Missing parameter,TEST:DOUB\n"}},
        {"TEST:BOOL ON", "1", {}},
        {"TEST:BOOL off", "0", {}},
        {"TEST:BOOL 5", "1", {}},
        {"TEST:BOOL 0", "0", {}},
        {"TEST:BOOL MAYBE", "", {"-138,Suffix not allowed,TEST:BOOL "}},
        {"TEST:CHO MIN", "0", {}},
        {"TEST:CHO max", "1", {}},
        {"TEST:CHO MAXIMUM", "1", {}},
        {"TEST:CHO MAXI", "", {"-224,Illegal parameter value,TEST:CHO "}},
        {"TEST:CHO MINIMUMS", "", {"-224,Illegal parameter value,TEST:CHO "}},
    });
}

TEST(ScpiParams, NumbersHonourUnitSuffixes)
{
    // The meaning of M depends on the unit: 500MV is 0.5 volt, but 2MHZ is two million hertz.
    // Values print with six decimals, so 20NS shows as zero. A parameter the handler leaves
    // unread, as in "1HZ,2", queues -108 after the answer has gone out.
    run_cases({
        {"TEST:NUMB 10 KHZ", "10000.000000 HZ", {}},
        {"TEST:NUMB 1KHZ", "1000.000000 HZ", {}},
        {"TEST:NUMB 2MHZ", "2000000.000000 HZ", {}},
        {"TEST:NUMB 5 mV", "0.005000 V", {}},
        {"TEST:NUMB 500MV", "0.500000 V", {}},
        {"TEST:NUMB 3", "3.000000", {}},
        {"TEST:NUMB 1MOHM", "1000000.000000 OHM", {}},
        {"TEST:NUMB 20NS", "0.000000 S", {}},
        {"TEST:NUMB 2KS", "2000.000000 S", {}},
        {"TEST:NUMB -3DBM", "-3.000000 DBM", {}},
        {"TEST:NUMB 2DBUV", "6.000000 DBMV", {}},
        {"TEST:NUMB 5 XV", "", {"-131,Invalid suffix,TEST:NUMB "}},
        {"TEST:NUMB 5KHZZ", "", {"-131,Invalid suffix,TEST:NUMB "}},
        {"TEST:NUMB MIN", "MINimum", {}},
        {"TEST:NUMB maximum", "MAXimum", {}},
        {"TEST:NUMB INF", "INF", {}},
        // Missing and optional: the default tag.
        {"TEST:NUMB", "DEFault", {}},
        {"TEST:NUMB 1HZ,2", "1.000000 HZ", {"-108,Parameter not allowed,"}},
    });

    // The same reading is available for values found in key lists.
    scpi_number_t n = {};
    // The length bounds the reading, not the terminator: five characters cover "500MV", while
    // seven take in the "xx" and make the suffix unknown.
    const char text[] = "500MVxx";
    ASSERT_EQ(scpi_read_value_with_unit(scpi_units_def, text, 5, &n, nullptr), 1);
    EXPECT_DOUBLE_EQ(n.value, 0.5);
    EXPECT_EQ(n.unit, SCPI_UNIT_VOLT);
    EXPECT_EQ(scpi_read_value_with_unit(scpi_units_def, text, 7, &n, nullptr), 0);
}

TEST(ScpiParams, StringsTextsAndBlocks)
{
    // Blanks around a token are dropped and those inside stay. "#13a,b,c" is the three byte block
    // "a,b" followed by the token "c". A text with no closing quote, or with characters right
    // after it, fails without queuing an error.
    run_cases({
        {"TEST:STR  abc  , d e ,f", "abc,d e,f", {}},
        // A block is one token, commas and all.
        {"TEST:STR #13a,b,c", "#13a,b,c", {}},
        {"TEST:STR \"a;b\",c", "\"a;b\",c", {}},
        {"TEST:TEXT \"a,b\"", "\"a,b\"", {}},
        {"TEST:TEXT plain", "\"plain\"", {}},
        {"TEST:TEXT \"abc", "FAIL", {}},
        {"TEST:TEXT \"abc\"x", "FAIL", {}},
        {"TEST:TEXT \"abc\" , 2", "\"abc\"", {}},
        // After a quoted text its last character and the closing quote stay
        // unread, so a second parameter has no separator in front.
        {"TEST:TEXTTWO \"ab\",\"cd\"", "ab", {"-103,Invalid separator,TEST:TEXTTWO "}},
        {"TEST:TEXTTWO x,y", "x,y", {}},
    });
}

TEST(ScpiParams, WritersSeparateItemsOfOneCommandOnly)
{
    scpi_harness_t h;
    // The writers are called outside a message here, so the count is cleared by hand; the first
    // item then gets no comma in front.
    h.ctx.output_count = 0;
    scpi_result_int(&h.ctx, -2147483647 - 1);
    scpi_result_text(&h.ctx, "q\"t");
    scpi_result_bool(&h.ctx, 7);
    scpi_result_double(&h.ctx, 1e300);  // longer than its buffer: cut
    EXPECT_EQ(h.answer.substr(0, 21), "-2147483648,\"q\"t\",1,1");
    // The first 20 characters are the three short items and their commas; the cut double adds 31.
    EXPECT_EQ(h.answer.size(), 20u + 31u);
    EXPECT_EQ(h.ctx.output_count, 4);
}

TEST(ScpiParams, ConversionHelpers)
{
    char buffer[12];
    EXPECT_EQ(scpi_long_to_str(0, buffer, sizeof(buffer)), 1);
    EXPECT_STREQ(buffer, "0");
    EXPECT_EQ(scpi_long_to_str(-45, buffer, sizeof(buffer)), 3);
    EXPECT_STREQ(buffer, "-45");
    // Four bytes leave room for three digits and the terminator, and the result counts what was
    // written, not what the number needed.
    EXPECT_EQ(scpi_long_to_str(123456, buffer, 4), 3);  // cut to the buffer
    EXPECT_STREQ(buffer, "123");

    scpi_number_t special = {0, 0, SCPI_NUM_MIN};
    char small[4];
    // The special tag decides the text, not the value 0, and "MINimum" is cut to fit the small
    // buffer.
    EXPECT_EQ(scpi_number_to_text(nullptr, &special, small, sizeof(small)), 3);
    EXPECT_STREQ(small, "MIN");
    scpi_number_t volts = {1.5, SCPI_UNIT_VOLT, 0};
    char text[32];
    scpi_number_to_text(nullptr, &volts, text, sizeof(text));
    EXPECT_STREQ(text, "1.500000 V");
}

}  // namespace
