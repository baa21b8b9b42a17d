// Arbitrary waves over VXI-11 on the built instrument: selection by index
// and by name, the catalogue listing, uploads with the definite-length block
// and their read-back, the simulated FPGA's wave memory, the refusals of
// unsafe names and bad blocks, and user waves across a restart.
#include <netinet/in.h>
#include <rpc/pmap_clnt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include "cfg/channel/arb/cfg_build_in_wave.h"
#include "tests/support/app_dir.h"
#include "tests/support/instrument_files.h"
#include "tests/support/vxi11_client.h"
#include "remote/vxi11_main.h"
#include "vxi11.h"

namespace {

using vek_test::instrument_process;
using vek_test::temp_app_dir;
using vek_test::vxi11_client_t;

// Samples that hold NUL, LF, CR and ';' bytes and the text "WAVEDATA".
std::vector<int16_t> test_samples(size_t n)
{
    std::vector<int16_t> v(n);
    for (size_t i = 0; i < n; ++i) {
        v[i] = static_cast<int16_t>((i * 2654435761u) >> 7);
    }
    v[0] = 0;
    v[1] = 0x0a0a;
    v[2] = 0x0d3b;  // CR ';'
    v[3] = 0x0a00;
    const char trap[] = "WAVEDATA";
    for (int k = 0; k < 4; ++k) {
        v[4 + k] = static_cast<int16_t>(static_cast<uint8_t>(trap[2 * k]) | (static_cast<uint8_t>(trap[2 * k + 1]) << 8));
    }
    return v;
}

std::string le_bytes(const std::vector<int16_t>& v)
{
    std::string s(v.size() * 2, '\0');
    for (size_t i = 0; i < v.size(); ++i) {
        s[2 * i] = static_cast<char>(static_cast<uint16_t>(v[i]) & 0xff);
        s[2 * i + 1] = static_cast<char>(static_cast<uint16_t>(v[i]) >> 8);
    }
    return s;
}

std::string block(const std::string& data)
{
    const std::string len = std::to_string(data.size());
    return "#" + std::to_string(len.size()) + len + data;
}

// Every file of the folder and below (but the simulation's and the logs'),
// with its size and modification time.
void snapshot(const std::string& dir, const std::string& rel, std::map<std::string, std::string>& out)
{
    for (const std::string& name : vek_test::list_dir(dir + rel)) {
        const std::string r = rel + name;
        if (r == "sim" || r == "usr/log" || r == "usr/config" || r == "stdout.txt" || r == "stderr.txt") {
            continue;
        }
        struct stat st {};
        if (::stat((dir + r).c_str(), &st) != 0) {
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            snapshot(dir, r + "/", out);
        } else {
            out[r] = std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                     std::to_string(st.st_mtim.tv_nsec);
        }
    }
}

class Vxi11Arb : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        lock_fd = vek_test::lock_port_mapper();
        if (lock_fd >= 0) {
            dir = std::make_unique<temp_app_dir>(true);
            start();
        }
    }

    static void start() { tcp_port = vek_test::start_instrument(*dir, proc).tcp; }

    static void TearDownTestSuite()
    {
        if (proc) {
            proc->stop(SIGTERM);
        }
        proc.reset();
        dir.reset();
        vek_test::release_port_mapper(lock_fd);
    }

    void SetUp() override { connect(); }
    void TearDown() override { client.close_link(); }

    void connect()
    {
        ASSERT_GE(lock_fd, 0);
        ASSERT_NE(tcp_port, 0) << proc->stderr_text();
        ASSERT_TRUE(proc->running());
        ASSERT_TRUE(client.connect("tcp", tcp_port));
        ASSERT_EQ(client.open_link(), 0);
        client.write("*CLS");
    }

    // Sends a long message in pieces below the link's limit, END on the last.
    void send(const std::string& text)
    {
        const size_t chunk = 1 << 20;
        for (size_t at = 0; at < text.size(); at += chunk) {
            ASSERT_EQ(client.write(text.substr(at, chunk), at + chunk >= text.size()), 0);
        }
    }

    std::string error() { return client.query("SYST:ERR?"); }
    // A user wave file once it is there: uploads are written behind the
    // answer (a file appears whole, by rename).
    std::string user(const std::string& rel)
    {
        // Waits for the name, then reads: the file is renamed into place
        // whole, but a read that began before the rename would find nothing.
        const std::string path = dir->file("usr/usr/" + rel);
        vek_test::read_file_when(path, [&](const std::string&) { return ::access(path.c_str(), F_OK) == 0; });
        return vek_test::read_file(path);
    }
    bool exists(const std::string& rel) { return ::access(dir->file(rel).c_str(), F_OK) == 0; }

    vxi11_client_t client;
    static inline std::unique_ptr<temp_app_dir> dir;
    static inline std::unique_ptr<instrument_process> proc;
    static int tcp_port;
    static int lock_fd;
};

int Vxi11Arb::tcp_port = 0;
int Vxi11Arb::lock_fd = -1;

TEST_F(Vxi11Arb, SelectsBuiltInWavesByIndexAndAnswersTheirNames)
{
    struct row_t {
        const char* command;
        const char* answer;
    };
    const row_t rows[] = {
        {"C1:ARWV INDEX,0", "C1:ARWV INDEX,0,NAME,StairUp\n"},
        {"C2:ARWV INDEX,29", "C2:ARWV INDEX,29,NAME,Hamming\n"},
        {"C1:ARWV INDEX,196", "C1:ARWV INDEX,196,NAME,demo2_16kpts\n"},
        {"C1:ARWV INDEX,05", "C1:ARWV INDEX,5,NAME,Trapezia\n"},  // the parsed number
    };
    for (const row_t& r : rows) {
        client.write(r.command);
        std::string q = std::string(r.command).substr(0, 7) + "?";
        EXPECT_EQ(client.query(q), r.answer) << r.command;
        EXPECT_EQ(error(), "+0, No error\n") << r.command;
    }
    // Not a catalogue number: refused, the selection stays.
    for (const char* bad : {"C1:ARWV INDEX,197", "C1:ARWV INDEX,65536", "C1:ARWV INDEX,-1", "C1:ARWV INDEX,1x"}) {
        client.write(bad);
        EXPECT_EQ(client.query("C1:ARWV?"), "C1:ARWV INDEX,5,NAME,Trapezia\n") << bad;
        EXPECT_EQ(error().rfind("-224", 0), 0u) << bad;
    }
}

TEST_F(Vxi11Arb, ListsTheCatalogueInKeyOrder)
{
    std::string list = client.query("STL? BUILDIN");
    ASSERT_EQ(list.rfind("STL M0, StairUp, M1, StairDn, M10, LogFall, M100, LFPulse, ", 0), 0u) << list.substr(0, 80);
    size_t commas = 0;
    for (char c : list) {
        commas += c == ',';
    }
    EXPECT_EQ(commas, 2u * 197 - 1);
    const std::string last = "M99, ECG15\n";
    EXPECT_EQ(list.substr(list.size() - last.size()), last);
    EXPECT_EQ(client.query("STL?"), list);

    // The current channel's basic-wave values with the catalogue name.
    client.write("C1:BSWV FRQ,2500");
    EXPECT_EQ(client.query("WVPR? m29"), "WVPR POS, M29, WVNM, Hamming,FREQ, 2.500000e+03,AMPL, 4.000000e+00,"
                                         "OFST, 0.000000e+00,PHASE, 0.000000e+00\n");
}

TEST_F(Vxi11Arb, UploadsReadsBackAndPlaysAUserWave)
{
    const std::vector<int16_t> samples = test_samples(4096);
    const std::string bytes = le_bytes(samples);
    send("C1:WVDT WVNM,wave1,FREQ,1000,AMPL,2,WAVEDATA," + block(bytes));
    EXPECT_EQ(error(), "+0, No error\n");
    EXPECT_EQ(user("wave1.bin"), bytes);
    struct stat st {};
    ASSERT_EQ(::stat(dir->file("usr/usr/wave1.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_NE(user("wave1.info").find("bin_info_root"), std::string::npos);

    // The raw form: every byte after "WAVEDATA," to the end of the message.
    const std::string raw = le_bytes(test_samples(100));
    send("C2:WVDT WVNM,wave2,WAVEDATA," + raw);
    EXPECT_EQ(user("wave2.bin"), raw);

    std::string users = client.query("STL? USER");
    EXPECT_NE(users.find("wave1"), std::string::npos) << users;
    EXPECT_NE(users.find("wave2"), std::string::npos) << users;
    EXPECT_EQ(users.rfind("STL WVNM,", 0), 0u) << users;

    client.write("C1:ARWV NAME,wave1");
    EXPECT_EQ(client.query("C1:ARWV?"), "C1:ARWV NAME,wave1.bin\n");

    const std::string head = "WVDT POS, /Local, WVNM, wave1, LENGTH, 8192B, TYPE, 6, WAVEDATA,";
    std::string back = client.query("WVDT? USER,wave1", 1 << 24);
    ASSERT_EQ(back.substr(0, head.size()), head);
    EXPECT_EQ(back.substr(head.size(), bytes.size()), bytes);

    // A built-in wave reads back 16384 samples.
    std::string m0 = client.query("WVDT? M0", 1 << 24);
    const std::string m0_head = "WVDT POS, M0, WVNM, StairUp, LENGTH, 32768B, TYPE, 6, WAVEDATA,";
    EXPECT_EQ(m0.substr(0, m0_head.size()), m0_head);
    EXPECT_EQ(m0.size(), m0_head.size() + 32768 + 1);

    // The wave memory of channel 0 holds the samples at the DAC's width once
    // the output is on (nothing reaches the hardware while it is off).
    client.write("C1:OUTP ON");
    if (error().rfind("-113", 0) == 0) {
        GTEST_SKIP() << "the output command is not registered in this build";
    }
    client.write("C1:ARWV NAME,wave1");
    auto matches = [&](const std::string& wave) {
        for (int shift : {0, 2}) {
            std::vector<int16_t> expect(samples);
            for (int16_t& s : expect) {
                s = static_cast<int16_t>(s >> shift);
            }
            if (wave == le_bytes(expect)) {
                return true;
            }
        }
        return false;
    };
    // The simulation writes the wave memory's file a moment after the operation.
    EXPECT_TRUE(matches(vek_test::read_file_when(dir->file("sim/fpga/ch0_wave.bin"), matches)));
}

// A wave of several pieces, each arriving in many TCP segments: every byte
// lands in its place whether the server finds it buffered or reads it.
TEST_F(Vxi11Arb, ALargeUploadInPiecesArrivesWhole)
{
    const std::string bytes = le_bytes(test_samples(1572864 + 7));
    send("C1:WVDT WVNM,large,WAVEDATA," + block(bytes));
    EXPECT_EQ(error(), "+0, No error\n");
    const std::string stored = user("large.bin");
    ASSERT_EQ(stored.size(), bytes.size());
    EXPECT_TRUE(stored == bytes) << "first difference at "
                                 << std::mismatch(stored.begin(), stored.end(), bytes.begin()).first - stored.begin();
}

TEST_F(Vxi11Arb, RefusesUnsafeNamesAndBadBlocksWithoutWritingAnything)
{
    // The UI writes its text files while it starts, after the remote side
    // serves: take the snapshot once it has started.
    ASSERT_TRUE(proc->wait_for_output("$Task start:: UI", 60000)) << proc->stderr_text();
    send("C1:WVDT WVNM,keep,WAVEDATA," + block(le_bytes(test_samples(64))));
    const std::string kept = user("keep.bin");
    ASSERT_EQ(kept.size(), 128u);
    // The front panel writes its missing text files as it starts: compared
    // once it has.
    ASSERT_TRUE(vek_test::front_panel_painted(*dir, *proc)) << proc->stderr_text();
    std::map<std::string, std::string> before;
    snapshot(dir->path(), "", before);

    struct row_t {
        std::string text;
        const char* error;
    };
    const std::string data = le_bytes(test_samples(64));
    const row_t rows[] = {
        {"C1:WVDT WVNM,../../config/x,WAVEDATA," + block(data), "-224"},
        {"C1:WVDT WVNM,..,WAVEDATA," + block(data), "-224"},
        {"C1:WVDT WVNM,a/b,WAVEDATA," + block(data), "-224"},
        {"C1:WVDT WVNM,a\tb,WAVEDATA," + block(data), "-224"},
        {"C1:WVDT WVNM," + std::string(65, 'n') + ",WAVEDATA," + block(data), "-224"},
        {"C1:WVDT WAVEDATA," + block(data), "-109"},                      // no WVNM
        {"C1:WVDT WVNM,keep,WAVEDATA,#41000" + data, "-161"},              // shorter than declared
        {"C1:WVDT WVNM,keep,WAVEDATA," + block(std::string(2 * 8388608 + 2, 'x')), "-223"},
    };
    for (const row_t& r : rows) {
        send(r.text);
        std::string e = error();
        EXPECT_EQ(e.rfind(r.error, 0), 0u) << r.text.substr(0, 40) << " -> " << e;
    }
    client.write("C1:ARWV NAME,../config/VEK_limit_data");
    EXPECT_EQ(error().rfind("-224", 0), 0u);
    EXPECT_EQ(client.query("WVDT? USER,../usr/keep"), "");
    EXPECT_EQ(error().rfind("-224", 0), 0u);

    std::map<std::string, std::string> after;
    snapshot(dir->path(), "", after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(user("keep.bin"), kept);
}

// The files of the user wave folder whose names start with the text.
std::vector<std::string> files_starting(const std::string& folder, const std::string& start)
{
    std::vector<std::string> out;
    for (const std::string& name : vek_test::list_dir(folder)) {
        if (name.compare(0, start.size(), start) == 0) {
            out.push_back(name);
        }
    }
    return out;
}

TEST_F(Vxi11Arb, AnUploadThatDoesNotFitTheDataPartitionIsRefusedAndLeavesNoPartFile)
{
    const std::string full = dir->file("sim/data_partition_full");
    vek_test::write_file(full, "");
    send("C1:WVDT WVNM,nofit,FREQ,1000,WAVEDATA," + block(le_bytes(test_samples(64))));
    // "*OPC?" waits until the file is written; its failure is then queued.
    EXPECT_EQ(client.query("*OPC?"), "1\n");
    const std::string e = error();
    ::unlink(full.c_str());
    EXPECT_EQ(e, "-254,Media full,nofit.bin\n");
    EXPECT_EQ(error(), "+0, No error\n");
    EXPECT_EQ(files_starting(dir->file("usr/usr"), "nofit"), std::vector<std::string>());

    // With room again the same upload lands.
    const std::string bytes = le_bytes(test_samples(64));
    send("C1:WVDT WVNM,nofit,WAVEDATA," + block(bytes));
    EXPECT_EQ(client.query("*OPC?"), "1\n");
    EXPECT_EQ(error(), "+0, No error\n");
    EXPECT_EQ(user("nofit.bin"), bytes);
    ::unlink(dir->file("usr/usr/nofit.bin").c_str());
}

TEST_F(Vxi11Arb, UploadsPastTheUserWaveFolderBoundsAreRefused)
{
    EXPECT_EQ(client.query("*OPC?"), "1\n");  // earlier uploads are on disk
    const std::string folder = dir->file("usr/usr/");
    unsigned long long used = 0;
    size_t waves = 0;
    for (const std::string& name : vek_test::list_dir(folder)) {
        struct stat st {};
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".bin") == 0 &&
            ::stat((folder + name).c_str(), &st) == 0) {
            used += static_cast<unsigned long long>(st.st_size);
            ++waves;
        }
    }
    const std::string small = le_bytes(test_samples(64));   // 128 bytes
    const std::string twice = le_bytes(test_samples(128));  // 256 bytes

    // Bytes: a file (sparse, it costs nothing) fills the folder to 256 bytes below its bound.
    const std::string filler = folder + "filler.bin";
    vek_test::write_file(filler, "");
    ASSERT_EQ(::truncate(filler.c_str(), static_cast<off_t>(CFG_USER_WAVE_FOLDER_MAX_BYTES - used - 256)), 0);
    struct row_t {
        const char* what;
        std::string name;
        const std::string& data;
        const char* error;
    };
    const row_t byte_rows[] = {
        {"fits", "edge", small, "+0"},
        {"one more byte than fits", "over", twice, "-255"},
        {"a replaced wave's old bytes do not count", "edge", twice, "+0"},
        {"the folder is full to the byte", "over", small, "-255"},
    };
    for (const row_t& r : byte_rows) {
        send("C1:WVDT WVNM," + r.name + ",WAVEDATA," + block(r.data));
        EXPECT_EQ(error().rfind(r.error, 0), 0u) << r.what;
    }
    EXPECT_EQ(client.query("*OPC?"), "1\n");
    EXPECT_EQ(vek_test::read_file(folder + "edge.bin"), twice);
    EXPECT_FALSE(exists("usr/usr/over.bin"));
    ::unlink(filler.c_str());
    ::unlink((folder + "edge.bin").c_str());

    // Files: empty ones fill the folder to its count.
    std::vector<std::string> made;
    for (size_t i = waves; i < CFG_USER_WAVE_FOLDER_MAX_FILES; ++i) {
        made.push_back(folder + "count" + std::to_string(i) + ".bin");
        vek_test::write_file(made.back(), "");
    }
    const row_t count_rows[] = {
        {"a new name", "another", small, "-255"},
        {"a wave replaced", "count" + std::to_string(waves), small, "+0"},
    };
    for (const row_t& r : count_rows) {
        send("C1:WVDT WVNM," + r.name + ",WAVEDATA," + block(r.data));
        EXPECT_EQ(error().rfind(r.error, 0), 0u) << r.what;
    }
    EXPECT_EQ(client.query("*OPC?"), "1\n");
    EXPECT_FALSE(exists("usr/usr/another.bin"));
    EXPECT_EQ(vek_test::read_file(made.front()), small);
    for (const std::string& m : made) {
        ::unlink(m.c_str());
    }
}

TEST_F(Vxi11Arb, AUserWaveSurvivesARestart)
{
    const std::string bytes = le_bytes(test_samples(256));
    // Stopped at once after the upload: the regular stop writes it out.
    send("C1:WVDT WVNM,stays,WAVEDATA," + block(bytes));
    client.close_link();
    client.disconnect();
    proc->stop(SIGTERM);
    EXPECT_EQ(vek_test::read_file(dir->file("usr/usr/stays.bin")), bytes);
    start();
    connect();
    EXPECT_NE(client.query("STL? USER").find("stays"), std::string::npos);
    client.write("C1:ARWV NAME,stays");
    EXPECT_EQ(client.query("C1:ARWV?"), "C1:ARWV NAME,stays.bin\n");
    const std::string head = "WVDT POS, /Local, WVNM, stays, LENGTH, 512B, TYPE, 6, WAVEDATA,";
    std::string back = client.query("WVDT? USER,stays", 1 << 20);
    EXPECT_EQ(back.substr(head.size(), bytes.size()), bytes);
}

}  // namespace
