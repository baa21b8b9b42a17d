// The built instrument with a USB-GPIB adapter, driven through the adapter
// simulator (tools/gpib_host) on its simulated node: plugging, the address
// record, commands closed by "GPUS" blocks and answers after "USGP".
#include <string.h>

#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "tests/remote/sim_host_process.h"
#include "tests/support/app_dir.h"
#include "tests/support/suite_set_up.h"

namespace {

using vek_test::instrument_process;
using vek_test::sim_host_process;
using vek_test::temp_app_dir;

// The identity of the shipped unit files (as the simulator prints it); the
// software version after the last comma is whatever the configuration
// published.
const char* const kIdnStart = "Valdora Labworks,VAG2122X,VDA2122X000101,";
std::string g_idn;  // without the final LF
// "USGP", big-endian 1, 0, big-endian 1, then the address 18.
const char* const kAddress18 = "ADDRESS request=1 addr=18 hex=5553475000000001000000000000000112";

class GpibAdapter : public ::testing::Test {
protected:
    static void SetUpTestSuite() { set_up.run(start_suite); }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(set_up.report(app_ != nullptr ? app_->stderr_text() : "")); }

    static void start_suite()
    {
        dir_ = new temp_app_dir(true);
        host_ = new sim_host_process;
        ASSERT_EQ(host_->start("gpib_host", dir_->file("sim/dev/usb-gpib")).rfind("READY", 0), 0u);
        app_ = new instrument_process(*dir_);
        ASSERT_TRUE(app_->start());
        ASSERT_EQ(host_->command("timeout 5000"), "OK");
        ASSERT_EQ(host_->command("plug 20000", 25000), "OK plugged");
        ASSERT_EQ(host_->command("address"), kAddress18);
        // The first answer waits for the end of the start-up, which on a busy
        // machine takes longer than the host's wait for an answer.
        ASSERT_TRUE(app_->wait_for_output("Config task started", 30000));
        std::string line = host_->command("query *IDN?\\n");
        std::string start = std::string("ANSWER length=");
        size_t data = line.find(" data=\"");
        ASSERT_EQ(line.rfind(start, 0), 0u) << line;
        ASSERT_NE(data, std::string::npos) << line;
        g_idn = line.substr(data + 7, line.size() - data - 7 - 3);
        ASSERT_EQ(g_idn.rfind(kIdnStart, 0), 0u) << line;
        ASSERT_EQ(line.substr(line.size() - 3), "\\n\"") << line;
        ASSERT_EQ(g_idn.find_first_of(",\\\"", strlen(kIdnStart)), std::string::npos) << line;
    }
    static void TearDownTestSuite()
    {
        delete host_;
        delete app_;
        delete dir_;
    }

    std::string cmd(const std::string& line) { return host_->command(line); }
    // The answer line of the reply text and its final LF (at most 64 bytes).
    static std::string answer(const std::string& text)
    {
        std::string shown;
        for (char c : text) {
            shown += c == '\n' ? std::string("\\n") : std::string(1, c);
        }
        return "ANSWER length=" + std::to_string(text.size() + 1) + " writes=32," +
               std::to_string(text.size() + 1) + " data=\"" + shown + "\\n\"";
    }
    void expect_serving() { EXPECT_EQ(cmd("query *IDN?\\n"), answer(g_idn)); }

    static temp_app_dir* dir_;
    static sim_host_process* host_;
    static instrument_process* app_;
    static inline vek_test::suite_set_up set_up;
};

temp_app_dir* GpibAdapter::dir_ = nullptr;
sim_host_process* GpibAdapter::host_ = nullptr;
instrument_process* GpibAdapter::app_ = nullptr;

TEST_F(GpibAdapter, PluggingInSendsTheStoredAddressEachTime)
{
    // A node that does not answer: the open fails, is logged, and is tried
    // again once the adapter serves.
    ASSERT_EQ(cmd("stale"), "OK stale");
    EXPECT_TRUE(app_->wait_for_output("gpib: the adapter /dev/usb-gpib cannot be opened", 20000));
    ASSERT_EQ(cmd("plug 5000"), "OK plugged");
    EXPECT_EQ(cmd("address"), kAddress18);
    EXPECT_NE(vek_test::read_file(dir_->file("usr/config/VEK_usr_system_info.xml"))
                  .find("<Sys_gpib>18</Sys_gpib>"),
              std::string::npos);
    expect_serving();

    ASSERT_EQ(cmd("unplug"), "OK unplugged");
    ASSERT_EQ(cmd("plug 5000"), "OK plugged");
    EXPECT_EQ(cmd("address"), kAddress18);
    expect_serving();
}

TEST_F(GpibAdapter, CommandsRunWhenTheClosingBlockAnnouncesTheirLength)
{
    ASSERT_EQ(cmd("plug 5000"), "OK plugged");
    ASSERT_EQ(cmd("write FOO\\n"), "OK end 4");
    EXPECT_EQ(cmd("query SYST:ERR?\\n"), answer("-113,Undefined header,FOO\n"));

    // A long answer goes out in writes of 64 bytes.
    size_t length = 3 * g_idn.size() + 1;
    std::string writes = "32";
    for (size_t left = length; left > 0; left -= std::min<size_t>(left, 64)) {
        writes += "," + std::to_string(std::min<size_t>(left, 64));
    }
    EXPECT_EQ(cmd("query *IDN?;*IDN?;*IDN?\\n"), "ANSWER length=" + std::to_string(length) +
                                                   " writes=" + writes + " data=\"" + g_idn +
                                                   g_idn + g_idn + "\\n\"");
}

TEST_F(GpibAdapter, CommandWithAWrongLengthIsDropped)
{
    ASSERT_EQ(cmd("plug 5000"), "OK plugged");
    ASSERT_EQ(cmd("timeout 700"), "OK");
    // 256 bytes in two blocks of 128, announced as 200: nothing runs, and
    // the error is queued.
    std::string text = "FOO\\n";
    text += std::string(256 - 4, ' ');
    ASSERT_EQ(cmd("data " + text), "OK sent 256");
    ASSERT_EQ(cmd("end 200"), "OK end 200");
    EXPECT_EQ(cmd("answer"), "NONE");
    // A closing block too short to hold a length drops the command too.
    ASSERT_EQ(cmd("data FOO\\n"), "OK sent 4");
    ASSERT_EQ(cmd("raw 47505553"), "OK sent 4");
    EXPECT_EQ(cmd("answer"), "NONE");
    ASSERT_EQ(cmd("timeout 5000"), "OK");
    expect_serving();
    // Each dropped command leaves its error.
    EXPECT_EQ(cmd("query SYST:ERR?\\n"), answer("-161,Invalid block data,"));
    EXPECT_EQ(cmd("query SYST:ERR?\\n"), answer("-161,Invalid block data,"));
    EXPECT_EQ(cmd("query SYST:ERR?\\n"), answer("+0, No error"));
}

// An unplug forgets a command in progress; what follows a "GPUS" header in
// the same read starts the next command; a mismatched block is logged.
TEST_F(GpibAdapter, PartialCommandsEndWithTheAdapterAndBytesAfterTheBlockCount)
{
    ASSERT_EQ(cmd("plug 5000"), "OK plugged");
    ASSERT_EQ(cmd("data *ESE 4"), "OK sent 6");
    ASSERT_EQ(cmd("unplug"), "OK unplugged");
    ASSERT_EQ(cmd("plug 5000"), "OK plugged");
    EXPECT_EQ(cmd("address"), kAddress18);
    // The simulator still counts the 6 bytes sent before the unplug: the
    // closing block announces the new command's own 6.
    ASSERT_EQ(cmd("data *IDN?\\n"), "OK sent 6");
    ASSERT_EQ(cmd("end 6"), "OK end 6");
    EXPECT_EQ(cmd("answer"), answer(g_idn));
    EXPECT_EQ(cmd("query *ESE?\\n"), answer("0"));

    // "GPUS" announcing the 6 bytes of "*OPC?\n", and "*IDN?\n" in the same block.
    ASSERT_EQ(cmd("data *OPC?\\n"), "OK sent 6");
    const std::string gpus = "47505553" "00000006" + std::string(48, '0');
    const std::string idn_hex = "2A49444E3F0A";
    ASSERT_EQ(cmd("raw " + gpus + idn_hex), "OK sent 38");
    EXPECT_EQ(cmd("answer"), answer("1"));
    ASSERT_EQ(cmd("end 6"), "OK end 6");
    EXPECT_EQ(cmd("answer"), answer(g_idn));

    ASSERT_EQ(cmd("data FOO\\n"), "OK sent 4");
    ASSERT_EQ(cmd("end 9"), "OK end 9");
    EXPECT_TRUE(app_->wait_for_output("gpib: GPUS block announces 9 bytes, 4 came", 2000));
    expect_serving();
}

}  // namespace
