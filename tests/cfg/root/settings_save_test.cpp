// Settings save through the Config task in this process (over the device
// task and the simulated FPGA): the power-on change with its forced save,
// save-as to literal names inside the local store and the stick and its
// refusals, the autosave after a save-as, and the redraw report of a reload.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/instrument/system/cfg_update_ui.h"
#include "cfg/root/cfg_settings_save.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/module.h"
#include "core/lib_xml_common.h"
#include "dev/dev_if.h"
#include "platform/sim/sim_plat.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"
#include "tests/support/log_capture.h"

namespace {

std::string g_app;

std::mutex g_lock;
std::vector<std::pair<float, int>> g_reports;

void hook(float fraction, int state)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_reports.emplace_back(fraction, state);
}

std::vector<std::pair<float, int>> reports()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_reports;
}

class SettingsSave : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::cfg_env_options options;
        g_app = vek_test::start_config_task(options);
        vek_test::run_in_module(MOD_ID_UI, [] { cfg_if_set_update_ui(hook); });
    }
    // Every request posted before has been handled once this returns.
    static void settle() { cfg_if_get_current_ch(); }
    static std::string current() { return vek_test::read_file(g_app + "usr/config/VEK_config.xml"); }
};

TEST_F(SettingsSave, APowerOnChangeIsStoredAndForcesASave)
{
    cfg_if_save();
    settle();
    for (int type : {DEV_POWER_ON_LAST, DEV_POWER_ON_USER, DEV_POWER_ON_DEFAULT}) {
        plat_reset_rename_count();
        EXPECT_EQ(cfg_if_save_power_on(type), 0);
        settle();
        int stored = -1;
        EXPECT_EQ(dev_if_get_power_on_type(&stored), 1);
        EXPECT_EQ(stored, type);
        // Nothing else changed, and the current file was written.
        EXPECT_GE(plat_rename_count(), 2u) << type;  // the system information and the settings
    }
    EXPECT_EQ(dev_if_set_power_on_type(3), 0);  // not a type: nothing stored
    lib_xml_common_t xml(g_app + "usr/config/VEK_usr_system_info.xml", "");
    std::string text;
    xml.get_string("Device:Power_On:", text);
    EXPECT_EQ(text, "Default");
    plat_reset_rename_count();
    cfg_if_save();  // no change since: nothing written
    settle();
    EXPECT_EQ(plat_rename_count(), 0u);
}

TEST_F(SettingsSave, WithoutEvenTheDefaultsFileNoPowerOnFileIsNamed)
{
    const std::string path = g_app + "usr/config/VEK_default.xml";
    const std::string defaults = vek_test::read_file(path);
    ASSERT_FALSE(defaults.empty());
    ::unlink(path.c_str());
    char buffer[DEV_POWER_ON_FILE_SIZE] = "untouched";
    EXPECT_EQ(dev_if_get_power_on_file(buffer), 0);
    EXPECT_STREQ(buffer, "untouched");
    vek_test::write_file(path, defaults);
    EXPECT_EQ(dev_if_get_power_on_file(buffer), 1);
    EXPECT_STREQ(buffer, "usr/config/VEK_default.xml");
}

TEST_F(SettingsSave, SaveAsWritesExactlyTheNameGiven)
{
    ::mkdir((g_app + "usr/usr/sub").c_str(), 0755);
    ::mkdir((g_app + "usr/mass_storage").c_str(), 0755);
    ::mkdir((g_app + "usr/mass_storage/U-disk0").c_str(), 0755);
    const std::vector<std::string> names = {
        "/usr/bin/valdora/usr/usr/my settings.xml",
        "/usr/bin/valdora/usr/usr/sub/a;b $(touch x) `id` & 'q' \"d\" |c*.xml",
        "/usr/bin/valdora/usr/mass_storage/U-disk0/stick.xml",
    };
    cfg_if_set_bswv_frq(0, 4321, 14);
    for (std::string name : names) {
        plat_clear_command_journal();
        EXPECT_EQ(cfg_if_save_as_current_config(&name), 1) << name;
        const std::string file = g_app + name.substr(std::string("/usr/bin/valdora/").size());
        EXPECT_EQ(vek_test::read_file(file), current()) << name;
        EXPECT_NE(current().find("<frq>4321.000000</frq>"), std::string::npos);
        EXPECT_TRUE(plat_command_journal().empty());  // no command line
    }
    EXPECT_NE(::access((g_app + "usr/usr/sub/x").c_str(), F_OK), 0);
    // The set dispatch marked the settings changed: the next autosave writes.
    plat_reset_rename_count();
    cfg_if_save();
    settle();
    EXPECT_EQ(plat_rename_count(), 1u);
}

TEST_F(SettingsSave, SaveAsRefusesNamesThatLeaveTheStoreWithNothingWritten)
{
    ::mkdir((g_app + "usr/usr/linked").c_str(), 0755);
    ASSERT_EQ(::symlink((g_app + "usr/config").c_str(), (g_app + "usr/usr/out").c_str()), 0);
    ASSERT_EQ(::symlink((g_app + "usr/config/VEK_default.xml").c_str(), (g_app + "usr/usr/link.xml").c_str()), 0);
    const std::string defaults = vek_test::read_file(g_app + "usr/config/VEK_default.xml");
    const std::vector<std::string> refused = {
        "/usr/bin/valdora/usr/usr/../config/evil.xml",
        "/usr/bin/valdora/usr/usr/out/evil.xml",   // a link that leaves the store
        "/usr/bin/valdora/usr/usr/link.xml",       // a link as the target
        "/usr/bin/valdora/usr/config/evil.xml",
        "/usr/bin/valdora/usr/usr/evil.txt",
        "/usr/bin/valdora/usr/usr/.xml",
        "/usr/bin/valdora/usr/usr/a\\b.xml",
        "/usr/bin/valdora/usr/usr/missing/evil.xml",
        "/tmp/evil.xml",
        "usr/usr/",
        "",
    };
    cfg_if_set_bswv_frq(0, 2345, 14);  // a change a refused save-as must not write
    settle();
    plat_reset_rename_count();
    for (std::string name : refused) {
        EXPECT_EQ(cfg_if_save_as_current_config(&name), -13) << name;
    }
    EXPECT_EQ(plat_rename_count(), 0u);  // not even the current settings file
    EXPECT_EQ(current().find("<frq>2345.000000</frq>"), std::string::npos);
    for (const char* dir : {"usr/usr", "usr/config", "usr/usr/linked", "sim/root/tmp"}) {
        for (const std::string& f : vek_test::list_dir(g_app + dir)) {
            EXPECT_EQ(f.find("evil"), std::string::npos) << dir << "/" << f;
            EXPECT_EQ(f.find(".tmp"), std::string::npos) << dir << "/" << f;
        }
    }
    EXPECT_EQ(vek_test::read_file(g_app + "usr/config/VEK_default.xml"), defaults);
    EXPECT_EQ(cfg_if_save_as_current_config(nullptr), -14);
}

TEST_F(SettingsSave, AFailedSaveKeepsTheChangeForTheNextAutosave)
{
    vek_test::log_capture log;
    cfg_if_set_bswv_frq(0, 6789, 14);
    settle();
    plat_set_rename_fault(true);
    cfg_if_save();
    settle();
    plat_set_rename_fault(false);
    EXPECT_EQ(current().find("<frq>6789.000000</frq>"), std::string::npos);
    EXPECT_TRUE(log.contains("settings not saved to"));
    EXPECT_FALSE(log.contains("settings saved to"));  // the failure alone is reported
    // The change is still marked: the next autosave writes it.
    plat_reset_rename_count();
    cfg_if_save();
    settle();
    EXPECT_EQ(plat_rename_count(), 1u);
    EXPECT_NE(current().find("<frq>6789.000000</frq>"), std::string::npos);
}

TEST_F(SettingsSave, AReloadRunsInTheOverloadBracketAndAsksForARedraw)
{
    const size_t before = reports().size();
    EXPECT_EQ(dev_if_load_settings_file(0, nullptr), 1);
    settle();
    const std::vector<std::pair<float, int>> after = reports();
    ASSERT_EQ(after.size(), before + 1);
    EXPECT_EQ(after.back(), std::make_pair(0.0f, 1000));
}

}  // namespace
