// The ".info" side-car of a user wave through its four messages and the
// accessor: files written and read back with their number texts and child
// order, reads that never create or rewrite a file, a failed save, and the
// side-car filled from a CSV header.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "cfg/instrument/files/cfg_bin_info_main.h"
#include "cfg/instrument/files/cfg_bin_info_msg.h"
#include "core/result.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"

namespace {

// Set once for the suite; path() appends the user folder and the file name to it.
std::string g_app;

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The text of one child element ("<frq>1000</frq>" -> "1000"), "" when missing.
std::string child(const std::string& xml, const std::string& name)
{
    // A plain text search for the first exact tag, so an element with attributes or a self-closing
    // one counts as missing.
    size_t b = xml.find("<" + name + ">");
    size_t e = xml.find("</" + name + ">");
    if (b == std::string::npos || e == std::string::npos) {
        return "";
    }
    // Steps over the opening tag, the name plus its two brackets. For "<frq>1000</frq>" b goes
    // from 0 to 5 and e is 9, which leaves the four digits.
    b += name.size() + 2;
    return xml.substr(b, e - b);
}

class BinInfo : public ::testing::Test {
protected:
    static void SetUpTestSuite() { g_app = vek_test::start_config_task(vek_test::cfg_env_options{}); }
    std::string path(const std::string& name) { return g_app + "usr/usr/" + name; }
    // Runs before each test. The result is ignored because the folder already exists from the
    // second test on.
    void SetUp() override { mkdir((g_app + "usr/usr").c_str(), 0755); }
};

TEST_F(BinInfo, WrittenThroughTheMessagesAndReadBack)
{
    std::string p = path("round.info");
    // A file left by an earlier run would already hold children and so decide their order.
    unlink(p.c_str());
    EXPECT_EQ(cfg_if_set_bin_info_file_frq(&p, 1000), RESULT_OK);
    EXPECT_EQ(cfg_if_set_bin_info_file_amp(&p, 2.5), RESULT_OK);
    EXPECT_EQ(cfg_if_set_bin_info_file_offset(&p, 0.00001), RESULT_OK);
    EXPECT_EQ(cfg_if_set_bin_info_file_phase(&p, -90), RESULT_OK);

    std::string xml = vek_test::read_file(p);
    EXPECT_NE(xml.find("<bin_info_root>"), std::string::npos) << xml;
    EXPECT_EQ(child(xml, "frq"), "1000");
    EXPECT_EQ(child(xml, "amp"), "2.5");
    // The number text switches to exponent form for small values, while 1000 and 2.5 stay plain.
    EXPECT_EQ(child(xml, "offset"), "1e-05");
    EXPECT_EQ(child(xml, "phase"), "-90");
    EXPECT_LT(xml.find("<frq>"), xml.find("<amp>"));  // children in the order first written
    EXPECT_LT(xml.find("<offset>"), xml.find("<phase>"));

    double v = 0;
    EXPECT_EQ(cfg_if_get_bin_info_file_frq(&p, &v), RESULT_OK);
    EXPECT_EQ(v, 1000);
    EXPECT_EQ(cfg_if_get_bin_info_file_amp(&p, &v), RESULT_OK);
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(cfg_if_get_bin_info_file_offset(&p, &v), RESULT_OK);
    // Compared with a small tolerance because the value went through text; 1000, 2.5 and -90 are
    // exact in binary.
    EXPECT_DOUBLE_EQ(v, 0.00001);
    EXPECT_EQ(cfg_if_get_bin_info_file_phase(&p, &v), RESULT_OK);
    EXPECT_EQ(v, -90);
}

TEST_F(BinInfo, ReadsNeverCreateOrRewriteAFile)
{
    std::string missing = path("missing.info");
    unlink(missing.c_str());
    // 7 is a marker: a failed read must leave the caller's variable alone. It is checked after
    // both the missing and the broken file.
    double v = 7;
    EXPECT_EQ(cfg_if_get_bin_info_file_amp(&missing, &v), RESULT_INVALID_PARAM);
    EXPECT_FALSE(exists(missing));

    std::string broken = path("broken.info");
    vek_test::write_file(broken, "not xml <");
    EXPECT_EQ(cfg_if_get_bin_info_file_frq(&broken, &v), RESULT_INVALID_PARAM);
    // Reading a file that cannot be parsed must not replace it with an empty document.
    EXPECT_EQ(vek_test::read_file(broken), "not xml <");
    EXPECT_EQ(v, 7);
    // Only a set replaces it.
    EXPECT_EQ(cfg_if_set_bin_info_file_frq(&broken, 5), RESULT_OK);
    EXPECT_EQ(cfg_if_get_bin_info_file_frq(&broken, &v), RESULT_OK);
    EXPECT_EQ(v, 5);

    std::string partial = path("partial.info");
    vek_test::write_file(partial, "<?xml version=\"1.0\"?>\n<bin_info_root><frq>abc</frq></bin_info_root>\n");
    v = 7;
    // The two answers differ on purpose for callers: refused means the file is readable but lacks
    // the value, invalid means the file or its text cannot be used.
    EXPECT_EQ(cfg_if_get_bin_info_file_amp(&partial, &v), RESULT_REFUSED);  // no child
    EXPECT_EQ(cfg_if_get_bin_info_file_frq(&partial, &v), RESULT_INVALID_PARAM);  // not a number
    EXPECT_EQ(v, 7);
}

TEST_F(BinInfo, AFailedSaveAnswersInvalid)
{
    // The folder does not exist and a save does not create it, so the error has to come back
    // through the setter.
    std::string p = g_app + "usr/no_such_folder/x.info";
    EXPECT_EQ(cfg_if_set_bin_info_file_amp(&p, 1), RESULT_INVALID_PARAM);
    EXPECT_FALSE(exists(p));
}

TEST_F(BinInfo, FilledFromACsvHeader)
{
    // One CSV text, the answer expected from the header read and the child texts expected in the
    // side-car afterwards.
    struct row_t {
        const char* name;
        const char* text;
        int result;
        const char* frq;
        const char* amp;
        const char* offset;
        const char* phase;
    };
    // A row answers 1 only when the "xpos,value" line exists and at least one key has a number.
    // "all.CSV" also covers an upper-case extension and CRLF line ends. In "inside.csv", "sample"
    // contains "amp" but does not start with it, and the 3 stands on the line after the key. In
    // "blank.csv" the later "phase,9" does not make up for the empty value.
    const row_t rows[] = {
        // Without "xpos,value" nothing is written.
        {"plain.csv", "frequency,1000\n1,2\n", 0, "", "", "", ""},
        {"single.csv", "frequency,1000\nxpos,value\n0,1\n", 1, "1000", "", "", ""},
        // Single precision on the way: 0.1 and 0.0001 as floats.
        {"all.CSV", "frequency,0.1\r\namp,2.5\r\noffset,0.0001\r\nphase,45\r\nxpos,value\r\n0,1\r\n", 1,
         "0.100000001", "2.5", "9.99999975e-05", "45"},
        // A key counts only at the start of a line, its value only from that line.
        {"inside.csv", "sample,5\nxpos,value\namp\n,3\nfrequency,abc\n", 0, "", "", "", ""},
        {"blank.csv", "phase,\nxpos,value\nphase,9\n", 0, "", "", "", ""},
        {"notcsv.txt", "frequency,1000\nxpos,value\n", 0, "", "", "", ""},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.name);
        std::string source = path(r.name);
        // Appended to the full name, giving "single.csv.info", so each row has a side-car of its
        // own.
        std::string info = path(std::string(r.name) + ".info");
        vek_test::write_file(source, r.text);
        // Removed before the object is made, so a file found later can only come from this read.
        unlink(info.c_str());
        cfg_bin_info_main_t side(info);
        EXPECT_EQ(side.read_csv_header(source), r.result);
        std::string xml = exists(info) ? vek_test::read_file(info) : "";
        // The file and the answer must agree: a header without usable values must not leave an
        // empty side-car behind.
        EXPECT_EQ(exists(info), r.result == 1);
        EXPECT_EQ(child(xml, "frq"), r.frq);
        EXPECT_EQ(child(xml, "amp"), r.amp);
        EXPECT_EQ(child(xml, "offset"), r.offset);
        EXPECT_EQ(child(xml, "phase"), r.phase);
    }
    EXPECT_EQ(cfg_bin_info_main_t(path("x.info")).read_csv_header(path("absent.csv")), 0);
}

TEST_F(BinInfo, SideCarNameOnlyFromATrailingBin)
{
    // Only the last four characters count. A ".bin" further in, or in a folder name, gives no
    // side-car path.
    EXPECT_EQ(cfg_bin_info_path_of("a/w.bin"), "a/w.info");
    EXPECT_EQ(cfg_bin_info_path_of("a/w.bin.txt"), "");
    EXPECT_EQ(cfg_bin_info_path_of("a.binx/w"), "");
}

}  // namespace
