// Shared by the VXI-11 benchmarks: the floor server (a VXI-11 core program
// that only answers, forked into its own process), the benchmark program's
// folder, and a core client with a link.
#pragma once

#include <fcntl.h>
#include <rpc/pmap_clnt.h>
#include <rpc/rpc.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "remote/vxi11_main.h"
#include "vxi11.h"

namespace vxi11_bench {

const char kFloorReply[] = "Valdora Labworks,VAG2122X,VDA2122X000101,1.0.0\n";

// ---------------------------------------------------------------------------
// The floor: a VXI-11 core program that does nothing but answer.

inline void floor_dispatch(struct svc_req* rq, SVCXPRT* xprt)
{
    const xdrproc_t none = reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_void));
    switch (rq->rq_proc) {
    case NULLPROC:
        svc_sendreply(xprt, none, nullptr);
        return;
    case create_link: {
        Create_LinkParms args{};
        svc_getargs(xprt, reinterpret_cast<xdrproc_t>(xdr_Create_LinkParms), reinterpret_cast<char*>(&args));
        static Create_LinkResp r;
        r.maxRecvSize = VXI11_MAX_RECV_SIZE;
        svc_sendreply(xprt, reinterpret_cast<xdrproc_t>(xdr_Create_LinkResp), reinterpret_cast<char*>(&r));
        svc_freeargs(xprt, reinterpret_cast<xdrproc_t>(xdr_Create_LinkParms), reinterpret_cast<char*>(&args));
        return;
    }
    case device_write: {
        Device_WriteParms args{};
        svc_getargs(xprt, reinterpret_cast<xdrproc_t>(xdr_Device_WriteParms), reinterpret_cast<char*>(&args));
        static Device_WriteResp r;
        r.size = args.data.data_len;
        svc_sendreply(xprt, reinterpret_cast<xdrproc_t>(xdr_Device_WriteResp), reinterpret_cast<char*>(&r));
        svc_freeargs(xprt, reinterpret_cast<xdrproc_t>(xdr_Device_WriteParms), reinterpret_cast<char*>(&args));
        return;
    }
    case device_read: {
        Device_ReadParms args{};
        svc_getargs(xprt, reinterpret_cast<xdrproc_t>(xdr_Device_ReadParms), reinterpret_cast<char*>(&args));
        static Device_ReadResp r;
        static char reply[sizeof(kFloorReply)];
        std::memcpy(reply, kFloorReply, sizeof(kFloorReply));
        r.reason = 4;
        r.data.data_val = reply;
        r.data.data_len = sizeof(kFloorReply) - 1;
        svc_sendreply(xprt, reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp), reinterpret_cast<char*>(&r));
        return;
    }
    case destroy_link: {
        Device_Link args = 0;
        svc_getargs(xprt, reinterpret_cast<xdrproc_t>(xdr_Device_Link), reinterpret_cast<char*>(&args));
        static Device_Error r;
        svc_sendreply(xprt, reinterpret_cast<xdrproc_t>(xdr_Device_Error), reinterpret_cast<char*>(&r));
        return;
    }
    default:
        svcerr_noproc(xprt);
    }
}

// Forks the floor server before any thread exists; its TCP port.
inline int start_floor()
{
    int ports[2];
    if (pipe(ports) != 0) {
        return 0;
    }
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(ports[0]);
        SVCXPRT* tcp = svctcp_create(RPC_ANYSOCK, VXI11_MAX_RECV_SIZE, VXI11_MAX_RECV_SIZE);
        int port = 0;
        if (tcp != nullptr && svc_register(tcp, DEVICE_CORE, DEVICE_CORE_VERSION, floor_dispatch, 0)) {
            port = tcp->xp_port;  // not in the port mapper: the client is told the port
        }
        ssize_t ignored = write(ports[1], &port, sizeof(port));
        (void)ignored;
        close(ports[1]);
        if (port != 0) {
            svc_run();
        }
        _exit(0);
    }
    close(ports[1]);
    int port = 0;
    if (read(ports[0], &port, sizeof(port)) != static_cast<ssize_t>(sizeof(port))) {
        port = 0;
    }
    close(ports[0]);
    return port;
}

inline std::string exe_dir()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0) {
        return ".";
    }
    buffer[n] = '\0';
    return std::filesystem::path(buffer).parent_path().string();
}

// The instrument's VXI-11 TCP port, 0 when it did not come up.
inline CLIENT* connect_to(int port, int timeout_s = 30)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int sock = RPC_ANYSOCK;
    CLIENT* c = clnttcp_create(&addr, DEVICE_CORE, DEVICE_CORE_VERSION, &sock, 0, 0);
    if (c == nullptr) {
        return nullptr;
    }
    timeval tv{timeout_s, 0};
    clnt_control(c, CLSET_TIMEOUT, reinterpret_cast<char*>(&tv));
    Create_LinkParms parms{};
    char device[] = "inst0";
    parms.device = device;
    Create_LinkResp* r = create_link_1(&parms, c);
    if (r == nullptr || r->error != 0) {
        clnt_destroy(c);
        return nullptr;
    }
    return c;
}

// One query (device_write with END, then device_read): the answer, "" when
// there is none.
inline std::string query(CLIENT* c, const std::string& text)
{
    Device_WriteParms w{};
    w.io_timeout = 30000;
    w.flags = 8;  // END
    w.data.data_len = static_cast<u_int>(text.size());
    w.data.data_val = const_cast<char*>(text.data());
    Device_WriteResp* wr = device_write_1(&w, c);
    if (wr == nullptr || wr->error != 0) {
        return "";
    }
    Device_ReadParms r{};
    r.requestSize = 1 << 20;
    r.io_timeout = 30000;
    Device_ReadResp* rr = device_read_1(&r, c);
    if (rr == nullptr) {
        return "";
    }
    std::string answer(rr->data.data_val, rr->data.data_len);
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp), reinterpret_cast<char*>(rr));
    return answer;
}


// ---------------------------------------------------------------------------
// The built instrument as a child process.

inline std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh application directory made from the template path (ending in
// "XXXXXX"): the built program (a hard link where possible) with copies of
// its configuration and firmware data. Its path with a trailing '/', ""
// when it could not be made.
inline std::string make_instrument_folder(const std::string& name)
{
    namespace fs = std::filesystem;
    std::vector<char> tmpl(name.begin(), name.end());
    tmpl.push_back('\0');
    char* made = mkdtemp(tmpl.data());
    if (made == nullptr) {
        return "";
    }
    const std::string dir = std::string(made) + "/";
    std::error_code ec;
    const std::string app = exe_dir() + "/../app/";
    for (const char* sub : {"config", "firmdata0"}) {
        fs::copy(app + sub, dir + sub, fs::copy_options::recursive, ec);
    }
    const std::string exe = dir + "vek_awg";
    if (link((app + "vek_awg").c_str(), exe.c_str()) != 0) {
        fs::copy_file(app + "vek_awg", exe, ec);
    }
    return dir;
}

// Runs a program (with one argument or none) as a child in the folder, its
// output in the folder's stdout.txt and stderr.txt; the child's pid.
inline pid_t spawn_in_folder(const std::string& dir, const std::string& exe, const char* arg = nullptr)
{
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        int out = open((dir + "stdout.txt").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        int err = open((dir + "stderr.txt").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        execl(exe.c_str(), exe.c_str(), arg, static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Starts the built instrument in a fresh application directory
// ("/tmp/vek_<tag>_bench_..."); its VXI-11 TCP port, 0 when it did not
// come up. The folder and the child's pid go to app and pid.
inline int start_instrument_process(const char* tag, std::string* app_dir, pid_t* pid)
{
    const std::string dir = make_instrument_folder(std::string("/tmp/vek_") + tag + "_bench_XXXXXX");
    if (dir.empty()) {
        return 0;
    }
    *app_dir = dir;
    *pid = spawn_in_folder(dir, dir + "vek_awg");
    for (int i = 0; i < 600; ++i) {
        std::string err = read_file(dir + "stderr.txt");
        size_t at = err.find("VXI-11 serving");
        if (at != std::string::npos) {
            at = err.find("tcp port ", at);
            if (at != std::string::npos) {
                return std::atoi(err.c_str() + at + 9);
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return 0;
}

inline void stop_instrument_process(const std::string& app_dir, pid_t* pid)
{
    if (*pid > 0) {
        kill(*pid, SIGTERM);
        waitpid(*pid, nullptr, 0);
        *pid = -1;
    }
    std::error_code ec;
    std::filesystem::remove_all(app_dir, ec);
}

// Prints as usual and keeps each benchmark's median real time per iteration
// (or its single run's time when run without repetitions).
class ratio_reporter_t : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
            if ((median || r.run_type == Run::RT_Iteration) && !r.error_occurred) {
                std::string name = r.benchmark_name();
                name = name.substr(0, name.find('/'));
                if (median || seconds.count(name) == 0) {
                    seconds[name] = r.real_accumulated_time / static_cast<double>(r.iterations);
                }
            }
        }
    }
    std::map<std::string, double> seconds;
};

}  // namespace vxi11_bench
