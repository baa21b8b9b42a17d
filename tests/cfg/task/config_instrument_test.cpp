// The built instrument with its Config task: the task brings the simulated
// hardware up at start, and the process still stops cleanly.
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/app_dir.h"

namespace {

bool wait_for_file_text(const std::string& path, const std::string& text, int timeout_ms)
{
    auto has = [&](const std::string& content) { return content.find(text) != std::string::npos; };
    return has(vek_test::read_file_when(path, has, timeout_ms));
}

TEST(ConfigInstrument, StartsTheHardwareAndStopsCleanly)
{
    vek_test::temp_app_dir dir;
    vek_test::instrument_process app(dir);
    ASSERT_TRUE(app.start());
    // The FPGA is configured only by the Config task's start-up.
    ASSERT_TRUE(wait_for_file_text(dir.file("sim/fpga/journal.log"), "init_hardware", 20000))
        << app.stdout_text() << app.stderr_text();
    ASSERT_TRUE(wait_for_file_text(dir.file("sim/fpga/state.txt"), "configured=1", 20000))
        << vek_test::read_file(dir.file("sim/fpga/state.txt"));
    ASSERT_TRUE(app.running());

    int status = app.stop(SIGTERM);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string out = app.stdout_text();
    EXPECT_NE(out.find("Clean Up - Config\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Clean Up Over!"), std::string::npos) << out;
}

}  // namespace
