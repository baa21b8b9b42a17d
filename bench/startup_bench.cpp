// Start-up: from fork/exec of the built instrument to its first "*IDN?"
// answered over VXI-11, over several rounds, each in a fresh application
// directory: a first start (defaults and limit files written) and a later
// start in the same folder (files present). The client polls the port
// mapper for the core program's TCP port, connects, makes a link and asks.
// The floor, timed the same way in the same rounds: this program executed
// again as a do-nothing VXI-11 server (sockets, port-mapper registration as
// the instrument makes it, one answer). The goal is 100 ms.
//
//   startup_bench [rounds [folder]]   (defaults: 20 rounds, the build folder)
//
// Needs the port mapper (rpcbind) and runs one instrument at a time; the
// instrument folders are made under the folder given (on disk by default).
#include <fcntl.h>
#include <rpc/pmap_clnt.h>
#include <sys/file.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/vxi11_bench_common.h"
#include "remote/vxi11_main.h"
#include "vxi11.h"

namespace {

using namespace vxi11_bench;
using clock_type = std::chrono::steady_clock;

const unsigned long kPrograms[] = {DEVICE_ASYNC, DEVICE_CORE, DEVICE_INTR};

void unset_programs()
{
    for (unsigned long p : kPrograms) {
        pmap_unset(p, DEVICE_CORE_VERSION);
    }
}

// The floor server: what the instrument must do at the least before it can
// answer, in a process of the same program size. Clears and registers the
// three programs over UDP and TCP, as the instrument does, and answers.
int floor_server()
{
    unset_programs();
    SVCXPRT* udp = svcudp_create(RPC_ANYSOCK);
    SVCXPRT* tcp = svctcp_create(RPC_ANYSOCK, VXI11_MAX_RECV_SIZE, VXI11_MAX_RECV_SIZE);
    if (udp == nullptr || tcp == nullptr) {
        return 1;
    }
    for (unsigned long p : kPrograms) {
        if (!pmap_set(p, DEVICE_CORE_VERSION, IPPROTO_UDP, udp->xp_port)) {
            return 1;
        }
    }
    for (unsigned long p : kPrograms) {
        if (!svc_register(tcp, p, DEVICE_CORE_VERSION, floor_dispatch, IPPROTO_TCP)) {
            return 1;
        }
    }
    svc_run();
    return 0;
}

// The time from the start of the program in dir to its first "*IDN?"
// answer over VXI-11, in ms; negative when it gave none. The process is
// stopped (SIGTERM, as at a normal shut-down) and reaped afterwards.
double time_to_first_answer(const std::string& dir, const std::string& exe, const char* arg)
{
    unset_programs();  // nothing stale for the poll to find
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto t0 = clock_type::now();
    pid_t pid = spawn_in_folder(dir, exe, arg);
    double ms = -1;
    const auto give_up = t0 + std::chrono::seconds(30);
    while (pid > 0 && clock_type::now() < give_up) {
        unsigned short port = pmap_getport(&local, DEVICE_CORE, DEVICE_CORE_VERSION, IPPROTO_TCP);
        CLIENT* c = port != 0 ? connect_to(port) : nullptr;
        if (c != nullptr) {
            std::string answer = query(c, "*IDN?");
            clnt_destroy(c);
            if (!answer.empty()) {
                ms = std::chrono::duration<double, std::milli>(clock_type::now() - t0).count();
                break;
            }
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;  // ended without answering
            break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
    return ms;
}

struct series_t {
    const char* name;
    std::vector<double> ms;
};

double median_of(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void print(const series_t& s, double floor_ms)
{
    if (s.ms.empty()) {
        std::printf("%-14s no answer in any round\n", s.name);
        return;
    }
    auto range = std::minmax_element(s.ms.begin(), s.ms.end());
    double m = median_of(s.ms);
    std::printf("%-14s median %7.2f ms  range %7.2f – %7.2f ms", s.name, m, *range.first, *range.second);
    if (floor_ms > 0) {
        std::printf("  %5.2f× the floor", m / floor_ms);
    }
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--floor-server") == 0) {
        return floor_server();
    }
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    const std::string base =
        argc > 2 ? std::string(argv[2]) : std::filesystem::path(exe_dir()).parent_path().string();
    // One instrument on the port mapper at a time, as the tests do.
    int lock_fd = open("/tmp/vek_vxi11_e2e.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (lock_fd >= 0) {
        flock(lock_fd, LOCK_EX);
    }
    const std::string self = exe_dir() + "/startup_bench";
    series_t first{"first start", {}};
    series_t later{"later start", {}};
    series_t floor{"floor", {}};
    int failed = 0;
    for (int i = 0; i < rounds; ++i) {
        const std::string dir = make_instrument_folder(base + "/vek_startup_bench_XXXXXX");
        if (dir.empty()) {
            std::fprintf(stderr, "cannot make a folder under %s\n", base.c_str());
            return 1;
        }
        // The three in turn in each round, so a busy moment of the machine
        // falls on all of them alike.
        for (series_t* s : {&first, &later, &floor}) {
            double ms = s == &floor ? time_to_first_answer(dir, self, "--floor-server")
                                    : time_to_first_answer(dir, dir + "vek_awg", nullptr);
            if (ms < 0) {
                std::fprintf(stderr, "round %d, %s: no answer (see %sstderr.txt)\n", i + 1, s->name, dir.c_str());
                ++failed;
                continue;
            }
            s->ms.push_back(ms);
        }
        if (failed == 0) {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    }
    unset_programs();
    const double floor_ms = median_of(floor.ms);
    std::printf("start to first *IDN? answer over VXI-11, %d rounds, folders under %s\n", rounds, base.c_str());
    print(first, floor_ms);
    print(later, floor_ms);
    print(floor, 0);
    std::printf("goal: first and later start <= 100 ms\n");
    return failed == 0 ? 0 : 1;
}
