// "FCNT?" over VXI-11 with the counter running, against "*IDN?" on the same
// instrument in the same run: the built instrument (a child process in a
// temporary application directory) measures a simulated 1 kHz input while
// both queries are timed (device_write with END, then device_read). The
// goal is FCNT? within 1.25 times *IDN?. Needs the port mapper (rpcbind).
#include <fcntl.h>
#include <sys/file.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "bench/vxi11_bench_common.h"
#include "remote/vxi11_main.h"
#include "vxi11.h"

namespace {

using namespace vxi11_bench;

CLIENT* g_instrument = nullptr;
pid_t g_pid = -1;
std::string g_app;

void round_trip(benchmark::State& state, const char* text)
{
    for (auto _ : state) {
        if (query(g_instrument, text).empty()) {
            state.SkipWithError("no answer");
            break;
        }
    }
}

void BM_Fcnt(benchmark::State& state) { round_trip(state, "FCNT?"); }
void BM_Idn(benchmark::State& state) { round_trip(state, "*IDN?"); }

BENCHMARK(BM_Idn)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Fcnt)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // One instrument on the port mapper at a time, as the tests do.
    int lock_fd = open("/tmp/vek_vxi11_e2e.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (lock_fd >= 0) {
        flock(lock_fd, LOCK_EX);
    }
    int port = start_instrument_process("fcnt", &g_app, &g_pid);
    g_instrument = port != 0 ? connect_to(port, 60) : nullptr;
    if (g_instrument == nullptr) {
        std::fprintf(stderr, "the instrument's VXI-11 did not come up (is rpcbind running?)\n");
        stop_instrument_process(g_app, &g_pid);
        return 1;
    }
    std::filesystem::create_directories(g_app + "sim/input");
    std::ofstream(g_app + "sim/input/counter.txt") << "frequency=1000\nduty=50\n";
    query(g_instrument, "FCNT STATE,ON,REFQ,1000;*OPC?");
    std::string reply;
    for (int i = 0; i < 300 && reply.find("FRQ,1000HZ") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        reply = query(g_instrument, "FCNT?");
    }
    std::printf("counter: %s", reply.c_str());

    ratio_reporter_t reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& s = reporter.seconds;
    if (s.count("BM_Fcnt") && s.count("BM_Idn")) {
        std::printf("FCNT? round trip with the counter running: %.1f us, *IDN? %.1f us, ratio %.2f (goal <= 1.25)\n",
                    s["BM_Fcnt"] * 1e6, s["BM_Idn"] * 1e6, s["BM_Fcnt"] / s["BM_Idn"]);
    }
    stop_instrument_process(g_app, &g_pid);
    return 0;
}
