// Linked into the test programs that start the instrument: before main,
// while the process has one thread, it enters network and mount namespaces
// of its own with loopback up, a private /run and a port mapper of its own,
// so such programs run side by side. Where that is not permitted, the
// program stays where it is and its instruments take the machine-wide port
// mapper one program at a time (lock_port_mapper).
#include <fcntl.h>
#include <net/if.h>
#include <rpc/rpc.h>
#include <rpc/pmap_prot.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/vxi11_client.h"

namespace {

pid_t port_mapper_pid = -1;
pid_t port_mapper_owner = -1;  // the program that started it, not a forked child

void stop_port_mapper()
{
    if (port_mapper_pid > 0 && getpid() == port_mapper_owner) {
        kill(port_mapper_pid, SIGTERM);
        waitpid(port_mapper_pid, nullptr, 0);
        port_mapper_pid = -1;
    }
}

bool loopback_up()
{
    int sock = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0) {
        return false;
    }
    ifreq ifr{};
    std::strncpy(ifr.ifr_name, "lo", IFNAMSIZ - 1);
    bool up = ioctl(sock, SIOCGIFFLAGS, &ifr) == 0;
    ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP | IFF_RUNNING);
    up = up && ioctl(sock, SIOCSIFFLAGS, &ifr) == 0;
    close(sock);
    return up;
}

bool_t xdr_nothing(XDR*, void*) { return TRUE; }

// The port mapper on loopback answers its null procedure.
bool port_mapper_answers()
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(PMAPPORT);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int sock = RPC_ANYSOCK;
    CLIENT* client = clnttcp_create(&addr, PMAPPROG, PMAPVERS, &sock, 0, 0);
    if (client == nullptr) {
        return false;
    }
    timeval timeout{1, 0};
    bool answered = clnt_call(client, NULLPROC, reinterpret_cast<xdrproc_t>(xdr_nothing), nullptr,
                              reinterpret_cast<xdrproc_t>(xdr_nothing), nullptr, timeout) == RPC_SUCCESS;
    clnt_destroy(client);
    return answered;
}

// Runs "rpcbind -f -w" and waits until it answers; an empty text, or why not.
std::string start_port_mapper()
{
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        return std::string("fork: ") + std::strerror(errno);
    }
    if (pid == 0) {
        // It ends with this program, however this program ends (also when
        // the program ended before the signal was asked for).
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(127);
        }
        for (const char* exe : {"rpcbind", "/usr/sbin/rpcbind", "/sbin/rpcbind"}) {
            execlp(exe, "rpcbind", "-f", "-w", static_cast<char*>(nullptr));
        }
        _exit(127);
    }
    port_mapper_pid = pid;
    port_mapper_owner = parent;
    for (int i = 0; i < 1000; ++i) {
        if (port_mapper_answers()) {
            return "";
        }
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            port_mapper_pid = -1;
            return "rpcbind ended with status " + std::to_string(status);
        }
        timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    stop_port_mapper();
    return "rpcbind did not answer";
}

// The namespaces' set-up after unshare; an empty text, or what failed.
std::string set_up_namespaces()
{
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return std::string("making the mounts private: ") + std::strerror(errno);
    }
    if (mount("tmpfs", "/run", "tmpfs", 0, nullptr) != 0 || mkdir("/run/rpcbind", 0755) != 0) {
        return std::string("a tmpfs on /run: ") + std::strerror(errno);
    }
    if (!loopback_up()) {
        return std::string("loopback up: ") + std::strerror(errno);
    }
    return start_port_mapper();
}

void enter_own_namespaces(int argc, char** argv)
{
    // Listing the tests starts no instrument.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0) {
            return;
        }
    }
    int old_net = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
    int old_mnt = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
    std::string failed;
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        failed = std::string("unshare: ") + std::strerror(errno);
    } else {
        failed = set_up_namespaces();
        if (!failed.empty() && (setns(old_net, CLONE_NEWNET) != 0 || setns(old_mnt, CLONE_NEWNS) != 0)) {
            std::fprintf(stderr, "test support: %s, and the namespaces cannot be left: %s\n", failed.c_str(),
                         std::strerror(errno));
            std::_Exit(1);
        }
    }
    close(old_net);
    close(old_mnt);
    if (!failed.empty()) {
        std::fprintf(stderr,
                     "test support: no network and mount namespaces of its own (%s); this program's instruments "
                     "take the machine-wide port mapper one program at a time\n",
                     failed.c_str());
        return;
    }
    std::atexit(stop_port_mapper);
    std::at_quick_exit(stop_port_mapper);  // how the test programs end
    vek_test::set_own_port_mapper();
}

// glibc hands constructors the program's arguments.
__attribute__((constructor(101))) void own_namespace_entry(int argc, char** argv, char**)
{
    enter_own_namespaces(argc, argv);
}

}  // namespace
