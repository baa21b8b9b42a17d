// The settings files across kills of the whole process: each round plants a
// defaults file and a current settings file of its own, starts the built
// instrument (an instrument_process) and kills it with SIGKILL at a random
// moment of its start-up, where it writes the defaults file from the
// built-in defaults and repairs the current file. After every kill each
// file is one whole snapshot, the planted one or the written one, never a
// mix of the two and never torn.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/lib_xml_common.h"
#include "tests/support/app_dir.h"

namespace {

const char kConfig[] = "usr/config/VEK_config.xml";
const char kDefault[] = "usr/config/VEK_default.xml";

using clock_type = std::chrono::steady_clock;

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

// Starts and waits for the end of the Config task's start-up; the time it took.
int clean_run(const vek_test::temp_app_dir& dir)
{
    std::remove(dir.file("stdout.txt").c_str());
    std::remove(dir.file("stderr.txt").c_str());
    vek_test::instrument_process app(dir);
    auto begin = clock_type::now();
    EXPECT_TRUE(app.start());
    EXPECT_TRUE(app.wait_for_output("Config task started", 30000)) << app.stderr_text();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - begin).count();
    int status = app.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status)) << status;
    return static_cast<int>(took);
}

// The power-on type Last: the next start loads the current settings file.
void power_on_last(const vek_test::temp_app_dir& dir)
{
    vek_test::write_file(dir.file("usr/config/VEK_usr_system_info.xml"),
                         "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>Last</Power_On>"
                         "</Device></VEK_usr_system_info>\n");
}

TEST(SettingsKill, EveryKillLeavesOneWholeSnapshotOfEachFile)
{
    vek_test::temp_app_dir dir;
    const int start_ms = clean_run(dir);
    power_on_last(dir);
    const std::string fresh_defaults = vek_test::read_file(dir.file(kDefault));
    const std::string fresh_config = vek_test::read_file(dir.file(kConfig));
    ASSERT_NE(fresh_defaults.find("<frq>1000.000000</frq>"), std::string::npos);
    ASSERT_NE(fresh_config.find("<amp>4.000000</amp>"), std::string::npos);

    std::mt19937 random(27);
    std::uniform_int_distribution<int> delay_ms(0, start_ms + 50);
    // The rounds are counted, not timed: on a busy machine a start takes
    // longer, and the test must still make all of them. The deadline only
    // stops a run that hangs, well inside the suite's own time-out.
    const auto deadline = clock_type::now() + std::chrono::seconds(240);
    int rounds = 0;
    for (; rounds < 40 && clock_type::now() < deadline; ++rounds) {
        const std::string n = std::to_string(2000 + rounds);
        // Defaults of this round on both channels, which the start replaces.
        const std::string planted_defaults =
            replace_all(replace_all(fresh_defaults, "<frq>1000.000000</frq>", "<frq>" + n + ".000000</frq>"),
                        "<amp>4.000000</amp>", "<amp>1." + n + "</amp>");
        // Current settings of this round, without the second channel's
        // amplitude, which the start repairs.
        std::string planted_config =
            replace_all(fresh_config, "<frq>1000.000000</frq>", "<frq>" + n + ".000000</frq>");
        size_t amp = planted_config.rfind("<amp>4.000000</amp>");
        ASSERT_NE(amp, std::string::npos);
        planted_config.erase(amp, std::string("<amp>4.000000</amp>").size());
        vek_test::write_file(dir.file(kDefault), planted_defaults);
        vek_test::write_file(dir.file(kConfig), planted_config);

        {
            vek_test::instrument_process app(dir);
            ASSERT_TRUE(app.start());
            std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
            int status = app.stop(SIGKILL);
            ASSERT_TRUE(WIFSIGNALED(status) || WIFEXITED(status)) << status;
        }

        const std::string defaults = vek_test::read_file(dir.file(kDefault));
        EXPECT_TRUE(defaults == planted_defaults || defaults == fresh_defaults)
            << "round " << rounds << ": a mix or a torn defaults file:\n" << defaults;
        const std::string config = vek_test::read_file(dir.file(kConfig));
        ASSERT_TRUE(parses(dir.file(kConfig))) << "round " << rounds << ":\n" << config;
        EXPECT_EQ(key_of(dir.file(kConfig), "ch_0:bswv:frq:"), n + ".000000") << rounds;
        EXPECT_EQ(key_of(dir.file(kConfig), "ch_1:bswv:frq:"), n + ".000000") << rounds;
        if (config != planted_config) {
            EXPECT_EQ(key_of(dir.file(kConfig), "ch_1:bswv:amp:"), "4.000000") << rounds;
        }
    }
    EXPECT_GE(rounds, 40);

    // The next start removes the temporary files that writers left in their
    // folders, and nothing else.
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
    // Nor is any left from the kills above.
    for (const char* folder : {"usr/config", "usr/usr", "firmdata0", "config"}) {
        for (const std::string& name : vek_test::list_dir(dir.file(folder))) {
            const std::string rel = std::string(folder) + "/" + name;
            if (std::find(kept.begin(), kept.end(), rel) == kept.end()) {
                EXPECT_EQ(name.find(".tmp"), std::string::npos) << rel;
            }
        }
    }
}

}  // namespace
