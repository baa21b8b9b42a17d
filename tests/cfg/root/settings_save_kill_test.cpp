// Kills at random moments of the autosave and of save-as: a child process
// runs the Config task (over the device task and the simulated FPGA) and
// changes, autosaves and saves-as in a loop until it is killed with
// SIGKILL. After every kill the current settings file and each save-as
// copy are one whole document holding a frequency the child set.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <libxml/tree.h>

#include "cfg/root/cfg_settings_save.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/lib_xml_common.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"

namespace {

// The child: the application directory goes up the pipe, then the loop.
[[noreturn]] void run_child(int out)
{
    vek_test::cfg_env_options options;
    const std::string app = vek_test::start_config_task(options);
    std::filesystem::create_directories(app + "usr/mass_storage/U-disk0");
    const std::string line = app + "\n";
    if (::write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
        _exit(1);
    }
    for (int n = 2000;; ++n) {
        cfg_if_set_bswv_frq(0, n, 14);
        cfg_if_save();
        std::string local = "/usr/bin/valdora/usr/usr/copy one.xml";
        std::string stick = "/usr/bin/valdora/usr/mass_storage/U-disk0/copy two.xml";
        cfg_if_save_as_current_config(&local);
        cfg_if_save_as_current_config(&stick);
    }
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

TEST(SettingsSaveKill, NoKillLeavesATornSettingsFileOrCopy)
{
    std::mt19937 random(36);
    std::uniform_int_distribution<int> delay_ms(0, 300);
    int rounds = 0;
    int copies = 0;
    // Each child needs a few seconds to start its tasks.
    for (; rounds < 5; ++rounds) {
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(fds[0]);
            run_child(fds[1]);
        }
        ::close(fds[1]);
        std::string app;
        char c;
        while (::read(fds[0], &c, 1) == 1 && c != '\n') {
            app += c;
        }
        ::close(fds[0]);
        ASSERT_FALSE(app.empty());
        // Once the loop has made its first copy, a kill at a random moment.
        while (::access((app + "usr/usr/copy one.xml").c_str(), F_OK) != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);

        const int current = frequency_in(app + "usr/config/VEK_config.xml");
        EXPECT_TRUE(current == 1000 || current >= 2000) << rounds << ": " << current;
        for (const char* copy : {"usr/usr/copy one.xml", "usr/mass_storage/U-disk0/copy two.xml"}) {
            const int f = frequency_in(app + copy);
            EXPECT_TRUE(f == 0 || f >= 2000) << rounds << " " << copy << ": " << f;
            copies += f >= 2000;
        }
        std::error_code ec;
        std::filesystem::remove_all(app, ec);
    }
    EXPECT_GT(copies, 0);  // every round's kill came after a copy
}

}  // namespace
