/*
 * Checks the table between Unicode code points and two-byte GB2312 codes, then the conversions
 * built on it. The committed source is compared with fresh generator output, and the loaded table
 * is tested for size, uniqueness and chosen rows. Text conversion is tried on valid, unmappable,
 * malformed and truncated UTF-8, and finally on every character of the table at once. The reverse
 * lookup works on the pair list and must give -1 for codes without a character.
 */
#include "core/gb2312.h"

#include <spawn.h>
#include <sys/wait.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/app_dir.h"

extern char** environ;

namespace {

// The committed table source is what the generator writes from the C
// library's converter today.
TEST(Gb2312Table, CommittedSourceMatchesTheGenerator)
{
    vek_test::temp_app_dir dir(false);
    const std::string generator = std::string(VEK_BINARY_DIR) + "/tools/gen_gb2312";
    const std::string output = dir.file("gb2312_table.cpp");
    // The argument list must end with a null pointer. The casts only satisfy the parameter type of
    // posix_spawn, which takes non-const strings.
    std::vector<char*> argv = {const_cast<char*>(generator.c_str()), const_cast<char*>(output.c_str()),
                               nullptr};
    pid_t pid = -1;
    // posix_spawn returns the error number itself, with 0 for success. The generator is given by
    // full path, so no search through PATH takes place.
    ASSERT_EQ(posix_spawn(&pid, generator.c_str(), nullptr, nullptr, argv.data(), environ), 0)
        << generator;
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    const std::string generated = vek_test::read_file(output);
    // Checked separately, because two empty texts would pass the comparison below.
    EXPECT_FALSE(generated.empty());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both complete sources.
    EXPECT_TRUE(generated == vek_test::read_file(std::string(VEK_SOURCE_DIR) + "/core/gb2312_table.cpp"))
        << "core/gb2312_table.cpp differs from the generator's output; regenerate it with "
           "the gb2312_table_source target";
}

TEST(Gb2312Table, OneToOneWithTheFixedRows)
{
    const std::map<int, int>& table = gb2312_table();
    EXPECT_EQ(&table, &gb2312_table());  // built once
    // Map keys are unique, so a repeated code point in the source pairs would make the map smaller
    // than the pair count.
    ASSERT_EQ(table.size(), GB2312_PAIR_COUNT);  // every code point once
    std::set<int> codes;
    for (const auto& pair : table) {
        codes.insert(pair.second);
        if (pair.first < 128) {
            EXPECT_EQ(pair.second, pair.first);
        } else {
            // The range alone doesn't bound the low byte: 0xB020 lies between the limits, yet its
            // low byte 0x20 is below 0xA1. Hence the third condition.
            EXPECT_TRUE(pair.second >= 0xA1A1 && pair.second <= 0xF7FE && (pair.second & 0xFF) >= 0xA1)
                << std::hex << pair.first << " -> " << pair.second;
        }
    }
    // The set drops duplicates, so a full count proves that no two code points share a GB code.
    EXPECT_EQ(codes.size(), GB2312_PAIR_COUNT);  // every GB code once

    // The rows that tell the Unicode Consortium's mapping from the others.
    const int rows[][2] = {
        {0x30FB, 0xA1A4}, {0x00A8, 0xA1A7}, {0x2015, 0xA1AA}, {0xFF5E, 0xA1AB}, {0x2026, 0xA1AD},
        {0xFFE0, 0xA1E9}, {0xFFE1, 0xA1EA}, {0xFFE5, 0xA3A4}, {0xFFE3, 0xA3FE},
        {0x3000, 0xA1A1}, {0x4E2D, 0xD6D0}, {0x554A, 0xB0A1}, {0x9F44, 0xF7FE},
    };
    for (const auto& row : rows) {
        const auto it = table.find(row[0]);
        // Asserted so that the end iterator is never dereferenced on the next line.
        ASSERT_NE(it, table.end()) << std::hex << row[0];
        EXPECT_EQ(it->second, row[1]) << std::hex << row[0];
    }
    // U+00B7 and U+2014 are the look-alikes of U+30FB and U+2015 above; accepting them as well
    // would mean a different mapping. The euro sign and a umlaut have no GB2312 code.
    for (int absent : {0x00B7, 0x2014, 0x20AC, 0x00E4}) {
        EXPECT_EQ(table.count(absent), 0u) << std::hex << absent;
    }
}

// The texts are std::string with an explicit length where needed, because one case carries a NUL
// byte that would cut a C string short.
struct conversion_case {
    const char* name;
    std::string utf8;
    std::string gb;
};

TEST(Utf8ToGb2312, Conversions)
{
    // Worked example: E4 B8 AD carries the bits 0x4, 0x38 and 0x2D, which join to 0x4E2D; the
    // table gives 0xD6D0, written as D6 D0. An overlong form is refused even though its bits name
    // a character: C1 81 would decode to 0x41, 'A', but yields one '?'.
    const conversion_case cases[] = {
        {"ascii", "C1:", "C1:"},
        {"empty", "", ""},
        {"chinese", "\xE4\xB8\xAD", "\xD6\xD0"},
        {"degree", "\xC2\xB0", "\xA1\xE3"},
        {"ideographic space", "\xE3\x80\x80", "\xA1\xA1"},
        {"mixed", "V\xE4\xB8\xAD" "1\xE6\x96\x87:", "V\xD6\xD0" "1\xCE\xC4:"},
        {"full-width yen", "\xEF\xBF\xA5", "\xA3\xA4"},
        {"pinyin u umlaut", "\xC3\xBC", "\xA8\xB9"},
        {"nul inside", std::string("a\0b", 3), std::string("a\0b", 3)},
        // Characters without a GB2312 code.
        {"euro", "\xE2\x82\xAC", "?"},
        {"a umlaut", "x\xC3\xA4y", "x?y"},
        {"four-byte emoji", "\xF0\x9F\x98\x80!", "?!"},
        // Bytes that start no sequence stand for their own value.
        {"stray continuation", "\xB0", "\xA1\xE3"},
        {"byte 0xFC", "\xFC", "\xA8\xB9"},
        {"byte 0xFF", "\xFF", "?"},
        // Malformed sequences: one '?', the next character survives.
        {"lead then ascii", "\xE4" "A", "?A"},
        {"lead, continuation, ascii", "\xE4\xB8" "A", "?A"},
        {"two-byte lead then ascii", "\xC2" "A", "?A"},
        {"four-byte lead then chinese", "\xF0\xE4\xB8\xAD", "?\xD6\xD0"},
        {"overlong nul", "\xC0\x80", "?"},
        {"overlong A", "\xC1\x81", "?"},
        {"overlong slash", "\xE0\x80\xAF", "?"},
        {"surrogate", "\xED\xA0\x80", "?"},
        // Truncated at the end of the text.
        {"truncated two-byte", "ab\xC2", "ab?"},
        {"truncated three-byte", "\xE4\xB8", "?"},
        {"truncated four-byte", "\xF0\x9F\x98", "?"},
        {"lone three-byte lead", "\xE4", "?"},
    };
    const std::map<int, int>& table = gb2312_table();
    for (const conversion_case& c : cases) {
        EXPECT_EQ(utf8_to_gb2312(table, c.utf8), c.gb) << c.name;
    }
}

TEST(Utf8ToGb2312, TruncatedEndsOfLongTextsStayInsideTheInput)
{
    // Heap texts of exactly their length: a read two bytes past the end
    // leaves the allocation.
    const std::map<int, int>& table = gb2312_table();
    // Forty bytes are more than common string implementations keep inside the object, so the text
    // lands on the heap.
    const std::string body(40, 'x');
    for (const std::string tail : {"\xE4", "\xE4\xB8", "\xF0", "\xF0\x9F\x98", "\xC2"}) {
        const std::string joined = body + tail;
        // Appending may leave spare capacity in joined, which would hide a read past the end.
        // Building from pointer and length makes a fresh allocation.
        const std::string text(joined.data(), joined.size());  // allocated to fit
        EXPECT_EQ(utf8_to_gb2312(table, text), body + "?") << text.size();
    }
}

TEST(Utf8ToGb2312, EveryTableCharacterRoundTripsFromItsUtf8Form)
{
    const std::map<int, int>& table = gb2312_table();
    std::string utf8;
    std::string expected;
    for (const auto& pair : table) {
        const int cp = pair.first;
        // ASCII is one byte in both encodings, so it skips the two-byte output below.
        if (cp < 0x80) {
            utf8 += static_cast<char>(cp);
            expected += static_cast<char>(cp);
            continue;
        }
        // Two bytes reach up to 0x7FF: U+00A8 becomes C2 A8. Larger values take three: U+3000
        // becomes E3 80 80. No four-byte branch is needed, since GB2312 characters lie below
        // 0x10000.
        if (cp < 0x800) {
            utf8 += static_cast<char>(0xC0 | (cp >> 6));
        } else {
            utf8 += static_cast<char>(0xE0 | (cp >> 12));
            utf8 += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        utf8 += static_cast<char>(0x80 | (cp & 0x3F));
        // The high byte comes first: 0xD6D0 is written as D6, then D0.
        expected += static_cast<char>(pair.second >> 8);
        expected += static_cast<char>(pair.second & 0xFF);
    }
    // One long text also shows that each character consumes exactly its own bytes; a slip would
    // shift everything after it.
    EXPECT_TRUE(utf8_to_gb2312(table, utf8) == expected);
}

TEST(Gb2312ToCodePoint, ReversesEveryPairAndRefusesTheGaps)
{
    // Each pair holds the code point first and the GB code second, so the lookup goes from pair[1]
    // back to pair[0].
    for (const auto& pair : gb2312_pairs)
        ASSERT_EQ(gb2312_to_code_point(static_cast<int>(pair[1])), static_cast<int>(pair[0])) << std::hex << pair[1];
    EXPECT_EQ(gb2312_to_code_point(0xB0A1), 0x554A);  // the first level-1 character
    EXPECT_EQ(gb2312_to_code_point(0xA6B8), 0x03A9);  // Greek capital omega
    EXPECT_EQ(gb2312_to_code_point(0xD7FA), -1);      // past the end of row 87
    EXPECT_EQ(gb2312_to_code_point(0xA2A1), -1);      // a hole in row 2
    EXPECT_EQ(gb2312_to_code_point(0xFFFF), -1);
    // A negative argument must be refused like any other code outside the table.
    EXPECT_EQ(gb2312_to_code_point(-5), -1);
}

}  // namespace
