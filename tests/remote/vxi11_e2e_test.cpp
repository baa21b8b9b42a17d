// The built instrument over VXI-11, with a real VISA-style client (lxi-tools'
// "lxi") and with the team's own rpcgen client.
#include <fcntl.h>
#include <netinet/in.h>
#include <rpc/pmap_clnt.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "remote/vxi11_main.h"
#include "tests/support/app_dir.h"
#include "tests/support/instrument_files.h"
#include "tests/support/vxi11_client.h"
#include "vxi11.h"

namespace {

using vek_test::instrument_process;
using vek_test::temp_app_dir;
using vek_test::vxi11_client_t;

constexpr long kReasonReqcnt = 1;
constexpr long kReasonEnd = 4;

long rss_kib(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

class Vxi11 : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        lock_fd = vek_test::lock_port_mapper();
        if (lock_fd < 0) {
            return;
        }
        // Under AddressSanitizer freed memory waits in a quarantine; without
        // it the instrument's memory use is what the build without it has.
        const char* asan = getenv("ASAN_OPTIONS");
        std::string options = std::string(asan != nullptr ? asan : "") + ":quarantine_size_mb=0";
        setenv("ASAN_OPTIONS", options.c_str(), 1);
        dir = std::make_unique<temp_app_dir>(true);
        const vek_test::vxi11_ports ports = vek_test::start_instrument(*dir, proc);
        tcp_port = ports.tcp;
        udp_port = ports.udp;
        // What the port mapper holds right after the start.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (int program : {VXI11_DEVICE_ASYNC, VXI11_DEVICE_CORE, VXI11_DEVICE_INTR}) {
            mapped[program] = {pmap_getport(&addr, program, VXI11_VERSION, IPPROTO_TCP),
                               pmap_getport(&addr, program, VXI11_VERSION, IPPROTO_UDP)};
        }
    }

    static void TearDownTestSuite()
    {
        if (proc) {
            proc->stop(SIGTERM);
        }
        proc.reset();
        dir.reset();
        vek_test::release_port_mapper(lock_fd);
    }

    void SetUp() override
    {
        ASSERT_GE(lock_fd, 0);
        ASSERT_NE(tcp_port, 0) << proc->stderr_text();
        ASSERT_TRUE(proc->running());
        ASSERT_TRUE(client.connect("tcp", tcp_port));
        ASSERT_EQ(client.open_link(), 0);
        client.write("*CLS");
    }

    void TearDown() override { client.close_link(); }

    // Other tests of the machine may start instruments of their own, whose
    // VXI-11 takes over the port mapper's entries: point them back at this
    // instrument before a tool that looks them up.
    static void claim_port_mapper()
    {
        if (vek_test::vxi11_mapped_port(IPPROTO_TCP) != tcp_port) {
            pmap_unset(VXI11_DEVICE_CORE, VXI11_VERSION);
            pmap_set(VXI11_DEVICE_CORE, VXI11_VERSION, IPPROTO_TCP, tcp_port);
            pmap_set(VXI11_DEVICE_CORE, VXI11_VERSION, IPPROTO_UDP, udp_port);
        }
    }

    static std::string lxi(const std::string& command)
    {
        claim_port_mapper();
        return vek_test::run_lxi({"scpi", "-a", "127.0.0.1", "-t", "5", command});
    }

    vxi11_client_t client;
    static inline std::unique_ptr<temp_app_dir> dir;
    static inline std::unique_ptr<instrument_process> proc;
    static int tcp_port;
    static int udp_port;
    static std::map<int, std::pair<int, int>> mapped;  // program: tcp and udp ports
    static int lock_fd;
};

int Vxi11::tcp_port = 0;
int Vxi11::udp_port = 0;
std::map<int, std::pair<int, int>> Vxi11::mapped;
int Vxi11::lock_fd = -1;

TEST_F(Vxi11, RegistersThreeProgramsOverUdpAndTcpAndRecordsItsCommands)
{
    // The stale entry of the start is gone: this instrument's ports.
    for (int program : {VXI11_DEVICE_ASYNC, VXI11_DEVICE_CORE, VXI11_DEVICE_INTR}) {
        EXPECT_EQ(mapped[program].first, tcp_port) << program;
        EXPECT_EQ(mapped[program].second, udp_port) << program;
    }
    std::string journal = vek_test::read_file(dir->file("sim/command_journal.log"));
    EXPECT_NE(journal.find("VXI_11\tportmap"), std::string::npos) << journal;
    EXPECT_NE(journal.find("VXI_11\tifconfig lo up"), std::string::npos) << journal;
}

TEST_F(Vxi11, RealClientIdentityAndErrorQueue)
{
    std::string idn = lxi("*IDN?");
    EXPECT_EQ(idn, client.query("*IDN?"));
    EXPECT_EQ(idn.rfind("Valdora Labworks,", 0), 0u) << idn;
    EXPECT_EQ(std::count(idn.begin(), idn.end(), ','), 3) << idn;

    lxi("NO:SUCH:COMMAND");
    EXPECT_NE(lxi("SYST:ERR?").find("-113,Undefined header,NO:SUCH:COMMAND"), std::string::npos);
    EXPECT_NE(lxi("SYSTem:ERRor:NEXT?").find("+0, No error"), std::string::npos);
}

TEST_F(Vxi11, WriteAndReadFollowTheAnswerRules)
{
    // A text without END waits for the rest.
    ASSERT_EQ(client.write("*IDN", false), 0);
    ASSERT_EQ(client.write("?", true), 0);
    std::string first;
    std::string second;
    long reason = 0;
    ASSERT_EQ(client.read(first, 1 << 20, &reason), 0);
    EXPECT_EQ(reason, kReasonEnd);
    EXPECT_EQ(first.rfind("Valdora Labworks,", 0), 0u);
    EXPECT_EQ(first.back(), '\n');
    // A whole read does not consume the answer.
    ASSERT_EQ(client.read(second, 1 << 20, &reason), 0);
    EXPECT_EQ(second, first);

    // requestSize is honoured: REQCNT pieces, then END, then from the start.
    std::string piece;
    std::string joined;
    for (;;) {
        ASSERT_EQ(client.read(piece, 7, &reason), 0);
        EXPECT_LE(piece.size(), 7u);
        joined += piece;
        if (reason == kReasonEnd) {
            break;
        }
        ASSERT_EQ(reason, kReasonReqcnt);
    }
    EXPECT_EQ(joined, first);
    ASSERT_EQ(client.read(piece, 7, &reason), 0);
    EXPECT_EQ(piece, first.substr(0, 7));
    ASSERT_EQ(client.read(piece, 1 << 20, &reason), 0);  // the rest
    EXPECT_EQ(piece, first.substr(7));

    // No answer items: empty with END. device_clear empties the answer.
    EXPECT_EQ(client.query("*CLS"), "");
    client.write("*OPC?");
    EXPECT_EQ(client.clear(), 0);
    ASSERT_EQ(client.read(piece, 1 << 20, &reason), 0);
    EXPECT_EQ(piece, "");
    EXPECT_EQ(reason, kReasonEnd);
}

TEST_F(Vxi11, LongReplyInPiecesAndWhole)
{
    std::string message;
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        message += ":SYST:VERS?;";
        expected += "1999.0";
    }
    message += "*OPC?";
    expected += "1\n";
    std::string pieces = client.query(message, 4096);
    std::string whole = client.query(message);
    EXPECT_EQ(pieces.size(), expected.size()) << pieces.substr(0, 80);
    EXPECT_TRUE(pieces == expected);
    EXPECT_TRUE(whole == expected);

    // The lxi tool sends at most about 500 characters of a command.
    std::string short_message;
    std::string short_expected;
    for (int i = 0; i < 40; ++i) {
        short_message += ":SYST:VERS?;";
        short_expected += "1999.0";
    }
    EXPECT_EQ(lxi(short_message + "*OPC?"), short_expected + "1\n");
}

TEST_F(Vxi11, BlockDataTravelsWholeThroughSeveralWrites)
{
    // A definite-length block is one parameter token: its ';', LF and NUL
    // bytes neither end the message nor start commands. With no registered
    // block command in this build, "*ESE" takes it (and refuses it as a
    // number), and only the "*OPC?" after the block answers.
    std::string data(1 << 20, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 31 + 7);
    }
    const std::string trap = ";*IDN?\n*RST\n";
    data.replace(1000, trap.size(), trap);
    const std::string block = "#7" + std::to_string(data.size()) + data;  // 1048576: 7 digits
    const std::string text = "*ESE " + block + ";*OPC?";

    // In chunks below the link's maxRecvSize, END on the last.
    ASSERT_GT(client.max_recv_size(), 0u);
    const size_t chunk = 300000;
    for (size_t at = 0; at < text.size(); at += chunk) {
        bool last = at + chunk >= text.size();
        ASSERT_EQ(client.write(text.substr(at, chunk), last), 0);
    }
    std::string answer;
    long reason = 0;
    ASSERT_EQ(client.read(answer, 1 << 20, &reason), 0);
    EXPECT_EQ(answer, "1\n");
    std::string error = client.query("SYST:ERR?");
    EXPECT_EQ(error.rfind("-1", 0), 0u) << error;  // the number refused
    EXPECT_EQ(client.query("SYST:ERR?"), "+0, No error\n");
}

TEST_F(Vxi11, LinksAreBoundedAndEndWithTheirConnection)
{
    client.close_link();
    // Eight at once; the ninth is refused (out of resources).
    std::vector<std::unique_ptr<vxi11_client_t>> others;
    for (int i = 0; i < VXI11_MAX_LINKS; ++i) {
        others.push_back(std::make_unique<vxi11_client_t>());
        ASSERT_TRUE(others.back()->connect("tcp", tcp_port));
        ASSERT_EQ(others.back()->open_link(), 0) << i;
    }
    vxi11_client_t ninth;
    ASSERT_TRUE(ninth.connect("tcp", tcp_port));
    EXPECT_EQ(ninth.open_link(), 9);
    // Closing connections without destroy_link frees their links (as soon
    // as the instrument has seen the connections end; a generous bound for
    // a loaded machine).
    others.clear();
    int opened = ninth.open_link();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (opened != 0 && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        opened = ninth.open_link();
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(ninth.query("*OPC?"), "1\n");
    EXPECT_EQ(ninth.close_link(), 0);
}

TEST_F(Vxi11, RepeatedLinksKeepMemoryBounded)
{
    // The UI builds its windows and parameters after the remote side
    // serves: measure once it has started.
    ASSERT_TRUE(proc->wait_for_output("$Task start:: UI", 60000)) << proc->stderr_text();
    auto cycle = [&](int n) {
        for (int i = 0; i < n; ++i) {
            // One connection with many links, and a new connection each time.
            ASSERT_EQ(client.open_link(), 0);
            ASSERT_EQ(client.close_link(), 0);
            vxi11_client_t fresh;
            ASSERT_TRUE(fresh.connect("tcp", tcp_port));
            ASSERT_EQ(fresh.open_link(), 0);
            ASSERT_EQ(fresh.query("*OPC?"), "1\n");
            ASSERT_EQ(fresh.close_link(), 0);
        }
    };
    // The front panel builds its windows and paints them first after
    // VXI-11 serves: measured once it has.
    ASSERT_TRUE(vek_test::front_panel_painted(*dir, *proc)) << proc->stderr_text();
    cycle(20);  // warm-up: the allocator's pools settle
    long before = rss_kib(proc->pid());
    cycle(200);
    long after = rss_kib(proc->pid());
    ASSERT_GT(before, 0);
    // ThreadSanitizer keeps a record of each ended connection thread and
    // shadows the memory the process touches, so there the resident size
    // grows with each connection; the other builds check the real bound.
#if defined(__SANITIZE_THREAD__)
    const long bound_kib = 16 * 1024;
#else
    const long bound_kib = 512;
#endif
    EXPECT_LT(after - before, bound_kib) << before << " KiB -> " << after << " KiB";
}

TEST_F(Vxi11, TwoClientsInTurn)
{
    vxi11_client_t other;
    ASSERT_TRUE(other.connect("tcp", tcp_port));
    ASSERT_EQ(other.open_link(), 0);
    EXPECT_NE(other.lid(), client.lid());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(client.query("*ESE " + std::to_string(i) + ";*ESE?"), std::to_string(i) + "\n");
        EXPECT_EQ(other.query("*ESE?"), std::to_string(i) + "\n");
    }
    EXPECT_EQ(other.close_link(), 0);
}

TEST_F(Vxi11, EveryProcedureAnswersAndUnknownOnesAreUnavailable)
{
    CLIENT* c = client.handle();
    Device_GenericParms generic{};
    generic.lid = client.lid();
    Device_ReadStbResp* stb = device_readstb_1(&generic, c);
    ASSERT_NE(stb, nullptr);
    EXPECT_EQ(stb->error, 0);
    EXPECT_EQ(stb->stb, 0);
    // What the instrument cannot do answers 8, "operation not supported".
    const struct {
        const char* name;
        Device_Error* (*call)(Device_GenericParms*, CLIENT*);
        long error;
    } generic_calls[] = {{"device_trigger", device_trigger_1, 8},
                         {"device_remote", device_remote_1, 0},
                         {"device_local", device_local_1, 0},
                         {"device_clear", device_clear_1, 0}};
    for (const auto& g : generic_calls) {
        Device_Error* e = g.call(&generic, c);
        ASSERT_NE(e, nullptr) << g.name;
        EXPECT_EQ(e->error, g.error) << g.name;
    }
    Device_LockParms lock{};
    lock.lid = client.lid();
    Device_Link link = client.lid();
    Device_EnableSrqParms srq{};
    srq.lid = client.lid();
    Device_DocmdParms docmd{};
    docmd.lid = client.lid();
    Device_RemoteFunc intr{};
    EXPECT_EQ(device_lock_1(&lock, c)->error, 0);
    EXPECT_EQ(device_unlock_1(&link, c)->error, 0);
    EXPECT_EQ(device_enable_srq_1(&srq, c)->error, 8);
    Device_DocmdResp* doc = device_docmd_1(&docmd, c);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->error, 8);  // not supported
    EXPECT_EQ(doc->data_out.data_out_len, 0u);
    EXPECT_EQ(create_intr_chan_1(&intr, c)->error, 8);
    EXPECT_EQ(destroy_intr_chan_1(nullptr, c)->error, 0);

    timeval tv{5, 0};
    // xdr_void takes no arguments; the cast through void (*)() is deliberate.
    const xdrproc_t none = reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_void));
    EXPECT_EQ(clnt_call(c, NULLPROC, none, nullptr, none, nullptr, tv), RPC_SUCCESS);
    EXPECT_EQ(clnt_call(c, 21, none, nullptr, none, nullptr, tv), RPC_PROCUNAVAIL);

    // The abort and interrupt programs, and the core program over UDP.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(udp_port));
    int sock = RPC_ANYSOCK;
    CLIENT* async = clntudp_create(&addr, DEVICE_ASYNC, DEVICE_ASYNC_VERSION, tv, &sock);
    ASSERT_NE(async, nullptr);
    Device_Error* aborted = device_abort_1(&link, async);
    ASSERT_NE(aborted, nullptr);
    EXPECT_EQ(aborted->error, 0);
    clnt_destroy(async);

    sock = RPC_ANYSOCK;
    CLIENT* intr_client = clntudp_create(&addr, DEVICE_INTR, DEVICE_INTR_VERSION, tv, &sock);
    ASSERT_NE(intr_client, nullptr);
    Device_SrqParms srq_parms{};
    EXPECT_NE(device_intr_srq_1(&srq_parms, intr_client), nullptr);
    clnt_destroy(intr_client);

    sock = RPC_ANYSOCK;
    CLIENT* core = clntudp_create(&addr, DEVICE_CORE, DEVICE_CORE_VERSION, tv, &sock);
    ASSERT_NE(core, nullptr);
    Create_LinkParms udp_link{};
    char device[] = "inst0";
    udp_link.device = device;
    Create_LinkResp* created = create_link_1(&udp_link, core);
    ASSERT_NE(created, nullptr);
    ASSERT_EQ(created->error, 0);
    Device_WriteParms w{};
    w.lid = created->lid;
    w.flags = 8;
    char text[] = "*OPC?";
    w.data.data_len = 5;
    w.data.data_val = text;
    ASSERT_NE(device_write_1(&w, core), nullptr);
    Device_ReadParms r{};
    r.lid = created->lid;
    r.requestSize = 100;
    Device_ReadResp* answer = device_read_1(&r, core);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(std::string(answer->data.data_val, answer->data.data_len), "1\n");
    clnt_destroy(core);
}

}  // namespace
