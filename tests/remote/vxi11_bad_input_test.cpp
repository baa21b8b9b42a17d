// Bad values and malformed blocks sent to the built instrument over VXI-11:
// each leaves the value and the error it should, refused values change
// nothing, and the message's later commands still run. The port mapper is
// machine-wide: these tests run under the "rpcbind" resource lock.
#include <netinet/in.h>
#include <rpc/pmap_clnt.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "remote/vxi11_main.h"
#include "remote/wire_budget.h"
#include "tests/support/app_dir.h"
#include "tests/support/vxi11_client.h"
#include "tests/support/vxi11_instrument.h"
#include "vxi11.h"

namespace {

using vek_test::instrument_process;
using vek_test::temp_app_dir;
using vek_test::vxi11_client_t;

// The token after "key," in an answer ("" when there is none).
std::string field(const std::string& answer, const std::string& key)
{
    size_t at = answer.find(key + ",");
    if (at == std::string::npos) {
        return "";
    }
    size_t from = at + key.size() + 1;
    size_t end = answer.find_first_of(",\n", from);
    return answer.substr(from, end == std::string::npos ? std::string::npos : end - from);
}

// Resident memory of a process in KiB (0 when it cannot be read).
long resident_kib(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atol(line.c_str() + 6);
        }
    }
    return 0;
}

class Vxi11BadInput : public vek_test::vxi11_instrument_test<> {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    // A long message in pieces below the link's limit, END on the last.
    void send(const std::string& text)
    {
        const size_t chunk = 1 << 20;
        for (size_t at = 0; at < text.size(); at += chunk) {
            ASSERT_EQ(client.write(text.substr(at, chunk), at + chunk >= text.size()), 0);
        }
    }
    void w(const std::string& text) { ASSERT_EQ(client.write(text), 0) << text.substr(0, 80); }
    // The code of the oldest queued error ("+0" when none), taken off the queue.
    std::string error_code()
    {
        std::string e = q("SYST:ERR?");
        return e.substr(0, e.find(','));
    }
};

TEST_F(Vxi11BadInput, NumberFormsLeaveTheirValueAndError)
{
    struct case_t {
        const char* command;
        const char* key;  // "ESE", a C1:BSWV key or "LOAD" of C1:OUTP
        const char* value;
        const char* error;
    };
    // The start before each row: *ESE 7, FRQ 1000 Hz, AMP 2 V, OFST 0, 50 ohms.
    const case_t cases[] = {
        {"*ESE 010", "ESE", "10", "+0"},
        {"*ESE #H1F", "ESE", "31", "+0"},
        {"*ESE #B101", "ESE", "5", "+0"},
        {"*ESE #Q17", "ESE", "15", "+0"},
        {"*ESE 0x20", "ESE", "32", "+0"},
        {"*ESE 1.5", "ESE", "2", "+0"},
        {"*ESE 255", "ESE", "255", "+0"},
        {"*ESE 256", "ESE", "7", "-222"},
        {"*ESE -1", "ESE", "7", "-222"},
        {"*ESE 4294967297", "ESE", "7", "-222"},
        {"*ESE 18446744073709551616", "ESE", "7", "-222"},
        {"*ESE 1e999", "ESE", "7", "-222"},
        {"*ESE NaN", "ESE", "7", "-224"},
        {"*ESE abc", "ESE", "7", "-224"},
        {"C1:BSWV FRQ,010", "FRQ", "10HZ", "+0"},
        {"C1:BSWV FRQ,#H1F", "FRQ", "31HZ", "+0"},
        {"C1:BSWV FRQ,#B101", "FRQ", "5HZ", "+0"},
        {"C1:BSWV FRQ,0x20", "FRQ", "1000HZ", "-131"},  // "0" and the suffix "x20"
        {"C1:BSWV FRQ,2.5KHZ", "FRQ", "2500HZ", "+0"},
        {"C1:BSWV FRQ,abc", "FRQ", "1000HZ", "-224"},
        {"C1:BSWV FRQ,nan", "FRQ", "1000HZ", "-224"},
        {"C1:BSWV FRQ,inf", "FRQ", "1000HZ", "-224"},
        {"C1:BSWV FRQ,1e999", "FRQ", "1000HZ", "-222"},
        {"C1:BSWV FRQ,-1e999", "FRQ", "1000HZ", "-222"},
        {"C1:BSWV AMP,NaN", "AMP", "2V", "-224"},
        {"C1:BSWV AMP,1e999MV", "AMP", "2V", "-222"},
        {"C1:BSWV OFST,inf", "OFST", "0V", "-224"},
        {"C1:OUTP LOAD,1e999", "LOAD", "50", "-222"},
        {"C1:OUTP LOAD,nan", "LOAD", "50", "-224"},
    };
    for (const case_t& c : cases) {
        w("*ESE 7;:C1:BSWV WVTP,SINE,FRQ,1000,AMP,2,OFST,0;:C1:OUTP LOAD,50");
        ASSERT_EQ(error_code(), "+0") << c.command;
        w(c.command);
        std::string key = c.key;
        std::string value = key == "ESE" ? q("*ESE?")
                            : key == "LOAD" ? field(q("C1:OUTP?"), "LOAD")
                                            : field(q("C1:BSWV?"), key);
        if (key == "ESE" && !value.empty() && value.back() == '\n') {
            value.pop_back();
        }
        EXPECT_EQ(value, c.value) << c.command;
        EXPECT_EQ(error_code(), c.error) << c.command;
        EXPECT_EQ(error_code(), "+0") << c.command;  // one error at most
    }
}

// A block declared longer than the rest of the message fails its command
// with -161 and changes nothing; the message's next command still answers.
TEST_F(Vxi11BadInput, ALyingBlockLengthFailsOnlyItsCommand)
{
    const std::string idn = q("*IDN?");
    ASSERT_GT(idn.size(), 4u);
    for (const char* block : {"#9999999999", "#215abc", "#3100" /* digits but no bytes */}) {
        w("C1:BSWV WVTP,SINE,FRQ,1000");
        EXPECT_EQ(q(std::string("C1:BSWV FRQ,") + block + ";*IDN?"), idn) << block;
        EXPECT_EQ(field(q("C1:BSWV?"), "FRQ"), "1000HZ") << block;
        EXPECT_EQ(error_code(), "-161") << block;
        EXPECT_EQ(error_code(), "+0") << block;
    }
}

TEST_F(Vxi11BadInput, RefusedWaveUploadsStoreNothing)
{
    const std::string idn = q("*IDN?");
    ASSERT_GT(idn.size(), 4u);

    // Wave uploads that are refused store nothing.
    struct row_t {
        std::string text;
        const char* name;
        const char* error;
    };
    const row_t rows[] = {
        {"C1:WVDT WVNM,w1,WAVEDATA,#14ABCDEFGH", "w1", "-161"},  // raw bytes, odd count
        {"C1:WVDT WVNM,w2,WAVEDATA,#0ABCD", "w2", "-161"},      // indefinite block
        {"C1:WVDT WVNM,w3,WAVEDATA,ABC", "w3", "-161"},         // half a sample
        {"C1:WVDT WVNM,w4,WAVEDATA,", "w4", "-161"},            // empty
        {"C1:WVDT WVNM,w5,WAVEDATA,#10", "w5", "-161"},         // empty block
        {"C1:WVDT WVNM,w6,WAVEDATA,#19ABCD", "w6", "-161"},     // shorter than declared
        {"C1:WVDT WVNM,.,WAVEDATA,ABCD", ".", "-224"},
        {"C1:WVDT WVNM,\xff\xfe,WAVEDATA,ABCD", "\xff\xfe", "-224"},  // not UTF-8
        {"C1:WVDT WVNM,a\xc2\x85,WAVEDATA,ABCD", "a\xc2\x85", "-224"}, // a C1 control
        {"C1:WVDT WVNM,\xc0\xae,WAVEDATA,ABCD", "\xc0\xae", "-224"},  // overlong "."
    };
    for (const row_t& r : rows) {
        w(r.text);
        EXPECT_EQ(q("*IDN?"), idn) << r.text;
        EXPECT_EQ(error_code(), r.error) << r.text;
        EXPECT_NE(::access(dir->file(std::string("usr/usr/") + r.name + ".bin").c_str(), F_OK), 0) << r.text;
    }
    EXPECT_NE(::access(dir->file("usr/usr/..bin").c_str(), F_OK), 0);

    // A name with ".bin" keeps it once; a block with a final CR LF stores
    // its declared bytes; a UTF-8 name is kept as it is.
    const struct {
        const char* text;
        const char* file;
        const char* data;
    } stored[] = {
        {"C1:WVDT WVNM,x.bin,WAVEDATA,ABCD", "x.bin", "ABCD"},
        {"C1:WVDT WVNM,y,WAVEDATA,#14WXYZ\r\n", "y.bin", "WXYZ"},
        {"C1:WVDT WVNM,\xc3\xa9t\xc3\xa9,WAVEDATA,#16abcdef\n", "\xc3\xa9t\xc3\xa9.bin", "abcdef"},
    };
    for (const auto& c : stored) {
        w(c.text);
        EXPECT_EQ(error_code(), "+0") << c.text;
        const std::string path = dir->file(std::string("usr/usr/") + c.file);
        // The name first, then the bytes: the file is renamed into place whole.
        vek_test::read_file_when(path, [&](const std::string&) { return ::access(path.c_str(), F_OK) == 0; });
        EXPECT_EQ(vek_test::read_file(path), c.data) << c.text;
    }
    EXPECT_NE(::access(dir->file("usr/usr/x.bin.bin").c_str(), F_OK), 0);
}

// An upload message in 1 MiB pieces: every piece but the last, or the last.
std::vector<std::string> upload_pieces(const std::string& name, size_t bytes)
{
    const std::string length = std::to_string(bytes);
    const std::string text = "C1:WVDT WVNM," + name + ",WAVEDATA,#" + std::to_string(length.size()) + length +
                             std::string(bytes, '\x11');
    std::vector<std::string> pieces;
    for (size_t at = 0; at < text.size(); at += 1 << 20) {
        pieces.push_back(text.substr(at, 1 << 20));
    }
    return pieces;
}

// Two links whose messages together exceed the one budget for controller
// input: the one that overran is refused with -223 and stays usable; the
// other's message, already under way, arrives whole.
TEST_F(Vxi11BadInput, TwoLinksAboveTheSharedBudgetRefuseOnlyTheOneThatOverran)
{
    const size_t first_bytes = 16u << 20;  // the largest wave
    const size_t second_bytes = WIRE_BUDGET_BYTES - first_bytes + (1u << 20);
    const std::string idn = q("*IDN?");
    vxi11_client_t other;
    ASSERT_TRUE(other.connect("tcp", port));
    ASSERT_EQ(other.open_link(), 0);

    // The first link's upload is under way, all but its last piece held.
    const std::vector<std::string> first = upload_pieces("first", first_bytes);
    for (size_t i = 0; i + 1 < first.size(); ++i) {
        ASSERT_EQ(client.write(first[i], false), 0);
    }
    // The second link's message does not fit beside it.
    const std::vector<std::string> second = upload_pieces("second", second_bytes);
    for (size_t i = 0; i < second.size(); ++i) {
        ASSERT_EQ(other.write(second[i], i + 1 == second.size()), 0);
    }
    const std::string refused = other.query("SYST:ERR?");
    EXPECT_EQ(refused.rfind("-223,Too much data", 0), 0u) << refused;
    EXPECT_EQ(other.query("SYST:ERR?"), "+0, No error\n");
    EXPECT_EQ(other.query("*IDN?"), idn);

    // The first link's upload ends whole.
    ASSERT_EQ(client.write(first.back(), true), 0);
    EXPECT_EQ(q("*OPC?"), "1\n");
    EXPECT_EQ(error_code(), "+0");
    EXPECT_TRUE(vek_test::read_file(dir->file("usr/usr/first.bin")) == std::string(first_bytes, '\x11'));
    EXPECT_NE(::access(dir->file("usr/usr/second.bin").c_str(), F_OK), 0);

    // With the budget free again, the second link's message is taken.
    for (size_t i = 0; i < second.size(); ++i) {
        ASSERT_EQ(other.write(second[i], i + 1 == second.size()), 0);
    }
    EXPECT_EQ(other.query("*OPC?"), "1\n");
    EXPECT_EQ(error_code(), "+0");
    EXPECT_EQ(vek_test::read_file(dir->file("usr/usr/second.bin")).size(), second_bytes);
    other.close_link();
}

// 21 undefined headers of 6 MiB each: the queue quotes a bounded prefix of
// each, so memory stays bounded, *CLS gives it back, and *IDN? still answers.
TEST_F(Vxi11BadInput, AFloodOfLongBadLinesKeepsMemoryBounded)
{
    const std::string idn = q("*IDN?");
    const long before = resident_kib(proc->pid());
    ASSERT_GT(before, 0);
    for (int i = 0; i < 21; ++i) {
        std::string line(6 << 20, 'A' + i % 26);
        send(line);
    }
    std::string first = q("SYST:ERR?");
    EXPECT_EQ(first.rfind("-113,Undefined header," + std::string(64, 'A') + "...", 0), 0u) << first.substr(0, 100);
    EXPECT_LT(first.size(), 120u);
    const long flooded = resident_kib(proc->pid());
    // ThreadSanitizer shadows the memory the process touches: there the
    // lines' buffers count twice or more (kept lines would be over 250 MiB).
    // AddressSanitizer holds freed blocks in its quarantine (256 MiB), so
    // there the resident size grows with each line given back; the other
    // builds check the bound.
#if defined(__SANITIZE_THREAD__)
    const long bound_kib = 128 * 1024;
#elif defined(__SANITIZE_ADDRESS__)
    const long bound_kib = (256 + 64) * 1024;
#else
    const long bound_kib = 64 * 1024;
#endif
    EXPECT_LT(flooded - before, bound_kib) << before << " -> " << flooded;  // 126 MiB if entries kept the lines

    w("*CLS");
    EXPECT_EQ(error_code(), "+0");
    EXPECT_EQ(q("*IDN?"), idn);
    EXPECT_LT(resident_kib(proc->pid()) - before, bound_kib);
}

}  // namespace
