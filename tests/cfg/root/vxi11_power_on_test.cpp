// The power-on choice on the built instrument (an instrument_process in a
// temporary application directory), read back over VXI-11: each power-on
// type with and without its file, and "*RST", which reloads the defaults
// through the refresh path and leaves the current settings file as it was.
#include <netinet/in.h>
#include <rpc/pmap_clnt.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "core/lib_xml_common.h"
#include "remote/vxi11_main.h"
#include "tests/support/app_dir.h"
#include "tests/support/instrument_files.h"
#include "tests/support/kill_rounds.h"
#include "tests/support/vxi11_client.h"
#include "vxi11.h"

namespace {

using vek_test::instrument_process;
using vek_test::temp_app_dir;
using vek_test::vxi11_client_t;

const char kConfig[] = "usr/config/VEK_config.xml";
const char kUser[] = "usr/config/VEK_user.xml";
const char kSystem[] = "usr/config/VEK_usr_system_info.xml";

class PowerOn : public ::testing::TestWithParam<size_t> {
protected:
    static void SetUpTestSuite() { lock_fd = vek_test::lock_port_mapper(); }
    static void TearDownTestSuite()
    {
        vek_test::release_port_mapper(lock_fd);
    }
    void TearDown() override { stop(); }

    void start(temp_app_dir& dir)
    {
        // A test goes on after a failed start: its queries then answer errors.
        client.reset(new vxi11_client_t);
        ASSERT_GE(lock_fd, 0);
        const int port = vek_test::start_instrument(dir, proc).tcp;
        ASSERT_NE(port, 0) << proc->stderr_text();
        ASSERT_TRUE(client->connect("tcp", port));
        ASSERT_EQ(client->open_link(), 0);
    }

    void stop()
    {
        client.reset();
        if (proc) {
            proc->stop(SIGTERM);
            proc.reset();
        }
    }

    std::string frq() { return client->query("C1:BSWV?"); }

    static int lock_fd;
    std::unique_ptr<instrument_process> proc;
    std::unique_ptr<vxi11_client_t> client;
};

int PowerOn::lock_fd = -1;

void plant_type(const temp_app_dir& dir, const char* type)
{
    vek_test::write_file(dir.file(kSystem), std::string("<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device>"
                                                        "<Power_On>") + type + "</Power_On></Device></VEK_usr_system_info>\n");
}

std::string stored_type(const temp_app_dir& dir)
{
    lib_xml_common_t xml(dir.file(kSystem), "");
    std::string text = "(missing)";
    xml.get_string("Device:Power_On:", text);
    return text;
}

// A settings file like the one a first start writes, with channel 1 at the
// frequency.
std::string settings_at(const std::string& fresh, const std::string& hz, const char* root)
{
    std::string text = fresh;
    const size_t at = text.find("<frq>1000.000000</frq>");
    EXPECT_NE(at, std::string::npos);
    text.replace(at, 22, "<frq>" + hz + ".000000</frq>");
    for (const char* tag : {"<vek_config>", "</vek_config>"}) {
        const size_t t = text.find(tag);
        const std::string with = std::string(tag[1] == '/' ? "</" : "<") + root + ">";
        text.replace(t, std::string(tag).size(), with);
    }
    return text;
}

// The power-on types with and without their files.
struct power_on_case_t {
    const char* type;
    bool config;  // a current settings file at 2500 Hz
    bool user;    // a user file at 3000 Hz
    const char* frequency;
    const char* type_after;
};

const power_on_case_t kPowerOnCases[] = {
    {"Default", true, true, "FRQ,1000HZ", "Default"},
    {"Last", true, true, "FRQ,2500HZ", "Last"},
    {"Last", false, true, "FRQ,1000HZ", "Default"},
    {"User", true, true, "FRQ,3000HZ", "User"},
    {"User", true, false, "FRQ,1000HZ", "Default"},
};

std::string power_on_text(const power_on_case_t& c)
{
    return std::string(c.type) + (c.config ? " config" : "") + (c.user ? " user" : "");
}

// One case a type and its files, each with a first start of its own for
// the settings file it plants.
TEST_P(PowerOn, EachTypeLoadsItsFileAndFallsBackToDefaultWithoutIt)
{
    const power_on_case_t& c = kPowerOnCases[GetParam()];
    const std::string name = vek_test::round_text(GetParam(), power_on_text(c));
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
    SCOPED_TRACE(name);
    temp_app_dir first;
    start(first);
    stop();
    const std::string fresh = vek_test::read_file(first.file(kConfig));
    ASSERT_NE(fresh.find("<vek_config>"), std::string::npos) << fresh;
    EXPECT_EQ(stored_type(first), "Default");  // created so on a first start

    temp_app_dir dir;
    plant_type(dir, c.type);
    if (c.config) {
        vek_test::write_file(dir.file(kConfig), settings_at(fresh, "2500", "vek_config"));
    }
    if (c.user) {
        vek_test::write_file(dir.file(kUser), settings_at(fresh, "3000", "vek_config"));
    }
    start(dir);
    EXPECT_NE(frq().find(c.frequency), std::string::npos) << frq();
    EXPECT_EQ(client->query("SYST:ERR?"), "+0, No error\n");
    stop();
    EXPECT_EQ(stored_type(dir), c.type_after);
    // A current settings file that was there is left as it was.
    if (c.config) {
        EXPECT_EQ(vek_test::read_file(dir.file(kConfig)), settings_at(fresh, "2500", "vek_config"));
    }
}

std::string power_on_name(const ::testing::TestParamInfo<size_t>& info)
{
    return vek_test::round_case_name(info.param, power_on_text(kPowerOnCases[info.param]));
}

INSTANTIATE_TEST_SUITE_P(EachType, PowerOn, ::testing::Range<size_t>(0, std::size(kPowerOnCases)), power_on_name);

TEST_F(PowerOn, RstReloadsTheDefaultsAndLeavesTheCurrentFile)
{
    temp_app_dir dir;
    start(dir);
    stop();
    const std::string current = settings_at(vek_test::read_file(dir.file(kConfig)), "2500", "vek_config");
    vek_test::write_file(dir.file(kConfig), current);
    plant_type(dir, "Last");
    start(dir);
    ASSERT_NE(frq().find("FRQ,2500HZ"), std::string::npos) << frq();
    const size_t journal_before = vek_test::read_file(dir.file("sim/fpga/journal.log")).size();
    ASSERT_EQ(client->write("*RST"), 0);
    EXPECT_NE(frq().find("FRQ,1000HZ"), std::string::npos) << frq();
    // The reload ran inside the overload bracket.
    const std::string journal = vek_test::read_file(dir.file("sim/fpga/journal.log")).substr(journal_before);
    const size_t off = journal.find("set_overload_detect ch=-1 on=0");
    ASSERT_NE(off, std::string::npos) << journal;
    const size_t load = journal.find("set_output_state", off);
    ASSERT_NE(load, std::string::npos) << journal;
    EXPECT_NE(journal.find("set_overload_detect ch=-1 on=1", load), std::string::npos) << journal;
    stop();
    EXPECT_EQ(vek_test::read_file(dir.file(kConfig)), current);
    // Last still restores the settings from before the reset.
    start(dir);
    EXPECT_NE(frq().find("FRQ,2500HZ"), std::string::npos) << frq();
    // The instrument stops before its folder goes.
    stop();
}

}  // namespace
