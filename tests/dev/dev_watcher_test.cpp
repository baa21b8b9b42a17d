// The USB-stick and LAN watcher over a stick folder in the application
// folder and eth0's carrier on the simulated panel: the state at the first
// check once an alert function is there, then each change and only the
// changes, with the status getters following.
#include "dev/dev_if.h"

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/panel_io.h"
#include "platform/plat.h"
#include "platform/vek_paths.h"
#include "tests/support/app_dir.h"

namespace {

using report_t = std::pair<int, int>;

// The reports the watcher made, oldest first; written by the watcher's
// thread for as long as the program runs, so never destroyed.
std::mutex& g_lock = *new std::mutex;
std::vector<report_t>& g_reports = *new std::vector<report_t>;

void record(int kind, int state)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_reports.push_back({kind, state});
}

// The reports once there are at least n (waiting a while at most).
std::vector<report_t> reports(size_t n)
{
    for (int i = 0; i < 20000; ++i) {
        {
            std::lock_guard<std::mutex> guard(g_lock);
            if (g_reports.size() >= n) {
                return g_reports;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::lock_guard<std::mutex> guard(g_lock);
    return g_reports;
}

void set_carrier(const char* value) { panel_io().sysfs_set("/sys/class/net/eth0/carrier", value); }

TEST(DevWatcher, ReportsTheStateAtStartThenEachChangeOnce)
{
    vek_test::temp_app_dir dir(false);
    plat_set_app_dir(dir.path());
    const std::string stick = plat_product_path(VEK_USB_MOUNT);
    set_carrier("0\n");
    std::thread(dev_interpreter_task_main, nullptr).detach();
    EXPECT_EQ(dev_if_get_status(7), -13);
    // The first report waits for the alert function, however late it comes.
    dev_if_register_alert_func(record);
    std::vector<report_t> expected = {{0, 0}, {1, 0}};
    EXPECT_EQ(reports(2), expected);

    ASSERT_TRUE(plat_make_dirs(stick));
    expected.push_back({0, 1});
    EXPECT_EQ(reports(3), expected);
    EXPECT_EQ(dev_if_get_status(0), 1);

    set_carrier("1\n");
    expected.push_back({1, 1});
    EXPECT_EQ(reports(4), expected);
    EXPECT_EQ(dev_if_get_status(1), 1);

    ASSERT_GT(std::filesystem::remove_all(stick), 0u);
    set_carrier("0\n");
    expected.push_back({0, 0});
    expected.push_back({1, 0});
    EXPECT_EQ(reports(6), expected);
    EXPECT_EQ(dev_if_get_status(0), 0);
    EXPECT_EQ(dev_if_get_status(1), 0);
}

}  // namespace
