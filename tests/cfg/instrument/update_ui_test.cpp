// The progress hook and the two upgrade runners over the device task of
// this process: reports before and after a hook is registered, a package
// folder without its script, and the start-up logo refused when it does not
// fit its partition.
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/instrument/system/cfg_update_ui.h"
#include "dev/dev_if.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"
#include "tests/support/app_dir.h"
#include "tests/support/task_env.h"

namespace {

using report_t = std::pair<float, int>;

// Guards g_reports, so hook may be called on another thread than the one the test reads from.
std::mutex g_lock;
std::vector<report_t> g_reports;

void hook(float fraction, int state)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_reports.emplace_back(fraction, state);
}

// Swapping under the lock empties the shared list, so each call returns only the reports made
// since the one before.
std::vector<report_t> take_reports()
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::vector<report_t> out;
    out.swap(g_reports);
    return out;
}

class UpdateUi : public ::testing::Test {
protected:
    static void SetUpTestSuite() { app = vek_test::start_device_task(); }
    // The suite shares one device task and application folder, so the journal is cleared here and
    // its counts cover one test only.
    void SetUp() override { plat_clear_command_journal(); }
    // An unpacked package holding these files.
    static void unpack(const std::vector<std::pair<std::string, std::string>>& files)
    {
        // Adds to whatever the folder already holds; the tests rely on a runner having removed it
        // before the next one unpacks.
        plat_make_dirs(app + "usr/usr/upgrade");
        for (const auto& f : files) {
            vek_test::write_file(app + "usr/usr/upgrade/" + f.first, f.second);
        }
    }
    static bool exists(const std::string& rel) { return ::access((app + rel).c_str(), F_OK) == 0; }
    // Prefix of the relative paths, joined without a separator, so it has to end in a slash.
    static std::string app;
};

std::string UpdateUi::app;

// Has to run before the test that registers hook: nothing here unregisters it, and the getter must
// still answer null.
TEST_F(UpdateUi, WithoutAHookTheRunnersRunSilentlyAndANullHookChangesNothing)
{
    EXPECT_EQ(cfg_get_update_ui(), nullptr);
    EXPECT_EQ(cfg_call_update_ui(0.5f, 1), nullptr);
    unpack({{"update.sh", "#!/bin/sh\n"}});
    EXPECT_EQ(cfg_run_upgrade_script(0), 1);
    EXPECT_FALSE(exists("usr/usr/upgrade"));
    EXPECT_EQ(plat_command_journal().size(), 1u);
    EXPECT_EQ(cfg_register_update_ui(nullptr), 0);
    EXPECT_EQ(cfg_get_update_ui(), nullptr);
    EXPECT_TRUE(take_reports().empty());
}

TEST_F(UpdateUi, APackageWithoutItsScriptStillEndsWithTheFullSequence)
{
    ASSERT_EQ(cfg_register_update_ui(hook), 1);
    EXPECT_EQ(cfg_get_update_ui(), hook);
    // The file in a subfolder means the removal checked at the end has to take nested content too.
    unpack({{"readme.txt", "no script"}, {"sub/file", "x"}});
    testing::internal::CaptureStdout();
    EXPECT_EQ(cfg_run_upgrade_script(0), 1);
    EXPECT_EQ(cfg_run_upgrade_cfg_script(0), 1);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("upgrade update.sh failed!\n"), std::string::npos) << out;
    EXPECT_NE(out.find("upgrade update_cfg.sh failed!\n"), std::string::npos) << out;
    // Three reports from the first runner, then five from the second; the comparison covers order
    // and exact float values.
    const std::vector<report_t> expected = {{0.8f, 1}, {0.9f, 1}, {1.0f, 1},  // firmware
                                            {0.3f, 1}, {0.5f, 1}, {0.7f, 1}, {0.9f, 1}, {1.0f, 1}};
    EXPECT_EQ(take_reports(), expected);
    EXPECT_FALSE(exists("usr/usr/upgrade"));
    // With no script there is nothing to run, unlike the single command journalled when update.sh
    // exists.
    EXPECT_TRUE(plat_command_journal().empty());
}

TEST_F(UpdateUi, ALogoLargerThanItsPartitionIsRefused)
{
    ::unlink((app + "sim/mtd/logo.bin").c_str());
    // One byte over the limit, then below exactly the limit, which pins the boundary as inclusive.
    unpack({{"logo.bin", std::string(plat_logo_partition_size() + 1, 'L')}});
    EXPECT_EQ(dev_if_update_logo(), 0);
    // The old image was unlinked first, so its absence shows the refused logo wrote nothing.
    EXPECT_FALSE(exists("sim/mtd/logo.bin"));
    unpack({{"logo.bin", std::string(plat_logo_partition_size(), 'L')}});
    EXPECT_EQ(dev_if_update_logo(), 1);
    EXPECT_EQ(vek_test::read_file(app + "sim/mtd/logo.bin"), std::string(plat_logo_partition_size(), 'L'));
    EXPECT_EQ(cfg_run_upgrade_cfg_script(0), 1);  // the folder goes
    EXPECT_FALSE(exists("usr/usr/upgrade"));
}

}  // namespace
