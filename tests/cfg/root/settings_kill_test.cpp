// The settings files across kills of the whole process: each round plants a
// defaults file and a current settings file of its own, arms the
// simulation's fault point at a named step of the start-up, where it writes
// the defaults file from the built-in defaults and repairs the current
// file, and starts the built instrument (an instrument_process), which the
// fault point ends with SIGKILL there. After every cut each file is one
// whole snapshot, the planted one or the written one, never a mix of the
// two and never torn, and the next start leaves no temporary file. Each
// round runs as a case of its own in a folder of its own.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/atomic_file.h"
#include "core/lib_xml_common.h"
#include "platform/sim/sim_fault.h"
#include "tests/support/app_dir.h"
#include "tests/support/instrument_files.h"
#include "tests/support/kill_rounds.h"

namespace {

const char kConfig[] = "usr/config/VEK_config.xml";
const char kDefault[] = "usr/config/VEK_default.xml";

std::string replace_all(std::string text, const std::string& what, const std::string& with)
{
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
        text.replace(at, what.size(), with);
    }
    return text;
}

std::string key_of(const std::string& path, const std::string& key)
{
    lib_xml_common_t xml(path, "");
    std::string text = "(missing)";
    xml.get_string(key, text);
    return text;
}

bool parses(const std::string& path)
{
    xmlDocPtr doc = lib_xml_parse_file(path);
    if (doc) {
        xmlFreeDoc(doc);
    }
    return doc != nullptr;
}

// Starts and waits for the end of the Config task's start-up.
void clean_run(const vek_test::temp_app_dir& dir)
{
    std::remove(dir.file("stdout.txt").c_str());
    std::remove(dir.file("stderr.txt").c_str());
    vek_test::instrument_process app(dir);
    EXPECT_TRUE(app.start());
    EXPECT_TRUE(app.wait_for_output("Config task started", 30000)) << app.stderr_text();
    // The front panel stores its language at its start: stopped once it
    // has, so no write of its own is cut.
    EXPECT_TRUE(vek_test::front_panel_painted(dir, app)) << app.stderr_text();
    int status = app.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status)) << status;
}

// The power-on type Last: the next start loads the current settings file.
void power_on_last(const vek_test::temp_app_dir& dir)
{
    vek_test::write_file(dir.file("usr/config/VEK_usr_system_info.xml"),
                         "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>Last</Power_On>"
                         "</Device></VEK_usr_system_info>\n");
}

struct cut_t {
    const char* step;
    int pass;
    const char* file;  // the end of the cut file's path
    bool before_rename;  // the cut leaves the writer's temporary file
};

// The steps of the start-up's two writes, then the first few writes of the
// start-up whatever their file.
const cut_t kCuts[] = {
    {"atomic.created", 1, "VEK_default.xml", true},   {"atomic.written", 1, "VEK_default.xml", true},
    {"atomic.synced", 1, "VEK_default.xml", true},    {"atomic.renamed", 1, "VEK_default.xml", false},
    {"atomic.dir_synced", 1, "VEK_default.xml", false}, {"settings.defaults_written", 1, "", false},
    {"atomic.created", 1, "VEK_config.xml", true},    {"atomic.written", 1, "VEK_config.xml", true},
    {"atomic.synced", 1, "VEK_config.xml", true},     {"atomic.renamed", 1, "VEK_config.xml", false},
    {"atomic.dir_synced", 1, "VEK_config.xml", false}, {"atomic.written", 2, "", true},
    {"atomic.renamed", 2, "", false},                 {"atomic.written", 3, "", true},
    {"atomic.renamed", 3, "", false},
};

constexpr size_t kCutCount = sizeof(kCuts) / sizeof(kCuts[0]);
constexpr size_t kRounds = 40;  // they go round the cuts

// The folders the start removes writers' temporary files from.
const char* const kWriterFolders[] = {"usr/config", "usr/usr", "firmdata0", "config"};

// One case a round, each in a folder of its own, so the rounds run side by
// side.
class SettingsKill : public ::testing::TestWithParam<size_t> {};

TEST_P(SettingsKill, EveryKillLeavesOneWholeSnapshotOfEachFile)
{
    vek_test::temp_app_dir dir;
    clean_run(dir);
    power_on_last(dir);
    const std::string fresh_defaults = vek_test::read_file(dir.file(kDefault));
    const std::string fresh_config = vek_test::read_file(dir.file(kConfig));
    ASSERT_NE(fresh_defaults.find("<frq>1000.000000</frq>"), std::string::npos);
    ASSERT_NE(fresh_config.find("<amp>4.000000</amp>"), std::string::npos);

    const size_t round = GetParam();
    const cut_t& cut = kCuts[round % kCutCount];
    const std::string name = vek_test::cut_round_text(round, cut.step, cut.pass, cut.file);
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
    const std::string n = std::to_string(2000 + round);
    // Defaults of this round on both channels, which the start replaces.
    const std::string planted_defaults =
        replace_all(replace_all(fresh_defaults, "<frq>1000.000000</frq>", "<frq>" + n + ".000000</frq>"),
                    "<amp>4.000000</amp>", "<amp>1." + n + "</amp>");
    // Current settings of this round, without the second channel's
    // amplitude, which the start repairs.
    std::string planted_config = replace_all(fresh_config, "<frq>1000.000000</frq>", "<frq>" + n + ".000000</frq>");
    size_t amp = planted_config.rfind("<amp>4.000000</amp>");
    ASSERT_NE(amp, std::string::npos);
    planted_config.erase(amp, std::string("<amp>4.000000</amp>").size());
    vek_test::write_file(dir.file(kDefault), planted_defaults);
    vek_test::write_file(dir.file(kConfig), planted_config);
    const std::string armed = sim_fault_stop_text(cut.step, cut.pass, cut.file);
    vek_test::write_file(dir.file(SIM_FAULT_STOP_AT_FILE), armed);
    std::remove(dir.file(SIM_FAULT_RECORD_FILE).c_str());

    {
        vek_test::instrument_process app(dir);
        ASSERT_TRUE(app.start());
        // The cut is the process's end; the bound only stops a start
        // that never reaches the step.
        int status = app.wait_exit(60000);
        if (status == -1) {
            status = app.stop(SIGKILL);
            ADD_FAILURE() << name << ": the step was never reached";
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << name << ": status " << status;
    }
    const std::string record = vek_test::read_file(dir.file(SIM_FAULT_RECORD_FILE));
    ASSERT_EQ(record.substr(0, armed.size()), armed) << name;
    const std::string cut_path = record.substr(armed.size() + 4, record.size() - armed.size() - 5);
    std::printf("%s: cut %s\n", name.c_str(), cut_path.c_str());
    const std::string cut_folder = cut_path.substr(0, cut_path.rfind('/'));
    EXPECT_EQ(atomic_file_leftovers(cut_folder).size(), cut.before_rename ? 1u : 0u) << name << ": " << cut_path;

    const std::string defaults = vek_test::read_file(dir.file(kDefault));
    EXPECT_TRUE(defaults == planted_defaults || defaults == fresh_defaults)
        << name << ": a mix or a torn defaults file:\n" << defaults;
    const std::string config = vek_test::read_file(dir.file(kConfig));
    ASSERT_TRUE(parses(dir.file(kConfig))) << name << ":\n" << config;
    EXPECT_EQ(key_of(dir.file(kConfig), "ch_0:bswv:frq:"), n + ".000000") << name;
    EXPECT_EQ(key_of(dir.file(kConfig), "ch_1:bswv:frq:"), n + ".000000") << name;
    if (config != planted_config) {
        EXPECT_EQ(key_of(dir.file(kConfig), "ch_1:bswv:amp:"), "4.000000") << name;
    }

    // The next start leaves no temporary file of the kill.
    std::remove(dir.file(SIM_FAULT_STOP_AT_FILE).c_str());
    clean_run(dir);
    for (const char* folder : kWriterFolders) {
        for (const std::string& file : vek_test::list_dir(dir.file(folder))) {
            EXPECT_EQ(file.find(".tmp"), std::string::npos) << name << ": " << folder << "/" << file;
        }
    }
}

std::string cut_name(const ::testing::TestParamInfo<size_t>& info)
{
    const cut_t& cut = kCuts[info.param % kCutCount];
    return vek_test::cut_case_name(info.param, cut.step, cut.pass, cut.file);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, SettingsKill, ::testing::Range<size_t>(0, kRounds), cut_name);

// The next start removes the temporary files that writers left in their
// folders, and nothing else.
TEST(SettingsKill, TheNextStartRemovesTheTemporaryFilesWritersLeftAndNothingElse)
{
    vek_test::temp_app_dir dir;
    clean_run(dir);
    const std::vector<std::string> left = {
        "usr/config/VEK_config.xml.tmpAb12Cd", "usr/usr/wave.bin.tmpQ1w2E3", "usr/usr/old.bin.Zx9Yw8",
        "firmdata0/VEK_system_info.xml.tmp0a1B2c", "config/VEK_limit_data.xml.tmpK3l4M5"};
    const std::vector<std::string> kept = {"usr/usr/keep.bin", "usr/config/notes.tmp", "usr/usr/a.bin.tmp1"};
    for (const std::string& rel : left) {
        vek_test::write_file(dir.file(rel), "partial");
    }
    for (const std::string& rel : kept) {
        vek_test::write_file(dir.file(rel), "mine");
    }
    clean_run(dir);
    for (const std::string& rel : left) {
        EXPECT_NE(::access(dir.file(rel).c_str(), F_OK), 0) << rel;
    }
    for (const std::string& rel : kept) {
        EXPECT_EQ(vek_test::read_file(dir.file(rel)), "mine") << rel;
    }
}

}  // namespace
