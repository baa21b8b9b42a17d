// The built instrument, started in its own application directory.
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/app_dir.h"

namespace {

using vek_test::instrument_process;
using vek_test::temp_app_dir;

const char* const kCleanUpLines[] = {
    "Clean Up Ready!",
    "Clean Up - Main Thread",
    "Clean Up - Config",
    "Clean Up - Config assistant",
    "Clean Up - Config_assistant_voltage_overload",
    "Clean Up - ui_task",
    "Clean Up - touch_task",
    "Clean Up - key",
    "Clean Up - SCPI",
    "Clean Up - Timer",
    "Clean Up - USBTMC",
    "Clean Up - GPIB",
    "Clean Up - VXI_11",
    "Clean Up - dev_thread",
    "Clean Up - DEV_INTERPRETER",
    "Clean Up Over!",
};

// The log set-up is done once its closing rule is written (a message that
// starts with a line break).
const std::string kLogSetUpDone = "] \n" + std::string(131, '-') + "\n \n";

// Lines of stdout from the handler's line on.
std::vector<std::string> exit_lines(const std::string& out, int sig)
{
    std::vector<std::string> lines = vek_test::split_lines(out);
    std::string first = "mod_if_exit_handler:signal=" + std::to_string(sig);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == first) {
            // Only the clean-up's own lines: tasks that are still starting
            // (the VXI-11 task's start line, the drivers' bring-up with its
            // calibration load) may print from their threads after a signal
            // that arrives early.
            std::vector<std::string> out{lines[i]};
            for (size_t k = i + 1; k < lines.size(); ++k) {
                if (lines[k].rfind("Clean Up", 0) == 0) {
                    out.push_back(lines[k]);
                }
            }
            return out;
        }
    }
    return {};
}

class Startup : public ::testing::TestWithParam<int> {};

TEST_P(Startup, OrderlyStopCleansUpAndExitsZero)
{
    temp_app_dir dir;
    instrument_process app(dir);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.wait_for_output("Creat Log", 20000)) << app.stderr_text();
    ASSERT_TRUE(app.wait_for_output(kLogSetUpDone, 20000));
    ASSERT_TRUE(app.running());

    int sig = GetParam();
    int status = app.stop(sig);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::vector<std::string> expected = {"mod_if_exit_handler:signal=" + std::to_string(sig)};
    expected.insert(expected.end(), std::begin(kCleanUpLines), std::end(kCleanUpLines));
    EXPECT_EQ(exit_lines(app.stdout_text(), sig), expected);
}

INSTANTIATE_TEST_SUITE_P(Signals, Startup, ::testing::Values(SIGTERM, SIGINT));

TEST(StartupLog, LinesInOrderAndLogFilesPruned)
{
    temp_app_dir dir;
    // Old log files of earlier runs: four "Info_" files, of which the
    // oldest two go once this run adds its own.
    for (const char* name : {"Info_20200101-000000.1", "Info_20200102-000000.2",
                             "Info_20200103-000000.3", "Info_20200104-000000.4"}) {
        vek_test::write_file(dir.file("usr/log/") + name, "old\n");
    }
    instrument_process app(dir);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.wait_for_output(kLogSetUpDone, 20000));
    app.stop(SIGTERM);

    std::string err = app.stderr_text();
    size_t rule = err.find(std::string(87, '-'));
    size_t creat = err.find(std::string(20, ' ') + "Creat Log\n" + std::string(131, '-') + "\n \n");
    size_t removed = err.find("rm -f " + dir.file("usr/log/Info_20200101-000000.1"));
    size_t closing = err.find(kLogSetUpDone);
    ASSERT_NE(rule, std::string::npos) << err;
    ASSERT_NE(creat, std::string::npos) << err;
    ASSERT_NE(removed, std::string::npos) << err;
    ASSERT_NE(closing, std::string::npos) << err;
    EXPECT_LT(rule, creat);
    EXPECT_LT(creat, removed);
    EXPECT_LT(removed, closing);

    std::vector<std::string> infos;
    for (const auto& n : vek_test::list_dir(dir.file("usr/log"))) {
        if (n.rfind("Info_", 0) == 0) {
            infos.push_back(n);
        }
    }
    ASSERT_EQ(infos.size(), 3u);
    EXPECT_EQ(infos[0], "Info_20200103-000000.3");
    EXPECT_EQ(infos[1], "Info_20200104-000000.4");
    EXPECT_NE(vek_test::read_file(dir.file("usr/log/") + infos[2]).find("Creat Log"), std::string::npos);
}

TEST(StartupShell, PlatformStepsAreRecordedNotRun)
{
    temp_app_dir dir;
    instrument_process app(dir);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.wait_for_output("Creat Log", 20000));
    app.stop(SIGTERM);
    std::vector<std::string> journal =
        vek_test::split_lines(vek_test::read_file(dir.file("sim/command_journal.log")));
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(journal[0], "null\t/usr/lib/valdoralib.sh check_and_upgrade");
    EXPECT_EQ(journal[1], "null\t/usr/lib/valdoralib.sh mount_check_copy_appdata");
}

TEST(StartupCrash, SegmentationFaultIsNotSuccess)
{
    temp_app_dir dir;
    instrument_process app(dir);
    ASSERT_TRUE(app.start());
    ASSERT_TRUE(app.wait_for_output("Creat Log", 20000));
    ASSERT_TRUE(app.wait_for_output(kLogSetUpDone, 20000));
    // The crash is the main thread's, as a fault is its own thread's: a
    // signal sent to the whole process may land in a thread that is just
    // ending, where the thread sanitizer's handler cannot run.
    ASSERT_EQ(syscall(SYS_tgkill, app.pid(), app.pid(), SIGSEGV), 0);
    int status = app.wait_exit(20000);
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) << status;
    EXPECT_NE(app.stdout_text().find("mod_if_exit_handler:signal=11\n"), std::string::npos)
        << app.stdout_text() << app.stderr_text();
}

}  // namespace
