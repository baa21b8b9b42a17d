// Device services for the core, through the device task as the other tasks
// reach them, on the shipped files of a temporary application directory.
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/result.h"
#include "dev/dev_if.h"
#include "dev/dev_types.h"
#include "dev/dev_xml_class.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"
#include "remote/scpi_device_hooks.h"
#include "tests/support/app_dir.h"
#include "tests/support/task_env.h"

namespace {

using vek_test::read_file;
using vek_test::write_file;

// Starts the device task before each test and keeps the path it returns. That path ends in a
// slash, so the tests append relative file names directly.
class DeviceServices : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = vek_test::start_device_task();
        // The pause, in milliseconds, before a getter looks a second time at an empty item; the
        // retry test checks that this number reaches the wait function.
        dev_if_set_info_retry_ms(20);
    }
    // The value is filled beforehand so that a getter that writes nothing can be told from one
    // that answers with empty text. get selects which getter is asked, and rc, when given,
    // receives its return value.
    std::string item(int n, int (*get)(dev_info_record_t*) = dev_if_get_device_info, int* rc = nullptr)
    {
        dev_info_record_t rec{};
        rec.item = n;
        snprintf(rec.value, sizeof(rec.value), "unchanged");
        int r = get(&rec);
        if (rc) {
            *rc = r;
        }
        return rec.value;
    }
    std::string app;
};

TEST_F(DeviceServices, IdentityItemsFromTheShippedFiles)
{
    EXPECT_EQ(item(DEV_INFO_SERIAL_NUMBER), "VDA2122X000101");
    EXPECT_EQ(item(DEV_INFO_PRODUCT_TYPE), "VAG2122X");
    EXPECT_EQ(item(DEV_INFO_STARTUP_COUNT), "1");
    EXPECT_EQ(item(DEV_INFO_MANUFACTURER, dev_if_get_glemma_info), "Valdora");
    EXPECT_EQ(item(DEV_INFO_USB_VID, dev_if_get_glemma_info), "0x3A7C");
    EXPECT_EQ(item(DEV_INFO_USB_PID, dev_if_get_glemma_info), "0x2122");
    EXPECT_EQ(dev_sys_get_product_id(), "TOVAN2122X");
    // The count has to be in the file too, not only in the getter's answer.
    EXPECT_NE(read_file(app + "usr/config/VEK_usr_system_info.xml").find("<Startup_Count>1</Startup_Count>"),
              std::string::npos);

    int rc = -1;
    // An item number the getter does not know gives 0 and leaves the record alone.
    EXPECT_EQ(item(99, dev_if_get_device_info, &rc), "unchanged");
    EXPECT_EQ(rc, 0);
    // The other getter knows the serial number, this one does not: they answer different sets of
    // items.
    EXPECT_EQ(item(DEV_INFO_SERIAL_NUMBER, dev_if_get_glemma_info, &rc), "unchanged");
    EXPECT_EQ(rc, 0);
}

// The getter's wait before its retry, held by the test: the getter is
// known to be waiting while the test publishes, and goes on when let.
struct retry_gate_t {
    // Guards the fields below, which the getter's thread and the test's thread both use.
    std::mutex lock;
    std::condition_variable changed;
    // Counts on through the whole program run, so wait_for_waits takes a total and not a number of
    // further waits.
    int waits = 0;
    unsigned last_ms = 0;
    bool hold = false;

    // The wait function is handed over as a plain function without an object, so it has to find
    // its state through a static.
    static retry_gate_t& instance()
    {
        static retry_gate_t gate;
        return gate;
    }
    // Takes the place of the timed pause: it records the call and then blocks only while hold is
    // set, so no real time needs to pass. The notification wakes wait_for_waits, which can go on
    // because waiting on the condition releases the lock.
    static void wait(unsigned ms)
    {
        retry_gate_t& g = instance();
        std::unique_lock<std::mutex> guard(g.lock);
        ++g.waits;
        g.last_ms = ms;
        g.changed.notify_all();
        g.changed.wait(guard, [&] { return !g.hold; });
    }
    // Returns at once when n waits have already begun; otherwise it blocks without a time limit.
    void wait_for_waits(int n)
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return waits >= n; });
    }
    // Clearing the flag releases a getter held in wait; setting it affects the waits that begin
    // later.
    void set_hold(bool on)
    {
        std::lock_guard<std::mutex> guard(lock);
        hold = on;
        changed.notify_all();
    }
};

TEST_F(DeviceServices, PublishedItemsAndTheRetryOfAnEmptyOne)
{
    retry_gate_t& gate = retry_gate_t::instance();
    dev_if_set_info_retry_wait(retry_gate_t::wait);

    // Not published yet: one retry after the short wait, then an empty answer.
    int rc = 0;
    // The item is known but has no value yet, so the return is 1 with empty text, unlike the 0 for
    // an unknown item.
    EXPECT_EQ(item(DEV_INFO_SERIES_NAME, dev_if_get_device_info, &rc), "");
    EXPECT_EQ(rc, 1);
    EXPECT_EQ(gate.waits, 1);
    EXPECT_EQ(gate.last_ms, 20u);

    // Published while the getter waits: the retry sees it.
    gate.set_hold(true);
    std::string seen;
    // The getter needs a thread of its own because it will be held in the gate while this one
    // publishes. seen is written there by reference, so it may be read only after
    // wait_for_workers.
    vek_test::run_in_worker(0, [&] { seen = item(DEV_INFO_SOFTWARE_VERSION); });
    // The total is 2 because the read above already waited once. Only now is it certain that the
    // getter found the item empty; publishing earlier could let it succeed without a retry.
    gate.wait_for_waits(2);
    dev_info_record_t published{};
    published.item = DEV_INFO_SOFTWARE_VERSION;
    snprintf(published.value, sizeof(published.value), "2.01.01.21R2");
    dev_if_set_device_info(published);
    gate.set_hold(false);
    vek_test::wait_for_workers();
    EXPECT_EQ(seen, "2.01.01.21R2");
    dev_if_set_info_retry_wait(nullptr);

    // Items 6 and 8 are written to the system information, in the
    // data partition's remount bracket.
    plat_clear_command_journal();
    dev_info_record_t rec{};
    rec.item = DEV_INFO_SERIAL_NUMBER;
    snprintf(rec.value, sizeof(rec.value), "SN-NEW");
    EXPECT_EQ(dev_if_set_device_info(rec), 1);
    EXPECT_EQ(item(DEV_INFO_SERIAL_NUMBER), "SN-NEW");
    EXPECT_NE(read_file(app + "firmdata0/VEK_system_info.xml").find("<Serial_Number>SN-NEW</Serial_Number>"),
              std::string::npos);
    std::vector<std::string> j = plat_command_journal();
    // The journal was cleared just before the store, so these are its commands alone: writable
    // first, then read-only again. The reverse order would leave the partition writable.
    ASSERT_EQ(j.size(), 2u);
    EXPECT_NE(j[0].find("rw,remount"), std::string::npos);
    EXPECT_NE(j[1].find("ro,remount"), std::string::npos);
}

TEST_F(DeviceServices, Vxi11Switch)
{
    const char* glemma = "firmdata0/VEK_glemma_config_info.xml";
    // The result is the reverse of the flag, 1 meaning unsupported. Only a flag that is present
    // with a value other than 1 switches the service off, so 0 and 2 give 1, while an empty flag,
    // a missing flag and a missing node give 0.
    const std::pair<const char*, int> cases[] = {
        {"<r><device><Support_VXI11_Flag>1</Support_VXI11_Flag></device></r>", 0},
        {"<r><device><Support_VXI11_Flag>0</Support_VXI11_Flag></device></r>", 1},
        {"<r><device><Support_VXI11_Flag>2</Support_VXI11_Flag></device></r>", 1},
        {"<r><device><Support_VXI11_Flag></Support_VXI11_Flag></device></r>", 0},
        {"<r><device><Manufacturer>Valdora</Manufacturer></device></r>", 0},  // no flag
        {"<r/>", 0},  // no node
    };
    std::string shipped = read_file(app + glemma);
    for (const auto& c : cases) {
        write_file(app + glemma, c.first);
        // Makes the device work from the text just written instead of the document it has loaded.
        ASSERT_EQ(dev_xml_reload_file(glemma), 1);
        EXPECT_EQ(dev_if_vxi11_unsupported(), c.second) << c.first;
    }
    write_file(app + glemma, shipped);
    dev_xml_reload_file(glemma);
}

TEST_F(DeviceServices, GpibAddressDefaultAndRoundTrip)
{
    int address = 0;
    EXPECT_EQ(dev_if_get_gpib_addr(&address), 1);
    EXPECT_EQ(address, 18);  // empty: "18" is stored first
    EXPECT_NE(read_file(app + "usr/config/VEK_usr_system_info.xml").find("<Sys_gpib>18</Sys_gpib>"),
              std::string::npos);

    // A leading 1 in the record stores its address; a leading 0, as in the next record, fetches
    // the stored one. ok starts at 0, so the 1 checked below was set by the call.
    gpib_addr_record_t w{1, 7, 0};
    dev_sys_gpib_addr_rw(&w);
    EXPECT_EQ(w.ok, 1);
    gpib_addr_record_t r{0, 0, 0};
    dev_sys_gpib_addr_rw(&r);
    EXPECT_EQ(r.address, 7);
    // The plain getter has to see what was stored through the record.
    EXPECT_EQ(dev_if_get_gpib_addr(&address), 1);
    EXPECT_EQ(address, 7);

    // A later save of the same document (another setting) keeps the address.
    dev_xml_set_path_text("usr/config/VEK_usr_system_info.xml", "Device:Sys_language:", "English");
    EXPECT_NE(read_file(app + "usr/config/VEK_usr_system_info.xml").find("<Sys_gpib>7</Sys_gpib>"),
              std::string::npos);
}

// Shows that one request makes one call of the registered function.
std::atomic<int> g_selftest_runs{0};
// 5 differs from the -1 that stands for no function and from the 0 and 1 of the registration, so
// it can only have come from here.
int fake_selftest()
{
    ++g_selftest_runs;
    return 5;
}

TEST_F(DeviceServices, SelfTestRunsInTheCallersTask)
{
    EXPECT_EQ(dev_if_run_selftest(), -1);  // none registered
    EXPECT_EQ(dev_if_register_selftest(nullptr), 0);
    EXPECT_EQ(dev_if_register_selftest(fake_selftest), 1);
    EXPECT_EQ(dev_if_run_selftest(), 5);
    EXPECT_EQ(g_selftest_runs, 1);
    // Once the hooks are installed, the SCPI side reaches the same registered function.
    dev_install_scpi_hooks();
    EXPECT_EQ(scpi_get_device_hooks().run_selftest(), 5);
}

// The paths handed to fake_refresh, oldest first. Nothing empties the list, so a test that
// compares all of it has to be the first in the process to load through fake_refresh.
std::vector<std::string> g_refreshed;
int fake_refresh(const char* path)
{
    g_refreshed.push_back(path);
    return 0;
}

TEST_F(DeviceServices, SettingsLoadsThroughTheRefreshFunction)
{
    EXPECT_EQ(dev_if_load_settings_file(0, nullptr), RESULT_REFUSED);  // nothing registered
    EXPECT_EQ(dev_if_register_refresh_settings(nullptr, 0), 0);
    EXPECT_EQ(dev_if_register_refresh_settings(fake_refresh, 0), 1);

    write_file(app + "usr/config/VEK_default.xml", "<vek_default_root/>\n");
    write_file(app + "usr/config/VEK_config.xml", "<vek_config/>\n");
    write_file(app + "usr/usr/recall.xml", "<vek_config><ch_0/></vek_config>\n");
    // From here on come sources that must be turned down: an element left open, good content under
    // another extension, a good file outside the user folder and a folder with an .xml name.
    write_file(app + "usr/usr/broken.xml", "<vek_config><ch_0>");
    write_file(app + "usr/usr/notes.txt", "<vek_config/>");
    write_file(app + "outside.xml", "<vek_config/>");
    plat_make_dirs(app + "usr/usr/dir.xml");

    // Kind 0 loads the defaults, 1 the saved configuration and 2 the file named by the path. Kind
    // 2 first copies that file to VEK_user.xml, and the refresh function is given the copy's path,
    // as the list below shows.
    EXPECT_EQ(dev_if_load_settings_file(0, nullptr), RESULT_OK);
    EXPECT_EQ(dev_if_load_settings_file(1, nullptr), RESULT_OK);
    EXPECT_EQ(dev_if_load_settings_file(2, "usr/usr/recall.xml"), RESULT_OK);
    EXPECT_EQ(read_file(app + "usr/config/VEK_user.xml"), "<vek_config><ch_0/></vek_config>\n");
    EXPECT_EQ(g_refreshed, (std::vector<std::string>{"usr/config/VEK_default.xml", "usr/config/VEK_config.xml",
                                                     "usr/config/VEK_user.xml"}));

    // The path with the dots begins in the user folder and leads to a file that exists and is well
    // formed, so a check of its beginning, extension or content alone would let it through.
    for (const char* bad : {"usr/usr/broken.xml", "usr/usr/notes.txt", "outside.xml",
                            "usr/usr/../../outside.xml", "/etc/passwd", "usr/usr/dir.xml",
                            "usr/usr/missing.xml"}) {
        EXPECT_EQ(dev_if_load_settings_file(2, bad), RESULT_INVALID_PARAM) << bad;
    }
    EXPECT_EQ(dev_if_load_settings_file(2, nullptr), RESULT_INVALID_PARAM);
    EXPECT_EQ(dev_if_load_settings_file(7, nullptr), RESULT_INVALID_PARAM);
    // A refused load must leave no trace: the copy still holds the last good file, and the refresh
    // function was not called again.
    EXPECT_EQ(read_file(app + "usr/config/VEK_user.xml"), "<vek_config><ch_0/></vek_config>\n");
    EXPECT_EQ(g_refreshed.size(), 3u);

    EXPECT_EQ(dev_if_preset_settings(), 1);  // no Preset_Type: the defaults
    EXPECT_EQ(g_refreshed.back(), "usr/config/VEK_default.xml");
    // With Preset_Type set to Last, the preset takes the saved configuration in place of the
    // defaults.
    dev_xml_set_path_text("usr/config/VEK_usr_system_info.xml", "Device:Preset_Type:", "Last");
    EXPECT_EQ(dev_if_preset_settings(), 1);
    EXPECT_EQ(g_refreshed.back(), "usr/config/VEK_config.xml");
}

// A negative return tells the loader that the refresh did not go through, which it passes on as
// RESULT_REFUSED.
int refused_refresh(const char*) { return -13; }

TEST_F(DeviceServices, ALoadWhoseRefreshCouldNotPostIsRefused)
{
    write_file(app + "usr/config/VEK_config.xml", "<vek_config/>\n");
    EXPECT_EQ(dev_if_register_refresh_settings(refused_refresh, 0), 1);
    EXPECT_EQ(dev_if_load_settings_file(1, nullptr), RESULT_REFUSED);
    // Registering again replaces the earlier function. The same file now loads, so the refusal
    // came from the refresh result and not from the file.
    EXPECT_EQ(dev_if_register_refresh_settings(fake_refresh, 0), 1);
    EXPECT_EQ(dev_if_load_settings_file(1, nullptr), RESULT_OK);
}

TEST_F(DeviceServices, DeleteStaysInsideTheApplication)
{
    write_file(app + "usr/usr/w.info", "x");
    write_file(app + "keep.txt", "x");
    EXPECT_EQ(dev_if_delete_file("usr/usr/w.info"), 1);
    EXPECT_NE(access((app + "usr/usr/w.info").c_str(), F_OK), 0);
    EXPECT_EQ(dev_if_delete_file("usr/usr/w.info"), 1);  // already gone
    write_file(app + "usr/usr/abs.info", "x");
    // An absolute path is accepted as long as it points into the application folder.
    EXPECT_EQ(dev_if_delete_file((app + "usr/usr/abs.info").c_str()), 1);
    // This path resolves to keep.txt inside the application folder and is turned down all the
    // same; the access check below makes sure that the file survived.
    EXPECT_EQ(dev_if_delete_file("usr/usr/../../keep.txt"), 0);
    EXPECT_EQ(dev_if_delete_file("/etc/hostname"), 0);
    EXPECT_EQ(dev_if_delete_file("usr/usr"), 0);  // not a file
    EXPECT_EQ(access((app + "keep.txt").c_str(), F_OK), 0);
    EXPECT_EQ(access("/etc/hostname", F_OK), 0);
}

// A folder is made inside the application directory, parents included, and
// one that exists already counts as made; an absolute path, a path through
// ".." and a path over a file make nothing.
TEST_F(DeviceServices, CreateDirStaysInsideTheApplication)
{
    struct case_t {
        const char* path;
        int result;
        const char* made;  // relative to the application directory; null: nothing
    };
    write_file(app + "plain.txt", "x");
    // A neighbour whose path starts with the application folder's own: beside /t/app/ it is
    // /t/app-outside. A comparison of beginnings that ignores the slash would take it for a folder
    // inside. The table keeps a pointer into this string, so it has to outlive the loop.
    const std::string outside = app.substr(0, app.size() - 1) + "-outside";
    const case_t cases[] = {
        {"config/ui_data/", 1, "config/ui_data"},
        {"config/ui_data", 1, "config/ui_data"},  // there already
        {"usr/new/deep/er", 1, "usr/new/deep/er"},
        {"config/../../escaped", 0, nullptr},
        {"..", 0, nullptr},
        {outside.c_str(), 0, nullptr},
        {"plain.txt/inner", 0, nullptr},
        {"", 0, nullptr},
        {nullptr, 0, nullptr},
    };
    for (const case_t& c : cases) {
        // The null row needs a substitute text, as a null pointer must not be streamed as a
        // string.
        EXPECT_EQ(dev_if_create_dir(c.path), c.result) << (c.path ? c.path : "(null)");
        if (c.made != nullptr) {
            EXPECT_EQ(access((app + c.made).c_str(), F_OK), 0) << c.made;
        }
    }
    // From config, two steps up lead to the parent of the application folder, so that is where a
    // folder made by mistake would appear.
    EXPECT_NE(access((app.substr(0, app.size() - 1) + "/../escaped").c_str(), F_OK), 0);
    EXPECT_NE(access(outside.c_str(), F_OK), 0);
    // The file in the middle of a path must not be replaced by a folder.
    EXPECT_EQ(read_file(app + "plain.txt"), "x");
}

}  // namespace
