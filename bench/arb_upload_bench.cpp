// Arbitrary-wave upload over VXI-11 against its floor, in one run.
//   - upload: the built instrument (a child process in a temporary
//     application directory) receives an 8388608-sample wave as
//     "C1:WVDT WVNM,bench,WAVEDATA,#8<bytes>", then "C1:ARWV NAME,bench"
//     and "C1:ARWV?": the time until the wave is in the simulated FPGA's
//     wave memory of channel 0 (the query answers once the selection has
//     run; "*OPC?" would also wait until the wave's file is on disk);
//   - its two halves, the upload command alone and the selection alone;
//   - floor: the same bytes written with device_write to a minimal VXI-11
//     server in a child process that only acknowledges them.
// The goal's ratio comes from paired rounds after the benchmark loops (see
// paired_rounds). Needs the port mapper (rpcbind), as the instrument does.
#include <fcntl.h>
#include <rpc/pmap_clnt.h>
#include <rpc/rpc.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "remote/vxi11_main.h"
#include "vxi11.h"
#include "bench/vxi11_bench_common.h"

namespace {

using namespace vxi11_bench;

constexpr size_t kSamples = 8388608;
constexpr size_t kChunk = 1 << 20;  // below the link's maxRecvSize

CLIENT* g_instrument = nullptr;
CLIENT* g_floor = nullptr;
pid_t g_instrument_pid = -1;
std::string g_app;
std::string g_upload;  // the whole upload message

// --- the instrument -----------------------------------------------------------

int start_instrument() { return start_instrument_process("arb", &g_app, &g_instrument_pid); }
void stop_instrument() { stop_instrument_process(g_app, &g_instrument_pid); }

bool write_part(CLIENT* c, const char* data, size_t len, bool end)
{
    Device_WriteParms parms{};
    parms.io_timeout = 60000;
    parms.flags = end ? 8 : 0;
    parms.data.data_len = static_cast<u_int>(len);
    parms.data.data_val = const_cast<char*>(data);
    Device_WriteResp* r = device_write_1(&parms, c);
    return r != nullptr && r->error == 0 && r->size == len;
}

// The message in pieces below maxRecvSize, END on the last.
bool send(CLIENT* c, const std::string& text)
{
    for (size_t at = 0; at < text.size(); at += kChunk) {
        size_t n = std::min(kChunk, text.size() - at);
        if (!write_part(c, text.data() + at, n, at + n >= text.size())) {
            return false;
        }
    }
    return true;
}

std::string query(CLIENT* c, const std::string& text)
{
    if (!send(c, text)) {
        return std::string();
    }
    Device_ReadParms parms{};
    parms.requestSize = 1 << 20;
    parms.io_timeout = 60000;
    Device_ReadResp* r = device_read_1(&parms, c);
    if (r == nullptr) {
        return std::string();
    }
    std::string answer(r->data.data_val, r->data.data_len);
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp), reinterpret_cast<char*>(r));
    return answer;
}

void set_bytes(benchmark::State& state)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kSamples * 2));
}

bool selected()
{
    return query(g_instrument, "C1:ARWV?").find("bench") != std::string::npos;
}

bool upload_and_select()
{
    return send(g_instrument, g_upload) && send(g_instrument, "C1:ARWV NAME,bench") && selected();
}

void BM_ArbUpload(benchmark::State& state)
{
    if (g_instrument == nullptr) {
        state.SkipWithError("instrument not reachable");
        return;
    }
    for (auto _ : state) {
        if (!upload_and_select()) {
            state.SkipWithError("upload failed");
            return;
        }
    }
    struct stat st {};
    if (::stat((g_app + "sim/fpga/ch0_wave.bin").c_str(), &st) != 0 || st.st_size != 2 * (off_t)kSamples) {
        state.SkipWithError("the wave did not reach the FPGA");
    }
    set_bytes(state);
}

// The two halves of the upload, to show where its time goes: the file
// written by the upload command, and the selection that loads it into the
// wave memory.
void BM_ArbUploadFileOnly(benchmark::State& state)
{
    if (g_instrument == nullptr) {
        state.SkipWithError("instrument not reachable");
        return;
    }
    for (auto _ : state) {
        if (!send(g_instrument, g_upload) || query(g_instrument, "*OPC?") != "1\n") {
            state.SkipWithError("upload failed");
            return;
        }
    }
    set_bytes(state);
}

void BM_ArbSelectOnly(benchmark::State& state)
{
    if (g_instrument == nullptr) {
        state.SkipWithError("instrument not reachable");
        return;
    }
    for (auto _ : state) {
        if (!send(g_instrument, "C1:ARWV NAME,bench") || !selected()) {
            state.SkipWithError("selection failed");
            return;
        }
    }
    set_bytes(state);
}

void BM_RawWriteFloor(benchmark::State& state)
{
    if (g_floor == nullptr) {
        state.SkipWithError("floor not reachable");
        return;
    }
    for (auto _ : state) {
        if (!send(g_floor, g_upload)) {
            state.SkipWithError("write failed");
            return;
        }
    }
    set_bytes(state);
}

// The goal's figure. Separate benchmark runs meet the machine in different
// moods (the raw write alone varies by a third from run to run here), so
// the figure comes from rounds that each time one upload and one raw write,
// alternating which goes first, and takes the median of the rounds' own
// ratios. Each timing starts on a settled machine: the instrument writes the
// previous upload's file and its wave memory's dump behind its answer, and
// that work must not fall into the other side's timing.
void paired_rounds()
{
    using clock = std::chrono::steady_clock;
    constexpr int kRounds = 40;
    constexpr auto kSettle = std::chrono::milliseconds(40);
    std::vector<double> upload, raw, ratio;
    auto timed = [&](bool (*work)(), std::vector<double>& into) {
        std::this_thread::sleep_for(kSettle);
        const clock::time_point t0 = clock::now();
        const bool ok = work();
        into.push_back(std::chrono::duration<double, std::milli>(clock::now() - t0).count());
        return ok;
    };
    bool (*up)() = [] { return upload_and_select(); };
    bool (*floor)() = [] { return send(g_floor, g_upload); };
    for (int round = 0; round < kRounds; ++round) {
        const bool ok = round % 2 == 0 ? timed(up, upload) && timed(floor, raw)
                                       : timed(floor, raw) && timed(up, upload);
        if (!ok) {
            std::printf("paired rounds: round %d failed\n", round);
            return;
        }
        ratio.push_back(raw.back() / upload.back());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return (v[v.size() / 2] + v[(v.size() - 1) / 2]) / 2;
    };
    std::printf("wave upload until active: %.1f ms, raw write of the same bytes %.1f ms, "
                "throughput ratio %.2f (goal >= 0.70; medians of %d paired rounds on a settled machine)\n",
                median(upload), median(raw), median(ratio), kRounds);
}

// Loopback timings on a shared machine are noisy: repeated, ratios from
// the medians.
BENCHMARK(BM_ArbUpload)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->UseRealTime()
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_ArbUploadFileOnly)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)
    ->UseRealTime()->ReportAggregatesOnly(true);
BENCHMARK(BM_ArbSelectOnly)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->UseRealTime()
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RawWriteFloor)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->UseRealTime()
    ->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    int floor_port = start_floor();
    // One instrument on the port mapper at a time, as the tests do.
    int lock_fd = open("/tmp/vek_vxi11_e2e.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (lock_fd >= 0) {
        flock(lock_fd, LOCK_EX);
    }
    int port = start_instrument();
    g_floor = floor_port != 0 ? connect_to(floor_port, 60) : nullptr;
    g_instrument = port != 0 ? connect_to(port, 60) : nullptr;
    std::string samples(kSamples * 2, '\0');
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<char>(i * 131 + (i >> 11));
    }
    g_upload = "C1:WVDT WVNM,bench,WAVEDATA,#8" + std::to_string(samples.size()) + samples;
    if (g_instrument != nullptr) {
        send(g_instrument, "C1:OUTP ON");  // the wave memory is written while the output is on
        // Both sides warm: the buffers of a large upload settle after a few.
        for (int i = 0; i < 5; ++i) {
            upload_and_select();
            if (g_floor != nullptr) {
                send(g_floor, g_upload);
            }
        }
    }
    ratio_reporter_t reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    auto& t = reporter.seconds;
    if (t.count("BM_ArbUpload") && t.count("BM_RawWriteFloor")) {
        std::printf("separate runs: wave upload until active %.1f ms, raw write %.1f ms, ratio %.2f\n",
                    t["BM_ArbUpload"] * 1e3, t["BM_RawWriteFloor"] * 1e3,
                    t["BM_RawWriteFloor"] / t["BM_ArbUpload"]);
    }
    if (g_instrument != nullptr && g_floor != nullptr) {
        paired_rounds();
    }
    stop_instrument();
    for (int program : {VXI11_DEVICE_ASYNC, VXI11_DEVICE_CORE, VXI11_DEVICE_INTR}) {
        pmap_unset(program, VXI11_VERSION);
    }
    if (lock_fd >= 0) {
        close(lock_fd);
    }
    return 0;
}
