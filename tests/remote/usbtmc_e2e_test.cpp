// The built instrument as a USBTMC device, driven through the host
// simulator (tools/usbtmc_host) on its simulated gadget node. One instrument
// serves every case; each malformed transfer is followed by a query that
// must be answered exactly, so a case that left the transport stuck, or
// produced stray Bulk-IN data, fails there.
#include <stdio.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/remote/sim_host_process.h"
#include "tests/support/app_dir.h"
#include "tests/support/suite_set_up.h"

namespace {

using vek_test::instrument_process;
using vek_test::sim_host_process;
using vek_test::temp_app_dir;

// The identity of the shipped unit files; the software version after the
// last comma is whatever the configuration published.
const char* const kIdnStart = "Valdora Labworks,VAG2122X,VDA2122X000101,";
std::string g_idn;

std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
}

std::string hex(const std::string& bytes)
{
    std::string out;
    char buf[3];
    for (unsigned char c : bytes) {
        snprintf(buf, sizeof(buf), "%02X", c);
        out += buf;
    }
    return out;
}

std::string u32_le(uint32_t v)
{
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
}

// A bulk header as raw bytes.
std::string header(int msg_id, int tag, int inverse, uint32_t size, int attributes)
{
    std::string h{static_cast<char>(msg_id), static_cast<char>(tag), static_cast<char>(inverse), 0};
    h += u32_le(size);
    h += std::string{static_cast<char>(attributes), 0, 0, 0};
    return h;
}

std::string out_transfer(int tag, const std::string& text, bool eom = true)
{
    std::string t = header(1, tag, tag ^ 0xFF, static_cast<uint32_t>(text.size()), eom ? 1 : 0) + text;
    t.resize((t.size() + 3) & ~size_t(3), '\0');
    return t;
}

// The value of "key=value" in a line of the host simulator.
std::string field(const std::string& line, const std::string& key)
{
    size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) {
        return "";
    }
    at += key.size() + 2;
    return line.substr(at, line.find(' ', at) - at);
}

class UsbtmcDevice : public ::testing::Test {
protected:
    static void SetUpTestSuite() { set_up.run(start_suite); }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(set_up.report(app_ != nullptr ? app_->stderr_text() : "")); }

    static void start_suite()
    {
        dir_ = new temp_app_dir(true);
        // The gadget module counts as loaded, so the task opens the node at once.
        vek_test::write_file(dir_->file("sim/sys/module/g_usbtmc/refcnt"), "1\n");
        host_ = new sim_host_process;
        ASSERT_EQ(host_->start("usbtmc_host", dir_->file("sim/dev/g_usbtmc")).rfind("LISTENING", 0), 0u);
        app_ = new instrument_process(*dir_);
        ASSERT_TRUE(app_->start());
        ASSERT_EQ(host_->command("connect 20000", 25000), "OK connected");
        // The first answer waits for the end of the start-up, which on a busy
        // machine takes longer than the host's wait for an answer.
        ASSERT_TRUE(app_->wait_for_output("Config task started", 30000));
        std::string line = host_->command("query *IDN?\\n");
        std::string start = std::string("ANSWER \"") + kIdnStart;
        ASSERT_EQ(line.rfind(start, 0), 0u) << line;
        ASSERT_EQ(line.substr(line.size() - 3), "\\n\"") << line;
        std::string version = line.substr(start.size(), line.size() - 3 - start.size());
        ASSERT_EQ(version.find_first_of(",\\\""), std::string::npos) << line;
        g_idn = kIdnStart + version + "\n";
    }
    static void TearDownTestSuite()
    {
        delete host_;
        delete app_;
        delete dir_;
    }

    std::string cmd(const std::string& line) { return host_->command(line); }
    void expect_serving()
    {
        EXPECT_EQ(cmd("query *IDN?\\n"), "ANSWER \"" + escaped(g_idn) + "\"");
    }

    static temp_app_dir* dir_;
    static sim_host_process* host_;
    static instrument_process* app_;
    static inline vek_test::suite_set_up set_up;
};

temp_app_dir* UsbtmcDevice::dir_ = nullptr;
sim_host_process* UsbtmcDevice::host_ = nullptr;
instrument_process* UsbtmcDevice::app_ = nullptr;

TEST_F(UsbtmcDevice, IdnAnswerIsOneBulkInTransferByteForByte)
{
    ASSERT_EQ(cmd("tag 40"), "OK");
    ASSERT_EQ(cmd("send *IDN?\\n"), "OK sent 6");
    // The request carries tag 41: the answer echoes it, announces the reply
    // length with EOM and pads its data to a multiple of 4.
    std::string reply = g_idn;
    std::string transfer = header(2, 41, 41 ^ 0xFF, static_cast<uint32_t>(reply.size()), 1) + reply;
    transfer.resize((transfer.size() + 3) & ~size_t(3), '\0');
    std::string writes = transfer.size() > 64 ? "64," + std::to_string(transfer.size() - 64)
                                              : std::to_string(transfer.size());
    EXPECT_EQ(cmd("request 1024"), "IN tag=41 size=" + std::to_string(reply.size()) +
                                       " eom=1 writes=" + writes + " hex=" + hex(transfer) +
                                       " data=\"" + escaped(reply) + "\"");
}

TEST_F(UsbtmcDevice, ErrorQueryAnswersTheQueuedError)
{
    ASSERT_EQ(cmd("send FOO\\n"), "OK sent 4");
    EXPECT_EQ(cmd("query SYST:ERR?\\n"), "ANSWER \"-113,Undefined header,FOO\\n\\n\"");
    EXPECT_EQ(cmd("query SYST:ERR?\\n"), "ANSWER \"+0, No error\\n\"");
}

TEST_F(UsbtmcDevice, AnswerGoesInAsManyTransfersAsRequested)
{
    ASSERT_EQ(cmd("send *IDN?\\n"), "OK sent 6");
    std::string reply = g_idn;
    for (size_t at = 0; at < reply.size(); at += 16) {
        std::string part = reply.substr(at, 16);
        bool last = at + 16 >= reply.size();
        std::string line = cmd("request 16");
        EXPECT_EQ(field(line, "size"), std::to_string(part.size())) << line;
        EXPECT_EQ(field(line, "eom"), last ? "1" : "0") << line;
        EXPECT_NE(line.find("data=\"" + escaped(part) + "\""), std::string::npos) << line;
    }
    expect_serving();
}

TEST_F(UsbtmcDevice, TransfersWithoutEomRunAsOneMessage)
{
    ASSERT_EQ(cmd("sendpart *ID"), "OK sent 3");
    ASSERT_EQ(cmd("sendpart N"), "OK sent 1");
    ASSERT_EQ(cmd("send ?\\n"), "OK sent 2");
    std::string line = cmd("request");
    EXPECT_NE(line.find("eom=1"), std::string::npos) << line;
    EXPECT_NE(line.find("data=\"" + escaped(g_idn) + "\""), std::string::npos) << line;
}

TEST_F(UsbtmcDevice, SeveralTransfersInOneReadRunInOrder)
{
    // Two OUT transfers and the IN request in one host packet.
    std::string packet = out_transfer(7, "FOO\n") + out_transfer(8, "SYST:ERR?\n") +
                         header(2, 9, 9 ^ 0xFF, 1024, 0);
    ASSERT_EQ(cmd("raw " + hex(packet)), "OK sent " + std::to_string(packet.size()));
    std::string line = cmd("read");
    EXPECT_EQ(field(line, "tag"), "9") << line;
    EXPECT_EQ(field(line, "eom"), "1") << line;
    EXPECT_NE(line.find("data=\"-113,Undefined header,FOO\\n\\n\""), std::string::npos) << line;
}

TEST_F(UsbtmcDevice, TransferSpreadOverReadsIsCollected)
{
    std::string t = out_transfer(3, "*IDN?\n");
    ASSERT_EQ(cmd("raw " + hex(t.substr(0, 15))), "OK sent 15");
    ASSERT_EQ(cmd("raw " + hex(t.substr(15))), "OK sent 5");
    std::string line = cmd("request");
    EXPECT_NE(line.find("data=\"" + escaped(g_idn) + "\""), std::string::npos) << line;
}

TEST_F(UsbtmcDevice, MalformedTransfersAreRefusedAndTheNextOneServed)
{
    // Had any of them run, its error would be queued.
    const std::string foo = "FOO\n";
    struct bad_case {
        const char* what;
        std::vector<std::string> packets;
    } cases[] = {
        {"tag inverse that disagrees", {header(1, 5, 5, 4, 1) + foo}},
        {"request with a bad tag inverse", {header(2, 5, 0, 1024, 0)}},
        {"VENDOR_SPECIFIC_OUT", {header(126, 5, 0xFA, 4, 1) + foo}},
        {"REQUEST_VENDOR_SPECIFIC_IN", {header(127, 5, 0xFA, 1024, 0)}},
        {"unknown MsgID", {header(0, 5, 0xFA, 4, 1) + foo}},
        {"TransferSize that wraps in 32 bits", {header(1, 5, 0xFA, 0xFFFFFFF8u, 1) + foo}},
        {"TransferSize above the limit", {header(1, 5, 0xFA, (64u << 20) + 1, 1) + foo}},
        {"header split across reads",
         {header(1, 5, 0xFA, 4, 1).substr(0, 5), header(1, 5, 0xFA, 4, 1).substr(5) + foo}},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& p : c.packets) {
            ASSERT_EQ(cmd("raw " + hex(p)), "OK sent " + std::to_string(p.size()));
        }
        expect_serving();
    }
    EXPECT_EQ(cmd("query SYST:ERR?\\n"), "ANSWER \"+0, No error\\n\"");
    EXPECT_TRUE(app_->wait_for_output("( tmc_buf->bTagInverse != (~tmc_buf->bTag & 0xFF))\n", 1000));
    EXPECT_TRUE(app_->running());
}

TEST_F(UsbtmcDevice, RequestWithoutAnswerIsDroppedAfterTheWait)
{
    ASSERT_EQ(cmd("send *CLS\\n"), "OK sent 5");
    ASSERT_EQ(cmd("timeout 2500"), "OK");
    EXPECT_EQ(cmd("request"), "NONE");
    ASSERT_EQ(cmd("timeout 3000"), "OK");
    EXPECT_TRUE(app_->wait_for_output("usbtmc read time out error!", 1000));
    expect_serving();
}

// Transfers that once left the transport stuck, or answered wrongly: each is
// followed by a query that must be answered exactly, and none may run.
TEST_F(UsbtmcDevice, ShortZeroAndUntaggedTransfersLeaveTheTransportServing)
{
    struct bad_case {
        const char* what;
        std::string packet;
    } cases[] = {
        {"OUT shorter than its TransferSize", header(1, 9, 0xF6, 100, 1) + "FOO\n"},
        {"bTag 0", header(1, 0, 0xFF, 4, 1) + "FOO\n"},
        {"IN request with bTag 0", header(2, 0, 0xFF, 1024, 0)},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(cmd("raw " + hex(c.packet)), "OK sent " + std::to_string(c.packet.size()));
        expect_serving();
    }
    EXPECT_EQ(cmd("query SYST:ERR?\\n"), "ANSWER \"+0, No error\\n\"");

    // TransferSize 0: one empty transfer with EOM; the answer stays for the
    // next request, and after it nothing more comes.
    ASSERT_EQ(cmd("send *IDN?\\n"), "OK sent 6");
    std::string empty = cmd("request 0");
    EXPECT_EQ(field(empty, "size"), "0") << empty;
    EXPECT_EQ(field(empty, "eom"), "1") << empty;
    EXPECT_NE(cmd("request").find("data=\"" + escaped(g_idn) + "\""), std::string::npos);
    ASSERT_EQ(cmd("timeout 300"), "OK");
    EXPECT_EQ(cmd("read"), "NONE");

    // An IN with nothing pending is dropped, not kept waiting: the next
    // command's answer goes to the next request, not to the dropped one.
    EXPECT_EQ(cmd("request"), "NONE");
    ASSERT_EQ(cmd("timeout 3000"), "OK");
    EXPECT_TRUE(app_->wait_for_output("usbtmc read time out error!", 20000));
    expect_serving();
}

// A host that hangs up in the middle of a transfer, with an answer pending:
// the next host's first command answers, and only its own answer.
TEST_F(UsbtmcDevice, ANewHostStartsClean)
{
    ASSERT_EQ(cmd("send *OPC?\\n"), "OK sent 6");  // answer "1" left unread
    const std::string part = header(1, 11, 0xF4, 64, 1) + "*ESE 4";
    ASSERT_EQ(cmd("raw " + hex(part)), "OK sent " + std::to_string(part.size()));
    delete host_;
    host_ = new sim_host_process;
    ASSERT_EQ(host_->start("usbtmc_host", dir_->file("sim/dev/g_usbtmc")).rfind("LISTENING", 0), 0u);
    ASSERT_EQ(cmd("connect 20000"), "OK connected");
    expect_serving();
    EXPECT_EQ(cmd("query *ESE?\\n"), "ANSWER \"0\\n\"");
    ASSERT_EQ(cmd("timeout 300"), "OK");
    EXPECT_EQ(cmd("request"), "NONE");
    ASSERT_EQ(cmd("timeout 3000"), "OK");
}

}  // namespace
