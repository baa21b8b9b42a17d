// The limit file read through the device task's XML service: key layout,
// the fallbacks (group -> public, channel 1 -> channel 0), the override of
// the customisation file, the amplitude table, missing and empty files,
// the shipped files of both series and their installation.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/limits/cfg_limit_data_xml.h"
#include "core/result.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"
#include "tests/drv/drv_fixture.h"
#include "tests/support/app_dir.h"
#include "tests/support/task_env.h"

namespace {

using drv_test::log_capture;
using vek_test::read_file;
using vek_test::write_file;

// Override for the tests that want plain limit-file values. They rely on it holding none of the
// keys they read: an entry there would win over the fixture's number.
const char kShippedOverride[] = "firmdata0/VEK_glemma_config_info.xml";

// The device task is started once and shared by all tests of the suite, so files one test leaves
// in the app directory are seen by the next. Each test builds its own cfg_limit_data_t on top of
// it.
class LimitData : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Has to come first: it yields the app directory that the fixture copies go into, and the
        // limit objects need the running task.
        app = vek_test::start_device_task();
        plat_make_dirs(app + "cfg_fixtures");
        // A limit file left out of this list would not show up as an open error. It would be
        // created with a bare root, as absent_limit.xml is further down, and its reads would then
        // fail with negative codes.
        for (const char* name : {"limit_fallback.xml", "override_limit.xml", "override_without_limit.xml",
                                 "table_rows.xml", "table_gap.xml"}) {
            // The tests work on copies, so whatever is written to a limit file stays in the app
            // directory and the source tree keeps its originals.
            write_file(app + "cfg_fixtures/" + name,
                       read_file(std::string(VEK_SOURCE_DIR) + "/tests/cfg/fixtures/" + name));
        }
    }
    // The path is relative because limit files are named relative to the app directory. Code that
    // opens such a file directly has to put app in front.
    static std::string fixture(const char* name) { return std::string("cfg_fixtures/") + name; }

    static std::string app;
};

std::string LimitData::app;

using getter_t = std::function<int(cfg_limit_data_t&, double&)>;

// One getter call with its expected outcome. The lambda binds the group and channel, so getters
// with different parameter lists fit the same table.
struct read_case {
    const char* what;
    getter_t get;
    int rc;
    double value;     // when rc is 1
    const char* log;  // an ERROR line expected, or null
};

// Runs every case against the same limits object, so a failed read must not disturb the reads
// after it.
void expect_reads(cfg_limit_data_t& limits, const std::vector<read_case>& cases)
{
    for (const read_case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new capture for each case, so that a line logged by an earlier case cannot satisfy
        // this one's expectation.
        log_capture logs;
        // No case expects -1 as its value, so a getter that reports success without storing
        // anything is caught as well as one that writes on failure.
        double v = -1;
        EXPECT_EQ(c.get(limits, v), c.rc);
        if (c.rc == RESULT_OK) {
            EXPECT_DOUBLE_EQ(v, c.value);
        } else {
            EXPECT_EQ(v, -1);  // untouched
        }
        // A null log means the log is not looked at, not that the call has to be silent.
        if (c.log) {
            EXPECT_TRUE(logs.contains(c.log)) << c.log;
        }
    }
}

TEST_F(LimitData, FallbacksFromGroupToPublicAndFromChannel1ToChannel0)
{
    // A channel 1 read tries its own group, then its own public, before it turns to channel 0.
    // Example: max_frq of wave 2 on channel 1 finds neither there; channel 0 has no value for wave
    // 2 either, so channel 0's public 1000 is the answer.
    cfg_limit_data_t limits(fixture("limit_fallback.xml"), kShippedOverride);
    using L = cfg_limit_data_t;
    // Two failure codes are told apart. -12 is expected for missing pulse, sweep, section and
    // counter items; -13 for missing bswv and modulation items, for dc text that is no finite
    // number, and for a channel or section number that does not exist.
    std::vector<read_case> cases = {
        {"own value", [](L& l, double& v) { return l.get_bswv_max_frq(v, 0, 0); }, 1, 5000, nullptr},
        {"public of the same channel", [](L& l, double& v) { return l.get_bswv_max_frq(v, 2, 0); }, 1, 1000, nullptr},
        {"other wave types read public", [](L& l, double& v) { return l.get_bswv_max_frq(v, 9, 0); }, 1, 1000,
         nullptr},
        {"channel 1 own value", [](L& l, double& v) { return l.get_bswv_max_frq(v, 1, 1); }, 1, 6000, nullptr},
        {"channel 1 public before channel 0", [](L& l, double& v) { return l.get_bswv_min_frq(v, 1, 1); }, 1, 0.75,
         nullptr},
        {"channel 1 falls back to channel 0's public", [](L& l, double& v) { return l.get_bswv_max_frq(v, 2, 1); },
         1, 1000, nullptr},
        {"shared item missing everywhere", [](L& l, double& v) { return l.get_bswv_min_amp(v, 0, 0); }, -13, 0,
         "min_amp: load limit xml failed !"},
        {"pulse item from channel 0", [](L& l, double& v) { return l.get_pulse_min_edge(v, 1); }, 1, 3e-9, nullptr},
        {"pulse item missing on channel 0", [](L& l, double& v) { return l.get_pulse_min_width(v, 0); }, -12, 0,
         "min_width: load limit xml failed !"},
        {"pulse item missing on both channels", [](L& l, double& v) { return l.get_pulse_min_width(v, 1); }, -12, 0,
         "min_width: load limit xml failed !"},
        {"text that is no number", [](L& l, double& v) { return l.get_dc_max_offset(v, 0); }, -13, 0,
         "stold error!! bad"},
        {"nan is no limit", [](L& l, double& v) { return l.get_dc_min_offset(v, 0); }, -13, 0, "not a finite number"},
        {"any channel but 0 and 1", [](L& l, double& v) { return l.get_bswv_max_frq(v, 0, 2); }, -13, 0, nullptr},
        {"modulation group of channel 0", [](L& l, double& v) { return l.get_mod_max_mod_frq(v, 2, 1); }, 1, 700,
         nullptr},
        {"modulation public of channel 0", [](L& l, double& v) { return l.get_mod_min_mod_frq(v, 5, 1); }, 1, 0.01,
         nullptr},
        {"modulation item missing", [](L& l, double& v) { return l.get_mod_max_mod_frq(v, 1, 0); }, -13, 0,
         "max_mod_frq: load limit xml failed !"},
        {"sweep own", [](L& l, double& v) { return l.get_sweep_min_time(v, 1); }, 1, 0.02, nullptr},
        {"sweep from channel 0", [](L& l, double& v) { return l.get_sweep_max_time(v, 1); }, 1, 300, nullptr},
        {"sweep missing", [](L& l, double& v) { return l.get_sweep_min_time(v, 0); }, -12, 0,
         "min_sweep_time: load limit xml failed !"},
        {"basic-wave section, channel 0", [](L& l, double& v) { return l.get_section_min_frq(v, 3, 0); }, 1, 0.5,
         nullptr},
        {"basic-wave section, channel 1", [](L& l, double& v) { return l.get_section_min_frq(v, 3, 1); }, 1, 0.75,
         nullptr},
        {"burst section from channel 0", [](L& l, double& v) { return l.get_section_min_frq(v, 2, 1); }, 1, 0.25,
         nullptr},
        {"sweep section missing", [](L& l, double& v) { return l.get_section_min_frq(v, 1, 0); }, -12, 0,
         "load limit xml failed !"},
        {"no such section", [](L& l, double& v) { return l.get_section_min_frq(v, 4, 0); }, -13, 0, nullptr},
        {"counter item", [](L& l, double& v) { return l.get_frq_counter_max_ac_frq(v); }, 1, 123, nullptr},
        {"counter never reads a channel", [](L& l, double& v) { return l.get_frq_counter_min_dc_frq(v); }, -12, 0,
         nullptr},
    };
    // The notice about an override value goes to standard output and not to the log, so it needs a
    // capture of its own around the reads.
    testing::internal::CaptureStdout();
    expect_reads(limits, cases);
    // With no notice printed, every value above came from the fixture and none from the shipped
    // override.
    EXPECT_EQ(testing::internal::GetCapturedStdout().find("Limit has special node"), std::string::npos);
}

TEST_F(LimitData, OverrideReplacesKeysOfTheLimitFile)
{
    // The same limit file as in the fallback test, so each difference in the results is the
    // override's doing.
    cfg_limit_data_t limits(fixture("limit_fallback.xml"), fixture("override_limit.xml"));
    using L = cfg_limit_data_t;
    // The override is consulted key by key inside the fallback chain, not after it. The limit file
    // alone answers 1000 for wave 2 on channel 1, taken from channel 0's public; here the channel
    // 1 key exists in the override, so the search ends there with 333.
    std::vector<read_case> cases = {
        {"override value", [](L& l, double& v) { return l.get_bswv_max_frq(v, 0, 0); }, 1, 9000, nullptr},
        {"override replaces a bad text", [](L& l, double& v) { return l.get_dc_max_offset(v, 0); }, 1, 2.5, nullptr},
        {"shared item present only in the override", [](L& l, double& v) { return l.get_bswv_min_amp(v, 0, 0); }, 1,
         0.003, nullptr},
        {"channel 1 key present only in the override", [](L& l, double& v) { return l.get_bswv_max_frq(v, 2, 1); },
         1, 333, nullptr},
        {"counter item", [](L& l, double& v) { return l.get_frq_counter_min_ac_frq(v); }, 1, 11, nullptr},
        {"an unusable override falls through", [](L& l, double& v) { return l.get_pulse_min_width(v, 0); }, -12, 0,
         "min_width: load limit xml failed !"},
    };
    testing::internal::CaptureStdout();
    expect_reads(limits, cases);
    std::string out = testing::internal::GetCapturedStdout();
    // The notice is matched word for word: the key path with a colon after each part, the last
    // included, then the value and a line end.
    EXPECT_NE(out.find("Limit has special node:[limit:ch_0:bswv:sine:max_frq:] = 9000\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Limit has special node:[limit:frq_counter:min_ac_frq:] = 11\n"), std::string::npos) << out;

    // Keys the override does not hold come from the limit file, silently.
    testing::internal::CaptureStdout();
    // Sine on channel 1 has its own 7000 in the limit file. Channel 0's override of 9000 must not
    // reach it, because channel 0 is asked only when channel 1 has nothing.
    double v = 0;
    EXPECT_EQ(limits.get_bswv_max_frq(v, 0, 1), 1);
    EXPECT_EQ(v, 7000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(LimitData, OverrideFileWithoutLimitElementIsIgnored)
{
    // The object is built before the capture starts, so the silence checked below concerns the
    // read alone.
    cfg_limit_data_t limits(fixture("limit_fallback.xml"), fixture("override_without_limit.xml"));
    testing::internal::CaptureStdout();
    double v = 0;
    EXPECT_EQ(limits.get_bswv_max_frq(v, 0, 0), 1);
    // 5000 is the limit file's own value, the same one the fallback test reads.
    EXPECT_EQ(v, 5000);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(LimitData, AmplitudeTable)
{
    {
        SCOPED_TRACE("rows up to the first missing amplitude; a row without frequency left out");
        cfg_limit_data_t limits(fixture("table_rows.xml"), kShippedOverride);
        log_capture logs;
        cfg_bswv_amp_table_t t;
        // Success is 0 here, while the single-value getters answer 1.
        EXPECT_EQ(limits.load_max_amp_table(t, 0), 0);
        EXPECT_EQ(t, (cfg_bswv_amp_table_t{{100, 7}, {200, 4}}));
        // A failed read is logged even though the load succeeds, so this message alone does not
        // mean that the table is unusable.
        EXPECT_TRUE(logs.contains("load limit xml failed !"));
    }
    {
        SCOPED_TRACE("a gap in channel 1's rows; channel 0's rows are not merged");
        cfg_limit_data_t limits(fixture("table_gap.xml"), kShippedOverride);
        cfg_bswv_amp_table_t t;
        EXPECT_EQ(limits.load_max_amp_table(t, 1), 0);
        // Channel 1 has rows of its own, so channel 0's row at 100 must not appear among them.
        EXPECT_EQ(t, (cfg_bswv_amp_table_t{{1e6, 10}, {2e6, 5}}));
        // Loading adds to what the table already holds. Without the clear, the rows at 1e6 and 2e6
        // would still be there and the comparison would fail.
        t.clear();
        EXPECT_EQ(limits.load_max_amp_table(t, 0), 0);
        EXPECT_EQ(t, (cfg_bswv_amp_table_t{{100, 8}}));
    }
    {
        SCOPED_TRACE("channel 1 without rows takes channel 0's; the table is not cleared first");
        cfg_limit_data_t limits(fixture("limit_fallback.xml"), kShippedOverride);
        // The seeded row at 1 has to survive next to the loaded rows at 100 and 200. A caller that
        // wants only the loaded rows must pass an empty table.
        cfg_bswv_amp_table_t t{{1, 1}};
        EXPECT_EQ(limits.load_max_amp_table(t, 1), 0);
        EXPECT_EQ(t, (cfg_bswv_amp_table_t{{1, 1}, {100, 8}, {200, 4}}));
    }
}

TEST_F(LimitData, MissingAndEmptyFilesAreCreatedWithTheirRootAndReadNothing)
{
    // Only the empty file is written. The absent one is deliberately never put in place.
    write_file(app + "cfg_fixtures/empty_limit.xml", "");
    for (const char* name : {"absent_limit.xml", "empty_limit.xml"}) {
        SCOPED_TRACE(name);
        cfg_limit_data_t limits(fixture(name), kShippedOverride);
        // Checked before any getter is called: constructing the object is enough to give the file
        // its root.
        EXPECT_NE(read_file(app + fixture(name)).find("<limit_data_root/>"), std::string::npos);
        log_capture logs;
        // One variable serves all three failing reads; if it is still -1 at the end, none of them
        // stored anything.
        double v = -1;
        EXPECT_EQ(limits.get_bswv_max_frq(v, 0, 1), -13);
        EXPECT_EQ(limits.get_pulse_min_edge(v, 0), -12);
        EXPECT_EQ(limits.get_frq_counter_max_dc_frq(v), -12);
        EXPECT_EQ(v, -1);
        cfg_bswv_amp_table_t t;
        // Channel 1 has no rows and the fallback to channel 0 finds none either, so the load
        // reports a negative code instead of success with an empty table.
        EXPECT_LT(limits.load_max_amp_table(t, 1), 0);
        EXPECT_TRUE(t.empty());
        EXPECT_TRUE(logs.contains("load limit xml failed !"));
    }
}

// Every getter on both channels of a shipped file answers a value.
TEST_F(LimitData, ShippedFilesOfBothSeriesHoldEveryLimit)
{
    using L = cfg_limit_data_t;
    // The channel is left as a parameter so that the loop below can run each getter on both. The
    // counter limits belong to no channel; their lambdas ignore it and simply run twice.
    const std::vector<std::pair<const char*, std::function<int(L&, double&, int)>>> getters = {
        {"bswv min_frq", [](L& l, double& v, int ch) { return l.get_bswv_min_frq(v, 0, ch); }},
        {"bswv max_frq", [](L& l, double& v, int ch) { return l.get_bswv_max_frq(v, 1, ch); }},
        {"bswv min_amp", [](L& l, double& v, int ch) { return l.get_bswv_min_amp(v, 2, ch); }},
        {"bswv max_amp", [](L& l, double& v, int ch) { return l.get_bswv_max_amp(v, 3, ch); }},
        {"section 0", [](L& l, double& v, int ch) { return l.get_section_min_frq(v, 0, ch); }},
        {"section 1", [](L& l, double& v, int ch) { return l.get_section_min_frq(v, 1, ch); }},
        {"section 2", [](L& l, double& v, int ch) { return l.get_section_min_frq(v, 2, ch); }},
        {"section 3", [](L& l, double& v, int ch) { return l.get_section_min_frq(v, 3, ch); }},
        {"section 3 min_amp", [](L& l, double& v, int ch) { return l.get_section_min_amp(v, 3, ch); }},
        {"min_width", [](L& l, double& v, int ch) { return l.get_pulse_min_width(v, ch); }},
        {"min_edge", [](L& l, double& v, int ch) { return l.get_pulse_min_edge(v, ch); }},
        {"max_edge", [](L& l, double& v, int ch) { return l.get_pulse_max_edge(v, ch); }},
        {"edge_coef", [](L& l, double& v, int ch) { return l.get_pulse_edge_coef(v, ch); }},
        {"width_dev", [](L& l, double& v, int ch) { return l.get_pulse_width_dev(v, ch); }},
        {"dc min", [](L& l, double& v, int ch) { return l.get_dc_min_offset(v, ch); }},
        {"dc max", [](L& l, double& v, int ch) { return l.get_dc_max_offset(v, ch); }},
        {"noise min", [](L& l, double& v, int ch) { return l.get_noise_min_bandwidth(v, ch); }},
        {"noise max", [](L& l, double& v, int ch) { return l.get_noise_max_bandwidth(v, ch); }},
        {"arb max", [](L& l, double& v, int ch) { return l.get_arb_max_sample_rate(v, ch); }},
        {"arb min", [](L& l, double& v, int ch) { return l.get_arb_min_sample_rate(v, ch); }},
        {"mod min", [](L& l, double& v, int ch) { return l.get_mod_min_mod_frq(v, 8, ch); }},
        {"mod max", [](L& l, double& v, int ch) { return l.get_mod_max_mod_frq(v, 4, ch); }},
        {"am min", [](L& l, double& v, int ch) { return l.get_am_min_depth(v, ch); }},
        {"am max", [](L& l, double& v, int ch) { return l.get_am_max_depth(v, ch); }},
        {"fm min", [](L& l, double& v, int ch) { return l.get_fm_min_dev(v, ch); }},
        {"sweep min", [](L& l, double& v, int ch) { return l.get_sweep_min_time(v, ch); }},
        {"sweep max", [](L& l, double& v, int ch) { return l.get_sweep_max_time(v, ch); }},
        {"counter max dc", [](L& l, double& v, int) { return l.get_frq_counter_max_dc_frq(v); }},
        {"counter min dc", [](L& l, double& v, int) { return l.get_frq_counter_min_dc_frq(v); }},
        {"counter max ac", [](L& l, double& v, int) { return l.get_frq_counter_max_ac_frq(v); }},
        {"counter min ac", [](L& l, double& v, int) { return l.get_frq_counter_min_ac_frq(v); }},
    };
    // What differs between the series, or must at least be stated for each: the highest sine
    // frequency and the amplitude in the table's lowest-frequency row.
    struct series_case {
        const char* file;
        double sine_max;
        double table_first_amp;
    };
    for (const series_case& s : {series_case{"config/limit/VEK_limit_data_tovan.xml", 120e6, 20},
                                 series_case{"config/limit/VEK_limit_data_mirel.xml", 60e6, 20}}) {
        SCOPED_TRACE(s.file);
        cfg_limit_data_t limits(s.file, kShippedOverride);
        for (int ch = 0; ch < 2; ++ch) {
            for (const auto& g : getters) {
                double v = 0;
                // Only the return code is checked. A value reached through public or channel 0
                // counts as an answer, so this does not prove that channel 1 has entries of its
                // own.
                EXPECT_EQ(g.second(limits, v, ch), 1) << g.first << " ch " << ch;
            }
            // The table ends at the sine's maximum frequency: the model maximum.
            double sine_max = 0;
            // An assertion, because the comparisons below mean nothing without this value. A
            // failure here ends the whole test, including the remaining channel and file.
            ASSERT_EQ(limits.get_bswv_max_frq(sine_max, 0, ch), 1);
            EXPECT_EQ(sine_max, s.sine_max);
            cfg_bswv_amp_table_t t;
            ASSERT_EQ(limits.load_max_amp_table(t, ch), 0);
            EXPECT_EQ(t.size(), 3u);
            // The table is ordered by frequency, so its last entry is the highest: 120e6 in the
            // first file, 60e6 in the second.
            EXPECT_EQ(t.rbegin()->first, s.sine_max);
            EXPECT_EQ(t.begin()->second, s.table_first_amp);
            double dc_max = 0;
            ASSERT_EQ(limits.get_dc_max_offset(dc_max, ch), 1);
            // The DC limit is tied to the amplitude table: half of the first row's amplitude, so
            // 20 gives 10. Changing one of them in a shipped file means changing the other.
            EXPECT_EQ(dc_max, t.begin()->second / 2);
        }
    }
}

// Tells whether a file was replaced. A new file renamed over an old one exists beside it until
// then and so has a different inode number. 0 stands for a path that cannot be examined.
ino_t inode_of(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// The steps build on each other: each one starts from the target file the previous one left, so
// their order matters.
TEST_F(LimitData, SeriesFileIsInstalledAtomicallyOnlyWhenItDiffers)
{
    const std::string target = app + "config/VEK_limit_data.xml";
    const std::string tovan = read_file(app + "config/limit/VEK_limit_data_tovan.xml");
    const std::string mirel = read_file(app + "config/limit/VEK_limit_data_mirel.xml");
    // If both shipped files were equal, switching the series would prove nothing.
    ASSERT_NE(tovan, mirel);
    // The first installation must start without a target. The result is ignored because the file
    // may not exist yet.
    unlink(target.c_str());

    EXPECT_EQ(cfg_limit_install_for_series(DRV_SERIES_TOVAN), 1);
    EXPECT_EQ(read_file(target), tovan);
    ino_t first = inode_of(target);
    // Finding the right content already in place is reported as 1, just like an actual
    // installation.
    EXPECT_EQ(cfg_limit_install_for_series(DRV_SERIES_TOVAN), 1);
    EXPECT_EQ(inode_of(target), first);  // the same content is not written again

    // This also prepares the failure cases below. With the other series' content in place,
    // installing TOVAN really has to write; otherwise it would return 1 before reaching the
    // rename.
    EXPECT_EQ(cfg_limit_install_for_series(DRV_SERIES_MIREL), 1);
    EXPECT_EQ(read_file(target), mirel);

    // An unknown series is refused with -13 and the installed file stays as it was.
    EXPECT_EQ(cfg_limit_install_for_series(7), -13);
    EXPECT_EQ(read_file(target), mirel);

    // A write that cannot be put in place leaves the old file and no temporary.
    plat_set_rename_fault(true);
    // An expectation and not an assertion, so that the fault is switched off again even when the
    // check fails.
    EXPECT_EQ(cfg_limit_install_for_series(DRV_SERIES_TOVAN), 0);
    plat_set_rename_fault(false);
    EXPECT_EQ(read_file(target), mirel);
    for (const std::string& name : vek_test::list_dir(app + "config")) {
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }

    const std::string shipped = app + "config/limit/VEK_limit_data_tovan.xml";
    // Hides the source file to provoke the missing-file case. The ShippedFiles test reads this
    // same file, so it has to be moved back.
    ASSERT_EQ(rename(shipped.c_str(), (shipped + ".away").c_str()), 0);
    // A missing shipped file has its own code, distinct from the 0 of a failed write. Being only
    // an expectation, it cannot keep the next line from restoring the file.
    EXPECT_EQ(cfg_limit_install_for_series(DRV_SERIES_TOVAN), -51);
    ASSERT_EQ(rename((shipped + ".away").c_str(), shipped.c_str()), 0);
    // After all three kinds of failure the target still holds the last series that was installed
    // successfully.
    EXPECT_EQ(read_file(target), mirel);
}

}  // namespace
