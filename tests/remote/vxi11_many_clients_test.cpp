// VXI-11 with many controllers and hostile clients: every link keeps its
// own texts and answers, links are checked and bounded, the lock and the
// status byte are real, and no client can stall or kill the instrument for
// the others. Everything talks to 127.0.0.1 only; the instrument runs with
// short timeouts so each case takes seconds.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <rpc/pmap_clnt.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bench/proc_status.h"
#include "remote/vxi11_main.h"
#include "tests/support/app_dir.h"
#include "tests/support/instrument_files.h"
#include "tests/support/vxi11_client.h"
#include "vxi11.h"

namespace {

using vek_test::instrument_process;
using vek_test::temp_app_dir;
using vek_test::vxi11_client_t;
using clock_type = std::chrono::steady_clock;

constexpr int kRecordTimeoutMs = 1000;
constexpr int kWriteTimeoutMs = 1000;
constexpr int kUdpLinkTimeoutMs = 1000;
constexpr int kIdleTimeoutMs = 2500;

// The process's threads named as VXI-11 connections.
int link_threads(pid_t pid)
{
    int count = 0;
    const std::string dir = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::ifstream comm(dir + "/" + e->d_name + "/comm");
            std::string name;
            if (e->d_name[0] != '.' && std::getline(comm, name) && name == "vxi11 link") {
                ++count;
            }
        }
        closedir(d);
    }
    return count;
}

long elapsed_ms(clock_type::time_point since)
{
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(clock_type::now() - since).count());
}

int open_descriptors(pid_t pid)
{
    int n = 0;
    DIR* d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (d == nullptr) {
        return -1;
    }
    while (readdir(d) != nullptr) {
        ++n;
    }
    closedir(d);
    return n - 2;
}

// A raw TCP connection that sends call records as it likes.
class raw_client_t {
public:
    explicit raw_client_t(int port, int receive_buffer = 0)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        if (receive_buffer > 0) {
            setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof(receive_buffer));
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~raw_client_t() { hang_up(); }
    raw_client_t(const raw_client_t&) = delete;
    raw_client_t& operator=(const raw_client_t&) = delete;

    bool ok() const { return fd_ >= 0; }
    void hang_up()
    {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    bool send_bytes(const std::string& bytes)
    {
        return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    }
    // One call record of DEVICE_CORE.
    template <typename T>
    static std::string record(u_long proc, bool_t (*args_proc)(XDR*, T*), T* args)
    {
        std::string out(1 << 20, '\0');
        XDR x;
        xdrmem_create(&x, &out[4], static_cast<u_int>(out.size() - 4), XDR_ENCODE);
        rpc_msg m{};
        m.rm_xid = ++xid;
        m.rm_direction = CALL;
        m.rm_call.cb_rpcvers = RPC_MSG_VERSION;
        m.rm_call.cb_prog = DEVICE_CORE;
        m.rm_call.cb_vers = DEVICE_CORE_VERSION;
        m.rm_call.cb_proc = proc;
        m.rm_call.cb_cred = _null_auth;
        m.rm_call.cb_verf = _null_auth;
        xdr_callmsg(&x, &m);
        args_proc(&x, args);
        const u_int len = XDR_GETPOS(&x);
        const uint32_t mark = htonl(0x80000000u | len);
        std::memcpy(&out[0], &mark, 4);
        out.resize(4 + len);
        return out;
    }
    // Reads one reply record and decodes its result; false on a timeout.
    template <typename T>
    bool reply(bool_t (*res_proc)(XDR*, T*), T* res, int timeout_ms = 5000)
    {
        std::string body;
        for (bool last = false; !last;) {
            uint32_t mark = 0;
            if (!read_exact(reinterpret_cast<char*>(&mark), 4, timeout_ms)) {
                return false;
            }
            mark = ntohl(mark);
            last = (mark & 0x80000000u) != 0;
            size_t at = body.size();
            body.resize(at + (mark & 0x7fffffffu));
            if (!read_exact(&body[at], body.size() - at, timeout_ms)) {
                return false;
            }
        }
        XDR x;
        xdrmem_create(&x, &body[0], static_cast<u_int>(body.size()), XDR_DECODE);
        rpc_msg m{};
        m.acpted_rply.ar_results.where = reinterpret_cast<caddr_t>(res);
        m.acpted_rply.ar_results.proc = reinterpret_cast<xdrproc_t>(res_proc);
        return xdr_replymsg(&x, &m) && m.acpted_rply.ar_stat == SUCCESS;
    }
    long make_link()
    {
        Create_LinkParms p{};
        char device[] = "inst0";
        p.device = device;
        Create_LinkResp r{};
        if (!send_bytes(record(create_link, xdr_Create_LinkParms, &p)) || !reply(xdr_Create_LinkResp, &r)) {
            return -1;
        }
        return r.error == 0 ? r.lid : -1;
    }
    // True when the first bytes of an answer arrive within timeout_ms.
    bool answer_begins(int timeout_ms)
    {
        char mark[4];
        return read_exact(mark, sizeof(mark), timeout_ms);
    }
    // True when the instrument closed the connection within timeout_ms.
    bool closed_by_peer(int timeout_ms)
    {
        const auto start = clock_type::now();
        char scratch[65536];
        while (elapsed_ms(start) < timeout_ms) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                ssize_t n = recv(fd_, scratch, sizeof(scratch), 0);
                if (n <= 0) {
                    return true;
                }
            }
        }
        return false;
    }

    static std::string write_record(long lid, const std::string& text, bool end)
    {
        Device_WriteParms w{};
        w.lid = lid;
        w.io_timeout = 10000;
        w.flags = end ? 8 : 0;
        w.data.data_len = static_cast<u_int>(text.size());
        w.data.data_val = const_cast<char*>(text.data());
        return record(device_write, xdr_Device_WriteParms, &w);
    }
    static std::string read_record(long lid, unsigned long size)
    {
        Device_ReadParms r{};
        r.lid = lid;
        r.requestSize = size;
        r.io_timeout = 10000;
        return record(device_read, xdr_Device_ReadParms, &r);
    }

private:
    bool read_exact(char* at, size_t n, int timeout_ms)
    {
        while (n > 0) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, timeout_ms) <= 0) {
                return false;
            }
            ssize_t got = recv(fd_, at, n, 0);
            if (got <= 0) {
                return false;
            }
            at += got;
            n -= static_cast<size_t>(got);
        }
        return true;
    }

    int fd_ = -1;
    static uint32_t xid;
};

uint32_t raw_client_t::xid = 0;

// A command text whose answer is n times "1999.0".
std::string versions(int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += ":SYST:VERS?;";
    }
    return text + "*OPC?";
}

class Vxi11ManyClients : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        lock_fd = vek_test::lock_port_mapper();
        if (lock_fd < 0) {
            return;
        }
        setenv("VEK_VXI11_RECORD_TIMEOUT_MS", std::to_string(kRecordTimeoutMs).c_str(), 1);
        setenv("VEK_VXI11_WRITE_TIMEOUT_MS", std::to_string(kWriteTimeoutMs).c_str(), 1);
        setenv("VEK_VXI11_UDP_LINK_TIMEOUT_MS", std::to_string(kUdpLinkTimeoutMs).c_str(), 1);
        setenv("VEK_VXI11_IDLE_TIMEOUT_MS", std::to_string(kIdleTimeoutMs).c_str(), 1);
        dir = std::make_unique<temp_app_dir>(true);
        const vek_test::vxi11_ports ports = vek_test::start_instrument(*dir, proc);
        tcp_port = ports.tcp;
        udp_port = ports.udp;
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
    }

    // A fresh client with a link.
    std::unique_ptr<vxi11_client_t> linked()
    {
        auto c = std::make_unique<vxi11_client_t>();
        EXPECT_TRUE(c->connect("tcp", tcp_port));
        EXPECT_EQ(c->open_link(), 0);
        return c;
    }

    // The instrument runs and answers another client.
    void expect_others_served(const char* during)
    {
        ASSERT_TRUE(proc->running()) << during;
        auto other = linked();
        EXPECT_EQ(other->query("*OPC?"), "1\n") << during;
        EXPECT_EQ(other->close_link(), 0);
    }

    static inline std::unique_ptr<temp_app_dir> dir;
    static inline std::unique_ptr<instrument_process> proc;
    static int tcp_port;
    static int udp_port;
    static int lock_fd;
};

int Vxi11ManyClients::tcp_port = 0;
int Vxi11ManyClients::udp_port = 0;
int Vxi11ManyClients::lock_fd = -1;

TEST_F(Vxi11ManyClients, EightClientsGetOnlyTheirOwnAnswers)
{
    // All eight have a query out at once, and read their answers in
    // pieces, interleaved (the generated client stubs are not for threads).
    std::vector<std::unique_ptr<vxi11_client_t>> clients;
    std::vector<std::string> expected;
    for (int k = 0; k < VXI11_MAX_LINKS; ++k) {
        clients.push_back(linked());
        expected.push_back(std::string());
        for (int i = 0; i <= k; ++i) {
            expected.back() += "1999.0";
        }
        expected.back() += "1\n";
    }
    int wrong = 0;
    for (int round = 0; round < 30; ++round) {
        std::vector<std::string> answers(clients.size());
        std::vector<bool> done(clients.size(), false);
        for (size_t k = 0; k < clients.size(); ++k) {
            ASSERT_EQ(clients[k]->write(versions(static_cast<int>(k) + 1)), 0);
        }
        for (size_t finished = 0; finished < clients.size();) {
            for (size_t k = 0; k < clients.size(); ++k) {
                if (done[k]) {
                    continue;
                }
                std::string piece;
                long reason = 0;
                ASSERT_EQ(clients[k]->read(piece, 5 + k, &reason), 0);
                answers[k] += piece;
                if (reason & 4) {
                    done[k] = true;
                    ++finished;
                }
            }
        }
        for (size_t k = 0; k < clients.size(); ++k) {
            wrong += answers[k] != expected[k];
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST_F(Vxi11ManyClients, TextsAnswersAndClearsOfTwoLinksStayApart)
{
    auto a = linked();
    auto b = linked();
    // Unterminated writes interleaved.
    ASSERT_EQ(a->write("*OPC", false), 0);
    ASSERT_EQ(b->write(":SYST:VERS", false), 0);
    // A clear of one link leaves the other's text alone.
    ASSERT_EQ(b->clear(), 0);
    ASSERT_EQ(b->write(":SYST:VERS", false), 0);
    ASSERT_EQ(a->write("?", true), 0);
    ASSERT_EQ(b->write("?", true), 0);
    // Chunked reads interleaved.
    std::string piece;
    long reason = 0;
    ASSERT_EQ(b->read(piece, 3, &reason), 0);
    EXPECT_EQ(piece, "199");
    ASSERT_EQ(a->read(piece, 1, &reason), 0);
    EXPECT_EQ(piece, "1");
    ASSERT_EQ(b->read(piece, 100, &reason), 0);
    EXPECT_EQ(piece, "9.0\n");
    EXPECT_EQ(reason, 4);
    ASSERT_EQ(a->read(piece, 100, &reason), 0);
    EXPECT_EQ(piece, "\n");
    EXPECT_EQ(reason, 4);
    // A clear of one link empties its answer only.
    ASSERT_EQ(a->write("*IDN?"), 0);
    ASSERT_EQ(b->write("*OPC?"), 0);
    ASSERT_EQ(a->clear(), 0);
    ASSERT_EQ(b->read(piece, 100, &reason), 0);
    EXPECT_EQ(piece, "1\n");
    ASSERT_EQ(a->read(piece, 100, &reason), 0);
    EXPECT_EQ(piece, "");
}

TEST_F(Vxi11ManyClients, StatusByteReadMatchesTheStbQuery)
{
    auto c = linked();
    struct case_t {
        const char* text;
        int must_have;  // bits the status byte shows after the text
    } cases[] = {
        {"*CLS;*ESE 0;*IDN?", 0},
        {"*CLS;*ESE 32;NO:SUCH:COMMAND", 0x20},
    };
    for (const case_t& k : cases) {
        ASSERT_EQ(c->write(k.text), 0);
        Device_GenericParms g{};
        g.lid = c->lid();
        Device_ReadStbResp* r = device_readstb_1(&g, c->handle());
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->error, 0);
        const int stb = r->stb;
        EXPECT_EQ(stb & k.must_have, k.must_have) << k.text;
        EXPECT_EQ(c->query("*STB?"), std::to_string(stb) + "\n") << k.text;
    }
    c->write("*CLS;*ESE 0");
}

TEST_F(Vxi11ManyClients, ALockShutsOutOtherLinksUntilReleased)
{
    const std::function<void(vxi11_client_t&)> releases[] = {
        [](vxi11_client_t& c) {
            Device_Link l = c.lid();
            EXPECT_EQ(device_unlock_1(&l, c.handle())->error, 0);
        },
        [](vxi11_client_t& c) { EXPECT_EQ(c.close_link(), 0); },
        [](vxi11_client_t& c) { c.disconnect(); },
    };
    for (const auto& release : releases) {
        auto holder = linked();
        auto other = linked();
        Device_LockParms lock{};
        lock.lid = holder->lid();
        ASSERT_EQ(device_lock_1(&lock, holder->handle())->error, 0);
        // Without the wait flag at once; another link's write after its lock
        // timeout. The refused write is large (its data are received
        // straight into the link's text) and leaves nothing there: were it
        // kept, the link's next query would not answer "1".
        lock.lid = other->lid();
        EXPECT_EQ(device_lock_1(&lock, other->handle())->error, 11);
        Device_Link l = other->lid();
        EXPECT_EQ(device_unlock_1(&l, other->handle())->error, 12);
        Device_WriteParms w{};
        w.lid = other->lid();
        w.lock_timeout = 300;
        w.flags = 8;
        std::string text(300000, 'x');
        w.data.data_len = static_cast<u_int>(text.size());
        w.data.data_val = &text[0];
        auto start = clock_type::now();
        EXPECT_EQ(device_write_1(&w, other->handle())->error, 11);
        EXPECT_GE(elapsed_ms(start), 280);
        EXPECT_EQ(holder->query("*OPC?"), "1\n");  // the holder goes on
        // A waiting lock gets it once the holder lets go: the holder lets
        // go once the other's lock call is on its way, and the call cannot
        // succeed before that.
        std::atomic<bool> asking{false};
        std::atomic<bool> releasing{false};
        std::thread later([&] {
            while (!asking) {
                std::this_thread::yield();
            }
            releasing = true;
            release(*holder);
        });
        lock.flags = 1;
        lock.lock_timeout = 60000;
        asking = true;
        EXPECT_EQ(device_lock_1(&lock, other->handle())->error, 0);
        EXPECT_TRUE(releasing);
        later.join();
        EXPECT_EQ(other->query("*OPC?"), "1\n");
        EXPECT_EQ(device_unlock_1(&l, other->handle())->error, 0);
    }
}

TEST_F(Vxi11ManyClients, UnknownForeignAndDestroyedLinksGetError4)
{
    auto a = linked();
    auto b = linked();
    const long destroyed = [&] {
        auto c = linked();
        long id = c->lid();
        EXPECT_EQ(c->close_link(), 0);
        return id;
    }();
    for (long lid : {123456L, b->lid(), destroyed}) {
        Device_Link l = lid;
        EXPECT_EQ(destroy_link_1(&l, a->handle())->error, 4) << lid;
        EXPECT_EQ(device_unlock_1(&l, a->handle())->error, 4) << lid;
        Device_WriteParms w{};
        w.lid = lid;
        EXPECT_EQ(device_write_1(&w, a->handle())->error, 4) << lid;
        Device_ReadParms r{};
        r.lid = lid;
        r.requestSize = 100;
        Device_ReadResp* rr = device_read_1(&r, a->handle());
        ASSERT_NE(rr, nullptr);
        EXPECT_EQ(rr->error, 4) << lid;
        Device_GenericParms g{};
        g.lid = lid;
        EXPECT_EQ(device_readstb_1(&g, a->handle())->error, 4) << lid;
        EXPECT_EQ(device_clear_1(&g, a->handle())->error, 4) << lid;
        EXPECT_EQ(device_trigger_1(&g, a->handle())->error, 4) << lid;
        Device_EnableSrqParms srq{};
        srq.lid = lid;
        EXPECT_EQ(device_enable_srq_1(&srq, a->handle())->error, 4) << lid;
    }
    // The foreign link is still there for its owner.
    EXPECT_EQ(b->query("*OPC?"), "1\n");
}

TEST_F(Vxi11ManyClients, AReadWithNothingPendingTimesOut)
{
    auto c = linked();
    Device_ReadParms r{};
    r.lid = c->lid();
    r.requestSize = 100;
    r.io_timeout = 300;
    auto start = clock_type::now();
    Device_ReadResp* rr = device_read_1(&r, c->handle());
    ASSERT_NE(rr, nullptr);
    EXPECT_EQ(rr->error, 15);
    EXPECT_GE(elapsed_ms(start), 280);
    EXPECT_EQ(c->query("*OPC?"), "1\n");
}

TEST_F(Vxi11ManyClients, SurvivesClientsThatHangUpStallOrDoNotRead)
{
    const std::string large = versions(40000);  // an answer of about 240 KB
    std::thread trickle;  // sends on the client's connection; joined before the client goes
    struct case_t {
        const char* name;
        std::function<void(raw_client_t&, long lid)> misbehave;
        // The instrument ends the connection itself (not read meanwhile) and
        // logs this reason; nullptr when the client ends it.
        const char* closes_with;
    } cases[] = {
        {"hang-up with replies due",
         [](raw_client_t& c, long lid) {
             c.send_bytes(raw_client_t::write_record(lid, "*IDN?", true) + raw_client_t::read_record(lid, 100) +
                          raw_client_t::read_record(lid, 100));
             c.hang_up();
         },
         nullptr},
        {"drop in the middle of a large answer",
         [&](raw_client_t& c, long lid) {
             c.send_bytes(raw_client_t::write_record(lid, large, true) + raw_client_t::read_record(lid, 1 << 20));
             Device_WriteResp written{};
             EXPECT_TRUE(c.reply(xdr_Device_WriteResp, &written));
             EXPECT_TRUE(c.answer_begins(10000));  // the large answer is on its way
             c.hang_up();  // unread bytes: the instrument's send meets a reset
         },
         nullptr},
        {"a partial record that stalls",
         [](raw_client_t& c, long lid) {
             std::string r = raw_client_t::write_record(lid, "*IDN?", true);
             c.send_bytes(r.substr(0, r.size() / 2));
         },
         "a record did not arrive in time"},
        {"a trickle of one byte at a time",
         [&](raw_client_t& c, long lid) {
             std::string r = raw_client_t::write_record(lid, std::string(200, ' ') + "*IDN?", true);
             trickle = std::thread([&c, r] {
                 for (char ch : r) {
                     if (!c.send_bytes(std::string(1, ch))) {
                         return;
                     }
                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                 }
             });
         },
         "a record did not arrive in time"},
        {"a large answer never received",
         [&](raw_client_t& c, long lid) {
             // More answers than the socket buffers of both ends hold.
             std::string calls = raw_client_t::write_record(lid, large, true);
             for (int i = 0; i < 24; ++i) {
                 calls += raw_client_t::read_record(lid, 1 << 20);
             }
             c.send_bytes(calls);
         },
         "a reply could not be sent"},
    };
    // How often the instrument has logged closing a connection for that reason.
    auto closes_logged = [&](const char* reason) {
        const std::string line = std::string("VXI-11 connection closed: ") + reason;
        const std::string err = proc->stderr_text();
        int n = 0;
        for (size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) {
            ++n;
        }
        return n;
    };
    for (const case_t& k : cases) {
        auto bad = std::make_unique<raw_client_t>(tcp_port, 4096);
        ASSERT_TRUE(bad->ok()) << k.name;
        const int closed_before = k.closes_with != nullptr ? closes_logged(k.closes_with) : 0;
        long lid = bad->make_link();
        ASSERT_GE(lid, 0) << k.name;
        k.misbehave(*bad, lid);
        expect_others_served(k.name);
        if (k.closes_with != nullptr) {
            // Once its timeout has ended the connection (a generous bound
            // for a loaded machine), the client sees the close.
            const auto until = clock_type::now() + std::chrono::seconds(30);
            while (closes_logged(k.closes_with) == closed_before && clock_type::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            EXPECT_GT(closes_logged(k.closes_with), closed_before) << k.name;
            EXPECT_TRUE(bad->closed_by_peer(3000)) << k.name;
        }
        if (trickle.joinable()) {
            trickle.join();  // it stops at the first send that fails, or after its last byte
        }
        bad.reset();
        expect_others_served(k.name);
    }
    EXPECT_EQ(proc->stderr_text().find("Broken pipe"), std::string::npos);
}

TEST_F(Vxi11ManyClients, FloodsOfConnectionsAndLinksLeaveRoomForOthers)
{
    // 1100 idle connections: the instrument's descriptors stay bounded and a
    // new client is served.
    {
        std::vector<std::unique_ptr<raw_client_t>> idle;
        for (int i = 0; i < 1100; ++i) {
            idle.push_back(std::make_unique<raw_client_t>(tcp_port));
        }
        expect_others_served("1100 idle connections");
        EXPECT_LT(open_descriptors(proc->pid()), 200);
    }
    // A TCP link flood from one connection: bounded per connection.
    {
        vxi11_client_t greedy;
        ASSERT_TRUE(greedy.connect("tcp", tcp_port));
        int refused = 0;
        for (int i = 0; i < VXI11_MAX_LINKS; ++i) {
            int e = greedy.open_link();
            EXPECT_TRUE(e == 0 || e == 9) << e;
            refused += e == 9;
        }
        EXPECT_EQ(refused, VXI11_MAX_LINKS - VXI11_MAX_LINKS_PER_CONNECTION);
        expect_others_served("a TCP link flood");
    }
    // A UDP link flood: bounded apart from TCP links, and the links expire.
    auto udp_link = [&] {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(udp_port));
        timeval tv{2, 0};
        int sock = RPC_ANYSOCK;
        CLIENT* c = clntudp_create(&addr, DEVICE_CORE, DEVICE_CORE_VERSION, tv, &sock);
        if (c == nullptr) {
            return -1;
        }
        Create_LinkParms p{};
        char device[] = "inst0";
        p.device = device;
        Create_LinkResp* r = create_link_1(&p, c);
        int error = r != nullptr ? static_cast<int>(r->error) : -1;
        clnt_destroy(c);
        return error;
    };
    int made = 0;
    for (int i = 0; i < VXI11_MAX_LINKS; ++i) {
        made += udp_link() == 0;
    }
    EXPECT_EQ(made, VXI11_MAX_UDP_LINKS);
    expect_others_served("a UDP link flood");
    // The flood's links expire after their timeout (a generous bound for a
    // loaded machine).
    const auto flooded = clock_type::now();
    int next = -1;
    while (next != 0 && clock_type::now() - flooded < std::chrono::milliseconds(kUdpLinkTimeoutMs + 30000)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        next = udp_link();
    }
    EXPECT_EQ(next, 0);

    // An idle connection is closed after the idle timeout, and its link ends.
    raw_client_t idle(tcp_port);
    ASSERT_GE(idle.make_link(), 0);
    auto start = clock_type::now();
    EXPECT_TRUE(idle.closed_by_peer(kIdleTimeoutMs + 30000));  // a generous bound for a loaded machine
    EXPECT_GE(elapsed_ms(start), kIdleTimeoutMs - 200);
}

TEST_F(Vxi11ManyClients, MemoryAndDescriptorsStayFlatOverManyLinks)
{
    auto cycle = [&](int n) {
        vxi11_client_t c;
        ASSERT_TRUE(c.connect("tcp", tcp_port));
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(c.open_link(), 0);
            if (i % 100 == 0) {
                ASSERT_EQ(c.query("*OPC?"), "1\n");
            }
            ASSERT_EQ(c.close_link(), 0);
            if (i % 50 == 0) {
                ASSERT_TRUE(c.connect("tcp", tcp_port));  // and a new connection now and then
            }
        }
    };
    // Measured once the connections' threads have ended (a generous bound
    // for a loaded machine; a connection thread that stays fails the test).
    // Other threads the instrument starts when first needed may stay.
    auto settled = [&] {
        const auto until = clock_type::now() + std::chrono::seconds(60);
        while (link_threads(proc->pid()) > 0 && clock_type::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(link_threads(proc->pid()), 0);
    };
    // The front panel builds its windows and paints them first after
    // VXI-11 serves: measured once it has.
    ASSERT_TRUE(vek_test::front_panel_painted(*dir, *proc)) << proc->stderr_text();
    cycle(200);  // warm-up: the allocator's pools settle
    settled();
    const long rss = proc_status_field(proc->pid(), "VmRSS:");
    const int fds = open_descriptors(proc->pid());
    cycle(5000);
    settled();
    // AddressSanitizer keeps freed blocks in its quarantine, so there the
    // resident size grows with what was freed; its leak check at exit
    // covers what this bound checks in the other builds. ThreadSanitizer
    // keeps a record of each ended connection thread and shadows the memory
    // the process touches.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    const long bound_kib = 64 * 1024;
#else
    const long bound_kib = 1024;
#endif
    EXPECT_LT(proc_status_field(proc->pid(), "VmRSS:") - rss, bound_kib);
    EXPECT_LE(open_descriptors(proc->pid()), fds + 2);
}

}  // namespace
