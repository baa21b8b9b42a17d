// A document held in the object itself (wave side-car files).
#include "core/lib_xml_common.h"

#include <string>

#include <gtest/gtest.h>

#include "core/result.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"
#include "tests/support/app_dir.h"

namespace {

using vek_test::read_file;
using vek_test::write_file;

// Constructing the object on a missing path is enough to write the file; no setter is called. The
// folder has to exist already, which is why "sub" is made first.
TEST(LibXmlCommon, MissingFileIsCreatedWithItsRoot)
{
    vek_test::temp_app_dir dir(false);
    const std::pair<std::string, std::string> cases[] = {
        {"wave1.info", ""},         // root from the name
        {"sub/wave2.bin.info", ""},  // up to the first '.' after the last '/'
        {"named.info", "bin_info_root"},
    };
    plat_make_dirs(dir.file("sub"));
    for (const auto& c : cases) {
        std::string path = dir.file(c.first);
        testing::internal::CaptureStdout();
        lib_xml_common_t x(path, c.second);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Create file = " + path);
        // The helper gets the relative name while the constructor got the full path. Both lead to
        // the same root, because only the part after the last '/' counts: "sub/wave2.bin.info"
        // gives "wave2".
        std::string root = c.second.empty() ? lib_xml_root_name_from_path(c.first) : c.second;
        EXPECT_EQ(read_file(path), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + "/>\n");
    }
    EXPECT_EQ(lib_xml_root_name_from_path("usr/usr/wave1.info"), "wave1");
    EXPECT_EQ(lib_xml_root_name_from_path("wave1.info"), "wave1");
    // The dot in the folder name is ignored, and a file name that begins with a dot leaves nothing
    // in front of it, so the root is empty.
    EXPECT_EQ(lib_xml_root_name_from_path("dir.d/.hidden"), "");
}

TEST(LibXmlCommon, NumbersAsText)
{
    // The expected texts follow nine significant digits: 123456.789012 loses its last three
    // decimals, 10000000 still fits as plain digits, and 1e9 needs ten and switches to an
    // exponent.
    const std::pair<double, const char*> written[] = {
        {0.1, "0.1"}, {1e-6, "1e-06"}, {10000000, "10000000"}, {1e-7, "1e-07"},
        {123456.789012, "123456.789"}, {-2.5, "-2.5"}, {1e9, "1e+09"},
    };
    for (const auto& w : written) {
        EXPECT_EQ(lib_xml_format_double(w.first), w.second);
    }
    // Leading white space is skipped and parsing stops at the first character that doesn't fit, so
    // "12abc" reads as 12.
    const std::pair<const char*, double> read_ok[] = {
        {" 2.5e3 ", 2500}, {"12abc", 12}, {"-0.5", -0.5}, {"\n7", 7},
    };
    for (const auto& r : read_ok) {
        double v = 0;
        EXPECT_TRUE(lib_xml_text_to_double(r.first, v)) << r.first;
        EXPECT_DOUBLE_EQ(v, r.second) << r.first;
    }
    double d = 3;
    EXPECT_FALSE(lib_xml_text_to_double("letters", d));
    EXPECT_FALSE(lib_xml_text_to_double("", d));
    // A number too large for a double counts as a failure, and failures leave the caller's value
    // alone, so d is still 3.
    EXPECT_FALSE(lib_xml_text_to_double("1e99999", d));
    EXPECT_EQ(d, 3);
    int i = 3;
    EXPECT_TRUE(lib_xml_text_to_int(" -42x", i));
    EXPECT_EQ(i, -42);
    // One above the largest 32-bit int is refused rather than wrapped or clamped; i keeps the -42
    // of the earlier success.
    EXPECT_FALSE(lib_xml_text_to_int("2147483648", i));
    EXPECT_FALSE(lib_xml_text_to_int("x1", i));
    EXPECT_EQ(i, -42);
}

TEST(LibXmlCommon, ReadsWritesAndCreation)
{
    vek_test::temp_app_dir dir(false);
    std::string path = dir.file("w.info");
    write_file(path, "<?xml version=\"1.0\"?>\n<bin_info_root><frq> 2.5e3 </frq><name>abc</name>"
                     "<empty/></bin_info_root>\n");
    lib_xml_common_t x(path, "bin_info_root");
    double d = -1;
    EXPECT_EQ(x.get_double("frq:", d), RESULT_OK);
    EXPECT_DOUBLE_EQ(d, 2500);
    d = -1;
    // The two failures differ: an element that exists but holds no number gives
    // RESULT_INVALID_PARAM, one that can't be found gives RESULT_REFUSED. Neither touches d.
    EXPECT_EQ(x.get_double("name:", d), RESULT_INVALID_PARAM);
    EXPECT_EQ(d, -1);
    EXPECT_EQ(x.get_double("missing:", d), RESULT_REFUSED);
    EXPECT_EQ(x.get_double("", d), RESULT_REFUSED);
    std::string s = "x";
    // An empty element is a success with empty text, so it overwrites the "x" rather than leaving
    // it.
    EXPECT_EQ(x.get_string("empty:", s), RESULT_OK);
    EXPECT_EQ(s, "");
    // The failing call still changes the object: the unit goes from 10 to 14 before the text is
    // parsed, while the value stays 1. Callers can't assume that an error left everything as it
    // was.
    unit_value_t u{1, 10};
    EXPECT_EQ(x.get_unit_value("name:", u), RESULT_INVALID_PARAM);
    EXPECT_EQ(u.unit, 14);  // set once the node is found
    EXPECT_EQ(u.value, 1);

    // Each name in the path ends with ':'. Neither a nor b exists yet, so this one call creates
    // both and stores "0.1".
    EXPECT_EQ(x.set_path_double("a:b:", 0.1), RESULT_OK);
    EXPECT_EQ(x.set_path_double("a:b:", 1e-6), RESULT_OK);  // replaced
    EXPECT_EQ(x.create_child(x.find_node("a:"), "b"), nullptr);  // already there
    EXPECT_EQ(x.set_path_content("a::c:", "v"), RESULT_NULL_POINTER);  // no nameless element
    // Each change has already been saved, with no separate save call. The file is laid out anew
    // with indentation, but untouched text such as " 2.5e3 " keeps its spaces. The refused path
    // left no trace of c.
    EXPECT_EQ(read_file(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<bin_info_root>\n  <frq> 2.5e3 </frq>\n"
              "  <name>abc</name>\n  <empty/>\n  <a>\n    <b>1e-06</b>\n  </a>\n</bin_info_root>\n");

    // A second object reads the file from disk, so the value can't come from x's memory. The root
    // name may be empty because the file has one.
    lib_xml_common_t reread(path, "");
    EXPECT_EQ(reread.get_double("a:b:", d), RESULT_OK);
    EXPECT_DOUBLE_EQ(d, 1e-6);
}

TEST(LibXmlCommon, UnreadableFileIsKeptAsideOnTheFirstChange)
{
    vek_test::temp_app_dir dir(false);
    std::string path = dir.file("torn.info");
    // The elements are never closed, so the text doesn't parse as a document.
    write_file(path, "<bin_info_root><frq>1");
    {
        lib_xml_common_t x(path, "bin_info_root");
        double d = 0;
        EXPECT_EQ(x.get_double("frq:", d), RESULT_REFUSED);
        EXPECT_EQ(read_file(path), "<bin_info_root><frq>1");  // reading writes nothing
        // The first change starts a new document under the given root; the torn bytes move to the
        // ".bad" name, so they remain available.
        EXPECT_EQ(x.set_path_double("frq:", 5), RESULT_OK);
    }
    EXPECT_EQ(read_file(path + ".bad"), "<bin_info_root><frq>1");
    lib_xml_common_t again(path, "");
    double d = 0;
    EXPECT_EQ(again.get_double("frq:", d), RESULT_OK);
    EXPECT_EQ(d, 5);
}

TEST(LibXmlCommon, FailedSaveIsReportedAndLeavesTheFile)
{
    vek_test::temp_app_dir dir(false);
    std::string path = dir.file("s.info");
    lib_xml_common_t x(path, "bin_info_root");
    ASSERT_EQ(x.set_path_double("frq:", 1), RESULT_OK);
    std::string before = read_file(path);
    // With renaming made to fail, the new content can't take the file's place. The switch stays on
    // until cleared, so it is turned off directly after the call, before later saves.
    plat_set_rename_fault(true);
    EXPECT_EQ(x.set_path_double("frq:", 2), RESULT_FAIL);
    plat_set_rename_fault(false);
    EXPECT_EQ(read_file(path), before);
    // The folder holds just the original, so the failed save also removed its temporary file.
    EXPECT_EQ(vek_test::list_dir(dir.path()), (std::vector<std::string>{"s.info"}));
}

// With an empty path no file backs the object: reads find no element and are refused, while a
// change is rejected as a bad parameter because it could not be saved.
TEST(LibXmlCommon, WithoutPathNothingIsRead)
{
    lib_xml_common_t x("", "r");
    double d = 0;
    EXPECT_EQ(x.get_double("a:", d), RESULT_REFUSED);
    EXPECT_EQ(x.set_path_double("a:", 1), RESULT_INVALID_PARAM);
}

}  // namespace
