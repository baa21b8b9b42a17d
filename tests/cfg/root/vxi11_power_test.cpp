// What survives a power cut, over VXI-11 on the built instrument (an
// instrument_process in a temporary application directory): a wave whose
// upload was followed by "*OPC?", "*OPC" or "*WAI" is on disk when the process is killed at
// once; a settings file lost at start is reported once as -315; a corrupt
// factory file keeps the identity and the series of the last good start.
#include <netinet/in.h>
#include <rpc/pmap_clnt.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/app_dir.h"
#include "tests/support/instrument_files.h"
#include "tests/support/kill_rounds.h"
#include "remote/vxi11_main.h"
#include "tests/support/vxi11_client.h"
#include "vxi11.h"

namespace {

using vek_test::instrument_process;
using vek_test::temp_app_dir;
using vek_test::vxi11_client_t;

const char kConfig[] = "usr/config/VEK_config.xml";
const char kSystemInfo[] = "firmdata0/VEK_system_info.xml";

class PowerLoss : public ::testing::TestWithParam<size_t> {
protected:
    static void SetUpTestSuite() { lock_fd = vek_test::lock_port_mapper(); }
    static void TearDownTestSuite()
    {
        vek_test::release_port_mapper(lock_fd);
    }
    void TearDown() override { stop(); }

    // Starts the instrument in the folder and opens a link to it.
    void start()
    {
        // A test goes on after a failed start: its queries then answer errors.
        client.reset(new vxi11_client_t);
        ASSERT_GE(lock_fd, 0);
        const int port = vek_test::start_instrument(dir, proc).tcp;
        ASSERT_NE(port, 0) << proc->stderr_text();
        ASSERT_TRUE(client->connect("tcp", port));
        ASSERT_EQ(client->open_link(), 0);
    }

    void stop(int sig = SIGTERM)
    {
        client.reset();
        if (proc) {
            proc->stop(sig);
            proc.reset();
        }
    }

    std::string output() const { return proc ? proc->stderr_text() + proc->stdout_text() : std::string(); }

    static int lock_fd;
    temp_app_dir dir;
    std::unique_ptr<instrument_process> proc;
    std::unique_ptr<vxi11_client_t> client;
};

int PowerLoss::lock_fd = -1;

// The power-on type Last: the next start loads the current settings file.
void power_on_last(const vek_test::temp_app_dir& dir)
{
    vek_test::write_file(dir.file("usr/config/VEK_usr_system_info.xml"),
                         "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>Last</Power_On>"
                         "</Device></VEK_usr_system_info>\n");
}

std::string block(const std::string& data)
{
    const std::string len = std::to_string(data.size());
    return "#" + std::to_string(len.size()) + len + data;
}

TEST_F(PowerLoss, AWaveFollowedByOpcOrWaiIsOnDiskAfterAKill)
{
    // Each of the three waits for the file before its command completes; the
    // kill comes as soon as the controller has the reply.
    struct case_t {
        const char* wait;
        bool query;
    } cases[] = {{"*OPC?", true}, {"*OPC", false}, {"*WAI", false}};
    size_t round = 0;
    for (const case_t& c : cases) {
        start();
        // Other bytes each round, so the file of an earlier round does not pass.
        ++round;
        std::string bytes(2 * 1048576, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<char>(((i + round) * 2654435761u) >> 13);
        }
        const std::string text = "C1:WVDT WVNM,durable,WAVEDATA," + block(bytes);
        const size_t chunk = 1 << 20;
        for (size_t at = 0; at < text.size(); at += chunk) {
            ASSERT_EQ(client->write(text.substr(at, chunk), at + chunk >= text.size()), 0) << c.wait;
        }
        if (c.query) {
            EXPECT_EQ(client->query(c.wait), "1\n");
        } else {
            ASSERT_EQ(client->write(c.wait, true), 0) << c.wait;
        }
        stop(SIGKILL);
        const std::string on_disk = vek_test::read_file(dir.file("usr/usr/durable.bin"));
        EXPECT_TRUE(on_disk == bytes) << c.wait << ": " << on_disk.size() << " bytes on disk, not this round's";
    }
}

// The ways a settings file is lost, each made from the file a first start
// wrote.
struct lost_settings_t {
    const char* what;
    std::string (*make)(const std::string& fresh);
    bool kept_aside;
    const char* logged;
};

const lost_settings_t kLostSettings[] = {
    {"torn", [](const std::string& fresh) { return fresh.substr(0, fresh.size() / 2); }, true, "does not parse"},
    {"another root element",
     [](const std::string& fresh) {
         std::string other_root = fresh;
         other_root.replace(other_root.find("<vek_config>"), 12, "<other_root>");
         other_root.replace(other_root.rfind("</vek_config>"), 13, "</other_root>");
         return other_root;
     },
     true, "other_root"},
    {"a number that is letters",
     [](const std::string& fresh) {
         std::string letters = fresh;
         letters.replace(letters.find("<frq>1000.000000</frq>"), 22, "<frq>many</frq>");
         return letters;
     },
     false, "stold error!! many (key ch_0:bswv:frq:)"},
};

// One case a way, each in a folder of its own.
TEST_P(PowerLoss, ALostSettingsFileIsReportedOnceAsMinus315)
{
    const lost_settings_t& c = kLostSettings[GetParam()];
    const std::string name = vek_test::round_text(GetParam(), c.what);
    std::printf("%s\n", name.c_str());
    std::fflush(stdout);
    start();
    EXPECT_EQ(client->query("SYST:ERR?"), "+0, No error\n");  // a first start loses nothing
    stop();
    power_on_last(dir);
    const std::string fresh = vek_test::read_file(dir.file(kConfig));
    ASSERT_NE(fresh.find("<frq>1000.000000</frq>"), std::string::npos);
    vek_test::write_file(dir.file(kConfig), c.make(fresh));
    start();
    EXPECT_EQ(client->query("SYST:ERR?").rfind("-315,Configuration memory lost", 0), 0u) << name;
    EXPECT_EQ(client->query("SYST:ERR?"), "+0, No error\n") << name;
    EXPECT_NE(output().find(c.logged), std::string::npos) << name << "\n" << output();
    EXPECT_EQ(::access(dir.file(std::string(kConfig) + ".bad").c_str(), F_OK) == 0, c.kept_aside) << name;
    stop();
    // Repaired: the next start has nothing to report.
    start();
    EXPECT_EQ(client->query("SYST:ERR?"), "+0, No error\n") << name;
    stop();
}

std::string lost_settings_name(const ::testing::TestParamInfo<size_t>& info)
{
    return vek_test::round_case_name(info.param, kLostSettings[info.param].what);
}

INSTANTIATE_TEST_SUITE_P(EachWay, PowerLoss, ::testing::Range<size_t>(0, std::size(kLostSettings)),
                         lost_settings_name);

TEST_F(PowerLoss, ACorruptFactoryFileKeepsTheIdentityAndTheSeries)
{
    start();
    const std::string idn = client->query("*IDN?");
    ASSERT_NE(idn.find("VAG2122X"), std::string::npos) << idn;
    stop();
    const std::string limits = vek_test::read_file(dir.file("config/VEK_limit_data.xml"));
    ASSERT_FALSE(limits.empty());
    const std::string factory = vek_test::read_file(dir.file(kSystemInfo));
    const std::string torn = factory.substr(0, factory.size() / 2);
    vek_test::write_file(dir.file(kSystemInfo), torn);

    for (int run = 0; run < 2; ++run) {  // the unreadable file, then none
        start();
        EXPECT_EQ(client->query("*IDN?"), idn) << run;
        EXPECT_EQ(vek_test::read_file(dir.file("config/VEK_limit_data.xml")), limits) << run;
        if (run == 0) {
            EXPECT_NE(output().find("VEK_system_info.xml does not parse; kept as"), std::string::npos) << output();
        }
        stop();
        EXPECT_EQ(vek_test::read_file(dir.file(std::string(kSystemInfo) + ".bad")), torn);
        // Never replaced by an empty document.
        EXPECT_NE(::access(dir.file(kSystemInfo).c_str(), F_OK), 0) << vek_test::read_file(dir.file(kSystemInfo));
    }
}

}  // namespace
