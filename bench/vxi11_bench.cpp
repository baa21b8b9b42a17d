// VXI-11 against its floor, in one run. The instrument's tasks (SCPI, device
// services, VXI-11) run in this process as at start-up, with a stand-in for
// the Config task that publishes the software version, registers a block
// command and reports start-up done; the floor is a minimal VXI-11 server in
// a child process that answers without doing any work.
//   - "*IDN?": device_write with END, then device_read;
//   - a definite-length block upload through the block registry against a
//     raw device_write of the same size.
// Needs the port mapper (rpcbind), as the instrument does.
#include <rpc/pmap_clnt.h>
#include <rpc/rpc.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <glog/logging.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/message.h"
#include "core/module.h"
#include "core/vek_os.h"
#include "dev/dev_if.h"
#include "dev/dev_types.h"
#include "platform/plat.h"
#include "remote/gpib.h"
#include "remote/scpi_device_hooks.h"
#include "remote/scpi_main.h"
#include "remote/vxi11_main.h"
#include "vxi11.h"
#include "bench/vxi11_bench_common.h"

namespace {

using namespace vxi11_bench;

constexpr size_t kBlockBytes = 4 * 1024 * 1024;  // 7 digits of length
CLIENT* g_instrument = nullptr;
CLIENT* g_floor = nullptr;
std::string g_block_text;  // "BENCH:DATA #7<length><bytes>"
std::string g_raw_text;    // the same number of bytes
std::atomic<size_t> g_block_seen{0};

// ---------------------------------------------------------------------------
// The instrument, in this process.

void bench_block_handler(std::string* data)
{
    g_block_seen = data->size();
}

// Stands in for the Config task: what its start-up does for remote input.
void* bench_config_task(void*)
{
    dev_if_add_source_module(MOD_ID_CONFIG);
    dev_info_record_t rec{};
    rec.item = DEV_INFO_SOFTWARE_VERSION;
    std::snprintf(rec.value, sizeof(rec.value), "1.0.0");
    dev_if_set_device_info(rec);
    scpi_if_register_bin_command("BENCH:DATA", bench_block_handler, 1);
    scpi_if_set_startup_done();
    for (;;) {
        gos_sleep(3600);
    }
    return nullptr;
}

int start_instrument()
{
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/vek_vxi11_bench_XXXXXX";
    char* made = mkdtemp(tmpl);
    if (made == nullptr) {
        return 0;
    }
    std::error_code ec;
    for (const char* sub : {"config", "firmdata0"}) {
        fs::copy(exe_dir() + "/../app/" + sub, std::string(made) + "/" + sub,
                 fs::copy_options::recursive, ec);
    }
    plat_set_app_dir(std::string(made) + "/");
    mod_if_clear_table();
    mod_if_init_main_record();
    mod_if_register(MOD_ID_SCPI, 1, 1, "SCPI", scpi_module_init, scpi_task_main, MOD_POLICY_OTHER);
    dev_if_add_message_registrar(gpib_register_messages);  // as main.cpp does
    mod_if_register(MOD_ID_DEV, 1, 3, "dev_thread", dev_module_init, dev_thread_entry,
                    MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_CONFIG, 2, 2, "Config", nullptr, bench_config_task, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_VXI11, 4, 1, "VXI_11", vxi11_module_init, vxi11_main, MOD_POLICY_OTHER);
    mod_if_create_ipc();
    dev_install_scpi_hooks();
    vxi11_unregister();
    mod_if_start_groups();

    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 200; ++i) {
        int port = pmap_getport(&addr, DEVICE_CORE, DEVICE_CORE_VERSION, IPPROTO_TCP);
        if (port != 0) {
            return port;
        }
        gos_usleep(50000);
    }
    return 0;
}

bool write_end(CLIENT* c, const std::string& text)
{
    Device_WriteParms parms{};
    parms.io_timeout = 30000;
    parms.flags = 8;
    parms.data.data_len = static_cast<u_int>(text.size());
    parms.data.data_val = const_cast<char*>(text.data());
    Device_WriteResp* r = device_write_1(&parms, c);
    return r != nullptr && r->error == 0 && r->size == text.size();
}

size_t read_answer(CLIENT* c, std::string* text = nullptr)
{
    Device_ReadParms parms{};
    parms.requestSize = 1 << 20;
    parms.io_timeout = 30000;
    Device_ReadResp* r = device_read_1(&parms, c);
    if (r == nullptr) {
        return 0;
    }
    size_t n = r->data.data_len;
    if (text != nullptr) {
        text->assign(r->data.data_val, n);
    }
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp), reinterpret_cast<char*>(r));
    return n;
}

void round_trip(benchmark::State& state, CLIENT* c, const std::string& query)
{
    for (auto _ : state) {
        if (!write_end(c, query) || read_answer(c) == 0) {
            state.SkipWithError("no answer");
            break;
        }
    }
}

void block_write(benchmark::State& state, CLIENT* c, const std::string& text)
{
    for (auto _ : state) {
        if (!write_end(c, text)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_Idn_Instrument(benchmark::State& state) { round_trip(state, g_instrument, "*IDN?"); }
void BM_Idn_Floor(benchmark::State& state) { round_trip(state, g_floor, "*IDN?"); }
// The same without the identity lookups: the transport and the SCPI task.
void BM_Opc_Instrument(benchmark::State& state) { round_trip(state, g_instrument, "*OPC?"); }
void BM_BlockUpload_Instrument(benchmark::State& state) { block_write(state, g_instrument, g_block_text); }
void BM_RawWrite_Floor(benchmark::State& state) { block_write(state, g_floor, g_raw_text); }

// Loopback timings on a shared machine are noisy: each benchmark is repeated
// and the ratios use the medians.
BENCHMARK(BM_Idn_Instrument)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Idn_Floor)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_Opc_Instrument)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_BlockUpload_Instrument)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RawWrite_Floor)->UseRealTime()->Unit(benchmark::kMillisecond)->Repetitions(5)
    ->ReportAggregatesOnly(true);


}  // namespace

int main(int argc, char** argv)
{
    int floor_port = start_floor();  // before any thread of this process
    FLAGS_minloglevel = 1;
    benchmark::Initialize(&argc, argv);
    int instrument_port = start_instrument();
    if (floor_port == 0 || instrument_port == 0) {
        std::fprintf(stderr, "the %s did not come up (is rpcbind running?)\n",
                     floor_port == 0 ? "floor server" : "instrument's VXI-11");
        return 1;
    }
    g_instrument = connect_to(instrument_port);
    g_floor = connect_to(floor_port);
    if (g_instrument == nullptr || g_floor == nullptr) {
        std::fprintf(stderr, "no VXI-11 link\n");
        return 1;
    }

    std::string idn;
    write_end(g_instrument, "*IDN?");
    read_answer(g_instrument, &idn);
    std::printf("instrument: %s", idn.c_str());

    std::string data(kBlockBytes, '\0');
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<char>(i * 131 + 17);
    }
    g_block_text = "BENCH:DATA #7" + std::to_string(kBlockBytes) + data;
    g_raw_text.assign(g_block_text.size(), 'x');

    ratio_reporter_t reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (g_block_seen != kBlockBytes + 9) {
        std::fprintf(stderr, "the block command saw %zu bytes\n", g_block_seen.load());
    }

    auto& s = reporter.seconds;
    if (s.count("BM_Idn_Instrument") && s.count("BM_Idn_Floor")) {
        std::printf("*IDN? round trip: instrument %.1f us, floor %.1f us, ratio %.2f (goal <= 1.25)\n",
                    s["BM_Idn_Instrument"] * 1e6, s["BM_Idn_Floor"] * 1e6,
                    s["BM_Idn_Instrument"] / s["BM_Idn_Floor"]);
    }
    if (s.count("BM_Opc_Instrument") && s.count("BM_Idn_Floor")) {
        std::printf("*OPC? round trip: instrument %.1f us, ratio to the floor %.2f\n",
                    s["BM_Opc_Instrument"] * 1e6, s["BM_Opc_Instrument"] / s["BM_Idn_Floor"]);
    }
    if (s.count("BM_BlockUpload_Instrument") && s.count("BM_RawWrite_Floor")) {
        double mb = static_cast<double>(g_block_text.size()) / 1e6;
        std::printf("block upload: instrument %.0f MB/s, raw write %.0f MB/s, ratio %.2f (goal >= 0.70)\n",
                    mb / s["BM_BlockUpload_Instrument"], mb / s["BM_RawWrite_Floor"],
                    s["BM_RawWrite_Floor"] / s["BM_BlockUpload_Instrument"]);
    }
    vxi11_unregister();
    std::fflush(stdout);
    _exit(0);  // the tasks run on; end without their destructors
}
