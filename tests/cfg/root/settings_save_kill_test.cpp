// Kills inside the autosave and save-as, each at a named step: a child
// process runs the Config task (over the device task and the simulated
// FPGA), arms the platform's fault point at a step and pass of one file,
// and changes, autosaves and saves-as in a loop until the fault point ends
// it with SIGKILL. After every cut the current settings file and each
// save-as copy are one whole document holding a frequency the child set,
// no older than the last save-as the child saw acknowledged, and a cut
// before the rename leaves the one temporary file that the next start
// removes.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/root/cfg_settings_save.h"
#include "core/atomic_file.h"
#include "core/lib_xml_common.h"
#include "platform/sim/sim_fault.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"
#include "tests/support/kill_rounds.h"

namespace {

const char kConfig[] = "usr/config/VEK_config.xml";
const char kCopyOne[] = "usr/usr/copy one.xml";
const char kCopyTwo[] = "usr/mass_storage/U-disk0/copy two.xml";

struct cut_t {
    std::string step;
    int pass;
    std::string file;  // the end of the cut file's path
};

// The child: the application directory goes up the pipe, then the loop,
// with a line "<copy> <frequency>" after each acknowledged save-as. A cut
// that never comes ends it with status 3 after a bounded count of turns.
[[noreturn]] void run_child(int out, const cut_t& cut)
{
    vek_test::cfg_env_options options;
    const std::string app = vek_test::start_config_task(options);
    std::filesystem::create_directories(app + "usr/mass_storage/U-disk0");
    auto send = [out](const std::string& line) {
        if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
            _exit(1);
        }
    };
    send(app + "\n");
    sim_fault_stop_at(cut.step, cut.pass, cut.file);
    for (int n = 2000; n < 2000 + 10 * cut.pass + 10; ++n) {
        cfg_if_set_bswv_frq(0, n, 14);
        cfg_if_save();
        std::string local = std::string("/usr/bin/valdora/") + kCopyOne;
        std::string stick = std::string("/usr/bin/valdora/") + kCopyTwo;
        if (cfg_if_save_as_current_config(&local) == 1) {
            send("1 " + std::to_string(n) + "\n");
        }
        if (cfg_if_save_as_current_config(&stick) == 1) {
            send("2 " + std::to_string(n) + "\n");
        }
    }
    _exit(3);
}

// 0 for a missing file, the frequency of channel 1, or -1 for a file that
// is not one whole settings document.
int frequency_in(const std::string& path)
{
    if (::access(path.c_str(), F_OK) != 0) {
        return 0;
    }
    xmlDocPtr doc = lib_xml_parse_file(path);
    if (doc == nullptr) {
        return -1;
    }
    xmlFreeDoc(doc);
    lib_xml_common_t xml(path, "");
    std::string text;
    if (xml.get_string("ch_0:bswv:frq:", text) != 1) {
        return -1;
    }
    return std::stoi(text);
}

// Every step of the save loop, on each file it passes for, at a first and
// a later pass.
std::vector<cut_t> all_cuts()
{
    const char* const atomic_steps[] = {"atomic.created", "atomic.written", "atomic.synced", "atomic.renamed",
                                        "atomic.dir_synced"};
    std::vector<cut_t> cuts;
    for (int pass : {1, 4}) {
        for (const char* step : atomic_steps) {
            for (const char* file : {"VEK_config.xml", "copy one.xml", "copy two.xml"}) {
                cuts.push_back({step, pass, file});
            }
        }
        for (const char* step : {"settings.written", "settings.synced"}) {
            cuts.push_back({step, pass, ""});
        }
        for (const char* step : {"settings.save_as.read", "settings.save_as.copied"}) {
            for (const char* file : {"copy one.xml", "copy two.xml"}) {
                cuts.push_back({step, pass, file});
            }
        }
    }
    return cuts;
}

bool before_rename(const std::string& step)
{
    return step == "atomic.created" || step == "atomic.written" || step == "atomic.synced";
}

std::string folder_of(const std::string& path) { return path.substr(0, path.rfind('/')); }

// One case a cut, so the rounds run side by side and none waits out the
// others' instrument starts.
class SettingsSaveKill : public ::testing::TestWithParam<size_t> {};

TEST_P(SettingsSaveKill, NoKillLeavesATornSettingsFileOrCopy)
{
    const std::vector<cut_t> cuts = all_cuts();
    {
        const size_t round = GetParam();
        const cut_t& cut = cuts[round];
        const std::string name = vek_test::cut_round_text(round, cut.step, cut.pass, cut.file);
        std::printf("%s\n", name.c_str());
        std::fflush(stdout);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            run_child(fds[1], cut);
        }
        ::close(fds[1]);
        // Everything the child sent, up to its end.
        std::string text;
        char buf[4096];
        for (ssize_t n; (n = ::read(fds[0], buf, sizeof(buf))) != 0;) {
            if (n > 0) {
                text.append(buf, static_cast<size_t>(n));
            }
        }
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const std::vector<std::string> lines = vek_test::split_lines(text);
        ASSERT_FALSE(lines.empty()) << name;
        const std::string app = lines[0];
        vek_test::remove_at_end_if_passed(app);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << name << ": not cut, status " << status;
        const std::string record = vek_test::read_file(app + SIM_FAULT_RECORD_FILE);
        const std::string armed = sim_fault_stop_text(cut.step, cut.pass, cut.file);
        ASSERT_EQ(record.substr(0, armed.size()), armed) << name;
        const std::string cut_path = record.substr(armed.size() + 4, record.size() - armed.size() - 5);
        std::printf("%s: cut %s\n", name.c_str(), cut_path.c_str());
        std::map<std::string, int> acknowledged;  // copy number -> the last frequency
        for (size_t i = 1; i < lines.size(); ++i) {
            acknowledged[lines[i].substr(0, 1)] = std::stoi(lines[i].substr(2));
        }
        int newest = 0;
        for (const auto& a : acknowledged) {
            newest = std::max(newest, a.second);
        }
        const int current = frequency_in(app + kConfig);
        EXPECT_TRUE(current == 1000 || current >= 2000) << name << ": " << current;
        EXPECT_GE(current, newest) << name << ": an acknowledged save was lost";
        const std::pair<const char*, const char*> copies[] = {{"1", kCopyOne}, {"2", kCopyTwo}};
        for (const auto& copy : copies) {
            const int f = frequency_in(app + copy.second);
            EXPECT_TRUE(f == 0 || f >= 2000) << name << " " << copy.second << ": " << f;
            EXPECT_GE(f, acknowledged[copy.first]) << name << " " << copy.second << ": an acknowledged save was lost";
        }
        std::vector<std::string> left;
        for (const char* file : {kConfig, kCopyOne, kCopyTwo}) {
            for (const std::string& path : atomic_file_leftovers(folder_of(app + file))) {
                left.push_back(path);
            }
        }
        if (before_rename(cut.step)) {
            ASSERT_EQ(left.size(), 1u) << name;
            EXPECT_EQ(left[0].rfind(cut_path + ".tmp", 0), 0u) << name << ": " << left[0];
        } else {
            EXPECT_TRUE(left.empty()) << name << ": " << left.front();
        }
    }
}

std::string cut_name(const ::testing::TestParamInfo<size_t>& info)
{
    const cut_t cut = all_cuts()[info.param];
    return vek_test::cut_case_name(info.param, cut.step, cut.pass, cut.file);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, SettingsSaveKill, ::testing::Range<size_t>(0, all_cuts().size()), cut_name);

}  // namespace
