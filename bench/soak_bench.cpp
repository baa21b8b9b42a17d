// Memory under load: eight VXI-11 clients send 100 000 mixed commands to the
// built instrument (a child process in a temporary application directory):
// settings, run-mode switches, queries, small wave uploads and their
// selection, and commands that queue errors. The instrument's resident size
// (VmRSS of /proc/<pid>/status) is printed at the start, after a warm-up of
// 10 000 commands, in the middle and at the end. The goal, from the same run:
// the end within 5 % of the after-warm-up size (what the warm-up allocated
// is reused, nothing grows with the number of commands). Needs the port
// mapper (rpcbind), as the instrument does.
#include <fcntl.h>
#include <rpc/rpc.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "bench/proc_status.h"
#include "bench/vxi11_bench_common.h"
#include "vxi11.h"

namespace {

using namespace vxi11_bench;

constexpr int kClients = 8;
constexpr long kCommands = 100000;
constexpr long kWarmUp = 10000;
constexpr long kMiddle = 50000;
constexpr double kGoalPercent = 5.0;
constexpr int kWaveNames = 4;  // uploads reuse a few names, as a user would
constexpr size_t kWaveBytes = 2048;

// The resident size, printed with its anonymous and file-backed parts (the
// simulation keeps its wave memories in mapped files).
long rss_kib(pid_t pid, const char* when)
{
    const long rss = proc_status_field(pid, "VmRSS:");
    std::printf("%s: %ld KiB (anonymous %ld, files %ld)\n", when, rss, proc_status_field(pid, "RssAnon:"),
                proc_status_field(pid, "RssFile:"));
    std::fflush(stdout);
    return rss;
}

// One client: its own connection and link. The calls keep their results on
// the stack (the generated stubs' static results are not for threads).
class client_t {
public:
    client_t() = default;
    client_t(const client_t&) = delete;
    client_t& operator=(const client_t&) = delete;

    bool open(int port)
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int sock = RPC_ANYSOCK;
        c_ = clnttcp_create(&addr, DEVICE_CORE, DEVICE_CORE_VERSION, &sock, 0, 0);
        if (c_ == nullptr) {
            return false;
        }
        Create_LinkParms p{};
        char device[] = "inst0";
        p.device = device;
        Create_LinkResp r{};
        if (!call(create_link, xdr_Create_LinkParms, &p, xdr_Create_LinkResp, &r) || r.error != 0) {
            return false;
        }
        lid_ = r.lid;
        return true;
    }

    ~client_t()
    {
        if (c_ != nullptr) {
            Device_Link l = lid_;
            Device_Error e{};
            call(destroy_link, xdr_Device_Link, &l, xdr_Device_Error, &e);
            clnt_destroy(c_);
        }
    }

    // A whole message with END; false when the instrument refused it.
    bool write(const std::string& text)
    {
        Device_WriteParms w{};
        w.lid = lid_;
        w.io_timeout = 30000;
        w.lock_timeout = 30000;
        w.flags = 8;
        w.data.data_len = static_cast<u_int>(text.size());
        w.data.data_val = const_cast<char*>(text.data());
        Device_WriteResp r{};
        return call(device_write, xdr_Device_WriteParms, &w, xdr_Device_WriteResp, &r) && r.error == 0;
    }

    // A query: its answer, "" when there is none.
    std::string query(const std::string& text)
    {
        if (!write(text)) {
            return "";
        }
        Device_ReadParms p{};
        p.lid = lid_;
        p.requestSize = 1 << 20;
        p.io_timeout = 30000;
        p.lock_timeout = 30000;
        Device_ReadResp r{};
        if (!call(device_read, xdr_Device_ReadParms, &p, xdr_Device_ReadResp, &r)) {
            return "";
        }
        std::string answer(r.data.data_val, r.data.data_len);
        xdr_free(reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp), reinterpret_cast<char*>(&r));
        return answer;
    }

private:
    template <typename A, typename R>
    bool call(u_long proc, bool_t (*xa)(XDR*, A*), A* args, bool_t (*xr)(XDR*, R*), R* result)
    {
        timeval tv{60, 0};
        return clnt_call(c_, proc, reinterpret_cast<xdrproc_t>(xa), reinterpret_cast<caddr_t>(args),
                         reinterpret_cast<xdrproc_t>(xr), reinterpret_cast<caddr_t>(result), tv) == RPC_SUCCESS;
    }

    CLIENT* c_ = nullptr;
    long lid_ = 0;
};

std::string wave_upload(int name)
{
    std::string bytes(kWaveBytes, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>((i * 131 + static_cast<size_t>(name) * 17) & 0xFF);
    }
    const std::string len = std::to_string(bytes.size());
    return "C1:WVDT WVNM,soak" + std::to_string(name) + ",WAVEDATA,#" + std::to_string(len.size()) + len + bytes;
}

// Command n of a client: a fixed mix of ten kinds. The queries are read;
// a missing answer counts as a failure.
bool run_command(client_t& c, long n, const std::vector<std::string>& uploads)
{
    const long round = n / 10;
    switch (n % 10) {
    case 0:
        return c.write("C1:BSWV FRQ," + std::to_string(1000 + round % 997));
    case 1:
        return c.write("C2:BSWV AMP," + std::to_string(1 + round % 4) + ",OFST," + std::to_string(round % 3 * 0.1));
    case 2:
        return !c.query("C1:BSWV?").empty();
    case 3: {
        static const char* const kModes[] = {"C1:MDWV STATE,ON", "C1:MDWV STATE,OFF", "C1:SWWV STATE,ON",
                                             "C1:SWWV STATE,OFF", "C2:BTWV STATE,ON", "C2:BTWV STATE,OFF"};
        return c.write(kModes[round % 6]);
    }
    case 4:
        return !c.query("*IDN?").empty();
    case 5:
        return c.write(uploads[static_cast<size_t>(round % kWaveNames)]);
    case 6:
        return c.write(round % 2 == 0 ? "C1:ARWV NAME,soak" + std::to_string(round % kWaveNames)
                                      : std::string("C1:BSWV WVTP,SINE"));
    case 7:
        return c.write(round % 2 == 0 ? "NO:SUCH:COMMAND " + std::to_string(round) : "C1:BSWV FRQ,abc");
    case 8:
        return !c.query("SYST:ERR?").empty();
    default:
        return !c.query("C2:BTWV?;C1:MDWV?;*OPC?").empty();
    }
}

// Commands [from, to) of the whole run, spread over the clients; the count
// of commands that failed.
long run_phase(std::vector<client_t>& clients, long from, long to, const std::vector<std::string>& uploads)
{
    std::atomic<long> failed{0};
    std::vector<std::thread> threads;
    for (int k = 0; k < kClients; ++k) {
        threads.emplace_back([&, k] {
            for (long n = from / kClients; n < to / kClients; ++n) {
                if (!run_command(clients[static_cast<size_t>(k)], n, uploads)) {
                    ++failed;
                }
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    return failed;
}

}  // namespace

int main()
{
    // One instrument on the port mapper at a time, as the tests do.
    int lock_fd = open("/tmp/vek_vxi11_e2e.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (lock_fd >= 0) {
        flock(lock_fd, LOCK_EX);
    }
    std::string app;
    pid_t pid = -1;
    const int port = start_instrument_process("soak", &app, &pid);
    std::vector<client_t> clients(kClients);
    bool up = port != 0;
    for (client_t& c : clients) {
        up = up && c.open(port);
    }
    if (!up) {
        std::fprintf(stderr, "the instrument's VXI-11 did not come up (is rpcbind running?)\n");
        clients.clear();
        stop_instrument_process(app, &pid);
        return 1;
    }
    std::vector<std::string> uploads;
    for (int i = 0; i < kWaveNames; ++i) {
        uploads.push_back(wave_upload(i));
    }
    clients[0].query("*OPC?");

    rss_kib(pid, "instrument RSS at start");
    const auto began = std::chrono::steady_clock::now();
    long failed = run_phase(clients, 0, kWarmUp, uploads);
    clients[0].query("*OPC?");  // every upload written
    const long warm = rss_kib(pid, ("after warm-up (" + std::to_string(kWarmUp) + " commands)").c_str());
    failed += run_phase(clients, kWarmUp, kMiddle, uploads);
    clients[0].query("*OPC?");
    rss_kib(pid, ("middle (" + std::to_string(kMiddle) + " commands)").c_str());
    failed += run_phase(clients, kMiddle, kCommands, uploads);
    clients[0].query("*OPC?");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    char when[96];
    std::snprintf(when, sizeof(when), "end (%ld commands, %.1f s, %ld failed)", kCommands, seconds, failed);
    const long end = rss_kib(pid, when);
    const double growth = 100.0 * static_cast<double>(end - warm) / static_cast<double>(warm);
    std::printf("end RSS %+.1f %% of the after-warm-up RSS (goal: within %.0f %%): %s\n", growth, kGoalPercent,
                growth <= kGoalPercent && growth >= -kGoalPercent ? "met" : "not met");

    clients.clear();
    stop_instrument_process(app, &pid);
    return failed == 0 ? 0 : 1;
}
