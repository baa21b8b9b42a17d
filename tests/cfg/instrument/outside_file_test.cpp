// CSV and DAT files converted into ".bin" waves: one small file per layout
// with its samples and progress pairs, the size limits, bad lines, output
// names and an unwritable destination. The converters run here on the
// test's thread over the drivers' limits; loading is in
// outside_file_load_test.cpp.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/instrument/files/cfg_outside_file_instance.h"
#include "core/result.h"
#include "platform/plat.h"
#include "platform/ui_hooks.h"
#include "tests/support/app_dir.h"

namespace {

using pairs_t = std::vector<std::pair<float, int>>;
pairs_t g_reports;

int record(float fraction, int value)
{
    g_reports.emplace_back(fraction, value);
    return 0;
}

std::vector<int16_t> samples_of(const std::string& path)
{
    std::string bytes = vek_test::read_file(path);
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
    }
    return out;
}

void expect_reports(const pairs_t& want)
{
    ASSERT_EQ(g_reports.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(g_reports[i].first, want[i].first, 1e-6) << "report " << i;
        EXPECT_EQ(g_reports[i].second, want[i].second) << "report " << i;
    }
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The eight values every layout row carries in its value column, and their
// samples: the largest magnitude is full scale, the rest truncated.
const char* const V[] = {"0", "0.25", "0.5", "1", "-0.25", "-0.5", "-1", "0"};
const std::vector<int16_t> kSamples = {0, 8191, 16383, 32767, -8191, -16383, -32767, 0};

// Eight lines built from a prefix, the value and a suffix.
std::string lines(const std::string& before, const std::string& after, const std::string& eol = "\n")
{
    std::string s;
    for (const char* v : V) {
        s += before + v + after + eol;
    }
    return s;
}

class OutsideFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        plat_set_app_dir(dir.path());
        g_reports.clear();
        ui_hooks_set(&ui_hooks_t::convert_progress, record);
    }
    std::string src(const std::string& name, const std::string& text)
    {
        std::string p = dir.file(name);
        vek_test::write_file(p, text);
        return p;
    }
    vek_test::temp_app_dir dir{false};
    cfg_outside_file_instance_t files;
};

TEST_F(OutsideFile, EachLayoutGivesItsSamplesAndProgress)
{
    struct row_t {
        const char* name;
        std::string text;
        int column;
    };
    const row_t rows[] = {
        {"keys.csv", "frequency,1000\namp,2\nxpos,value\n" + lines("9,", ""), 1},
        {"second.csv", "Second,Volt\n" + lines("5e-3,", ",7"), 1},
        {"time.csv", "Model,Time,Ampl\n" + lines("x,9,", ""), 2},
        {"two.csv", lines("0.001,", "", "\r\n"), 1},
        {"three.csv", lines("7,", ",5"), 1},
        {"title.csv", "My wave, by hand\n" + lines("", ""), 0},
        {"titled_row.csv", "A title line\n" + lines(" ", ",9"), 0},
        {"upper.CSV", lines("", ""), 0},
        {"tab.dat", lines("9\t", ""), 1},
        {"space.dat", lines("9 ", "", "\r\n"), 1},
        {"comma.DAT", lines("1.5,", " 3"), 1},
        {"one.dat", lines("", "", "\r\n"), 1},
    };
    mkdir(dir.file("out").c_str(), 0755);
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.name);
        g_reports.clear();
        std::string bin;
        ASSERT_EQ(files.convert_file(src(r.name, r.text), dir.path() + "out", bin), RESULT_OK) << r.text;
        std::string base = std::string(r.name).substr(0, std::string(r.name).find('.'));
        EXPECT_EQ(bin, dir.path() + "out/" + base + ".bin");
        EXPECT_EQ(samples_of(bin), kSamples);
        expect_reports({{0.0f, 0}, {0.05f, static_cast<int>(r.text.size())}, {0.1f, r.column}, {0.15f, 0},
                        {0.9f, 0}, {1.0f, 0}});
    }
}

TEST_F(OutsideFile, SizesAtBothLimitsAndOnePast)
{
    mkdir(dir.file("out").c_str(), 0755);
    std::string bin;
    // Eight values make a 16-byte wave; a file of zeros an all-zero one.
    std::string zeros;
    for (int i = 0; i < 8; ++i) {
        zeros += "0\n";
    }
    ASSERT_EQ(files.convert_file(src("zeros.csv", zeros), dir.file("out"), bin), RESULT_OK);
    EXPECT_EQ(samples_of(bin), std::vector<int16_t>(8, 0));
    EXPECT_EQ(vek_test::read_file(bin).size(), 16u);

    g_reports.clear();
    std::string seven = "0\n1\n0\n1\n0\n1\n0\n";
    ASSERT_EQ(files.convert_file(src("seven.dat", seven), dir.file("out"), bin), RESULT_BELOW_MIN);
    EXPECT_FALSE(exists(dir.file("out/seven.bin")));
    ASSERT_FALSE(g_reports.empty());
    EXPECT_EQ(g_reports.back(), std::make_pair(0.8f, static_cast<int>(RESULT_BELOW_MIN)));

    // The largest wave, over two chunks of the file: -1, 0, 1, -1, ... with
    // no value lost at the chunk border; one value more is too many.
    const int max = 8388608;
    std::string big;
    big.reserve(static_cast<size_t>(max) * 3);
    for (int i = 0; i < max; ++i) {
        big += i % 3 == 0 ? "-1\n" : (i % 3 == 1 ? "0\n" : "1\n");
    }
    ASSERT_GT(big.size(), 10485760u);
    g_reports.clear();
    ASSERT_EQ(files.convert_file(src("big.dat", big), dir.file("out"), bin), RESULT_OK);
    std::vector<int16_t> s = samples_of(bin);
    ASSERT_EQ(s.size(), static_cast<size_t>(max));
    int wrong = 0;
    for (int i = 0; i < max; ++i) {
        wrong += s[i] != (i % 3 - 1) * 32767;
    }
    EXPECT_EQ(wrong, 0);
    expect_reports({{0.0f, 0}, {0.05f, 10485760}, {0.1f, 1}, {0.15f, 0}, {0.2f, 1}, {0.9f, 0}, {1.0f, 0}});

    big += "1\n";
    g_reports.clear();
    EXPECT_EQ(files.convert_file(src("bigger.dat", big), dir.file("out"), bin), RESULT_ABOVE_MAX);
    EXPECT_EQ(g_reports.back(), std::make_pair(0.8f, static_cast<int>(RESULT_ABOVE_MAX)));
    EXPECT_FALSE(exists(dir.file("out/bigger.bin")));
}

TEST_F(OutsideFile, BadLinesAndBadFiles)
{
    const int kSize = -999;  // stands for the file's size in the reports
    mkdir(dir.file("out").c_str(), 0755);
    std::string bin;
    // The data end at the first value that is not a number.
    std::string text = "xpos,value\n" + lines("0,", "") + "0,abc\n" + lines("0,", "");
    ASSERT_EQ(files.convert_file(src("stops.csv", text), dir.file("out"), bin), RESULT_OK);
    EXPECT_EQ(samples_of(bin), kSamples);
    // A number is read as far as it goes.
    ASSERT_EQ(files.convert_file(src("trail.csv", lines("", "V")), dir.file("out"), bin), RESULT_OK);
    EXPECT_EQ(samples_of(bin), kSamples);

    struct row_t {
        const char* name;
        std::string text;
        int result;
        pairs_t reports;
    };
    const row_t rows[] = {
        // A capital E is not among the DAT's number characters.
        {"capital.dat", "1E3\n" + lines("", ""), RESULT_INVALID_PARAM, {{0.0f, 0}, {0.05f, kSize}, {0.1f, -13}}},
        {"empty.csv", "", RESULT_INVALID_PARAM, {{0.0f, 0}, {0.05f, 0}, {0.1f, -13}}},
        {"words.csv", "a,b\nc,d\n", RESULT_INVALID_PARAM, {{0.0f, 0}, {0.05f, kSize}, {0.1f, -13}}},
        // Not-a-number and infinity are no values: the data end before they begin.
        {"nan.csv", "xpos,value\n0,nan\n" + lines("0,", ""), RESULT_BELOW_MIN,
         {{0.0f, 0}, {0.05f, kSize}, {0.1f, 1}, {0.15f, 0}, {0.8f, -11}}},
        {"inf.dat", "1\ninf\n" + lines("", ""), RESULT_BELOW_MIN,
         {{0.0f, 0}, {0.05f, kSize}, {0.1f, 1}, {0.15f, 0}, {0.8f, -11}}},
        // Mixed-case extensions are not converted and report nothing.
        {"mixed.Csv", lines("", ""), RESULT_REFUSED, {}},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.name);
        g_reports.clear();
        EXPECT_EQ(files.convert_file(src(r.name, r.text), dir.file("out"), bin), r.result);
        pairs_t want = r.reports;
        for (auto& w : want) {
            w.second = w.second == kSize ? static_cast<int>(r.text.size()) : w.second;
        }
        expect_reports(want);
    }
    g_reports.clear();
    EXPECT_EQ(files.convert_file(dir.file("absent.csv"), dir.file("out"), bin), RESULT_INVALID_PARAM);
    expect_reports({{0.0f, 0}, {0.05f, 0}, {0.1f, -13}});
}

TEST_F(OutsideFile, OutputNamesAndAnUnwritableDestination)
{
    mkdir(dir.file("out").c_str(), 0755);
    mkdir(dir.file("x").c_str(), 0755);
    const std::string text = lines("", "");
    struct row_t {
        std::string source;
        std::string dest;
        int result;
        std::string bin;
    };
    const row_t rows[] = {
        {dir.file("x/a.b.csv"), dir.file("out"), RESULT_OK, dir.file("out/a.bin")},
        {dir.file("x/c.csv"), dir.file("out/"), RESULT_OK, dir.file("out//c.bin")},
        {dir.file("x/d.csv"), "", RESULT_INVALID_PARAM, ""},
        {dir.file("x/.e.csv"), dir.file("out"), RESULT_INVALID_PARAM, ""},
        {dir.file("x/f.csv"), dir.file("missing_folder"), RESULT_INVALID_PARAM, ""},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.source + " -> " + r.dest);
        vek_test::write_file(r.source, text);
        g_reports.clear();
        std::string bin;
        EXPECT_EQ(files.convert_file(r.source, r.dest, bin), r.result);
        EXPECT_EQ(bin, r.bin);
        if (!r.bin.empty()) {
            EXPECT_EQ(samples_of(r.bin), kSamples);
        }
    }
    // The unwritable output reports its failure where the file would be written.
    EXPECT_EQ(g_reports.back(), std::make_pair(0.9f, static_cast<int>(RESULT_INVALID_PARAM)));
    EXPECT_FALSE(exists(dir.file("missing_folder")));
}

TEST_F(OutsideFile, HeadersLongerThanTheSearchWindowOrTheFirstChunkAreReadOn)
{
    mkdir(dir.file("out").c_str(), 0755);
    std::string title_lines;
    for (int i = 0; i < 1996; ++i) {
        title_lines += "no numbers here\n";
    }
    std::string comments;
    while (comments.size() <= 10485760) {
        comments += "# a comment line of the header, read on past the first chunk\n";
    }
    struct row_t {
        const char* name;
        std::string text;
        int column;
    };
    const row_t rows[] = {
        // The first run of eight data lines begins four lines before the
        // end of the first window of lines.
        {"late.csv", title_lines + lines("", ""), 0},
        {"comments.csv", comments + lines("4,", ""), 1},
        {"comments_keys.csv", comments + "Second,Volt\n" + lines("x,", ""), 1},
    };
    for (const row_t& r : rows) {
        SCOPED_TRACE(r.name);
        g_reports.clear();
        std::string bin;
        ASSERT_EQ(files.convert_file(src(r.name, r.text), dir.file("out"), bin), RESULT_OK);
        EXPECT_EQ(samples_of(bin), kSamples);
        ASSERT_GE(g_reports.size(), 3u);
        EXPECT_EQ(g_reports[2], std::make_pair(0.1f, r.column));
    }
}

TEST_F(OutsideFile, NoLayoutWithinTheFirstChunkAndAHeaderAllowanceIsNoWave)
{
    // The search stops once it has left the first chunk and a header
    // allowance behind (its last window may reach one window further), so
    // a large file without a layout is refused without reading it all.
    mkdir(dir.file("out").c_str(), 0755);
    std::string comments;
    while (comments.size() <= CFG_OUTFILE_LAYOUT_SEARCH_BYTES + CFG_OUTFILE_LAYOUT_BYTES) {
        comments += "# a comment line of a header longer than any wave file's\n";
    }
    std::string bin;
    EXPECT_EQ(files.convert_file(src("endless.csv", comments + lines("4,", "")), dir.file("out"), bin),
              RESULT_INVALID_PARAM);
    EXPECT_TRUE(bin.empty());
}

TEST_F(OutsideFile, FileTypesByTheLastFourCharacters)
{
    const std::pair<const char*, int> rows[] = {
        {"a.csv", CFG_OUTFILE_CSV}, {"a.CSV", CFG_OUTFILE_CSV}, {"a.dat", CFG_OUTFILE_DAT}, {"b.DAT", CFG_OUTFILE_DAT},
        {"a.Csv", CFG_OUTFILE_UNSUPPORTED}, {"a.csv.bak", CFG_OUTFILE_UNSUPPORTED}, {"csv", CFG_OUTFILE_UNSUPPORTED},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(cfg_outside_file_instance_t::get_file_type(r.first), r.second) << r.first;
    }
}

}  // namespace
