/*
 * Gives tests a VXI-11 client, the lxi command's output and exclusive use of the port mapper. A
 * client connects first and then opens a link, whose id goes into each later write, read and
 * clear; disconnect forgets that id. The calls return the device's error code, or -1 when there is
 * no client handle or no reply came. The port mapper lock is taken before an instrument registers
 * and let go after its programs are unset.
 */
#include "tests/support/vxi11_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <fcntl.h>
#include <rpc/pmap_clnt.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "remote/vxi11_main.h"
#include "vxi11.h"

// libtirpc keeps a small address buffer of its port-mapper calls for good;
// that is the library's, not a leak of the code under test.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libtirpc.so\n";
}

namespace vek_test {

namespace {
bool own_mapper = false;
}  // namespace

bool own_port_mapper() { return own_mapper; }
void set_own_port_mapper() { own_mapper = true; }

int lock_port_mapper()
{
    if (own_mapper) {
        // A real descriptor stands in for the lock, so callers can test for fd >= 0 and release it
        // the same way in both cases.
        return open("/dev/null", O_RDONLY | O_CLOEXEC);
    }
    // The lock lasts as long as the open file does. O_CLOEXEC keeps a program started from here
    // from inheriting the descriptor and holding the lock after this process has closed it.
    int fd = open("/tmp/vek_vxi11_e2e.lock", O_CREAT | O_RDWR | O_CLOEXEC, 0666);
    if (fd >= 0 && flock(fd, LOCK_EX) != 0) {
        close(fd);
        fd = -1;
    }
    return fd;
}

void release_port_mapper(int& fd)
{
    // The programs are unset while the lock is still held; after the close, another process could
    // have registered its own, and these calls would remove them.
    for (int program : {VXI11_DEVICE_ASYNC, VXI11_DEVICE_CORE, VXI11_DEVICE_INTR}) {
        pmap_unset(program, VXI11_VERSION);
    }
    if (fd >= 0) {
        close(fd);
        fd = -1;
    }
}

std::string run_lxi(const std::vector<std::string>& args)
{
    int out[2];
    if (pipe(out) != 0) {
        return "<pipe>";
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        // With both originals closed, standard output is the child's one remaining write end, so
        // the pipe ends when the child does.
        close(out[1]);
        std::vector<char*> argv;
        std::string lxi = "lxi";
        argv.push_back(lxi.data());
        // execvp takes pointers to non-const characters, so the arguments are copied; the copy
        // must outlive the call, as argv points into it.
        std::vector<std::string> copy = args;
        for (std::string& a : copy) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execvp("lxi", argv.data());
        // Reached when lxi could not be run. _exit skips the exit handlers and the flushing of
        // stdio buffers inherited from the parent. The caller then gets an empty string, since the
        // exit status is not passed on.
        _exit(127);
    }
    // Without this close the parent would hold a write end itself and the read loop would never
    // see the end of the output.
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    // The output is drained before waitpid: a child with more to say than the pipe holds would
    // block on writing and never exit.
    while ((n = ::read(out[0], buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return text;
}

namespace {

constexpr long kFlagEnd = 8;
constexpr long kReasonEnd = 4;

timeval timeout_of(int seconds)
{
    timeval tv{};
    tv.tv_sec = seconds;
    return tv;
}

sockaddr_in loopback(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return addr;
}

}  // namespace

int vxi11_mapped_port(int protocol)
{
    sockaddr_in addr = loopback(0);
    // The address can carry port 0, because pmap_getport fills in the port mapper's own port.
    return pmap_getport(&addr, DEVICE_CORE, DEVICE_CORE_VERSION, protocol);
}

vxi11_client_t::~vxi11_client_t()
{
    disconnect();
}

// An earlier connection is dropped first, so a failed connect leaves no handle. The protocol
// matters just for port 0; a given port is reached over TCP.
bool vxi11_client_t::connect(const std::string& protocol, int port)
{
    disconnect();
    if (port == 0) {
        client_ = clnt_create("127.0.0.1", DEVICE_CORE, DEVICE_CORE_VERSION, protocol.c_str());
    } else {
        sockaddr_in addr = loopback(port);
        // RPC_ANYSOCK makes the library open and connect a socket of its own, which clnt_destroy
        // closes along with the handle.
        int sock = RPC_ANYSOCK;
        client_ = clnttcp_create(&addr, DEVICE_CORE, DEVICE_CORE_VERSION, &sock, 0, 0);
    }
    if (client_ != nullptr) {
        timeval tv = timeout_of(10);
        // A timeout set on the handle overrides the one the stubs pass with each call.
        clnt_control(client_, CLSET_TIMEOUT, reinterpret_cast<char*>(&tv));
    }
    return client_ != nullptr;
}

void vxi11_client_t::disconnect()
{
    if (client_ != nullptr) {
        clnt_destroy(client_);
        client_ = nullptr;
    }
    lid_ = -1;
}

int vxi11_client_t::open_link(long* lid)
{
    if (client_ == nullptr) {
        return -1;  // never connected, or disconnected
    }
    Create_LinkParms parms{};
    char device[] = "inst0";
    parms.device = device;
    Create_LinkResp* r = create_link_1(&parms, client_);
    if (r == nullptr) {
        return -1;
    }
    // The link id and receive size are kept on success alone, while the caller's lid is filled in
    // from any reply, a refusal included.
    if (r->error == 0) {
        lid_ = r->lid;
        max_recv_size_ = r->maxRecvSize;
    }
    if (lid != nullptr) {
        *lid = r->lid;
    }
    return static_cast<int>(r->error);
}

int vxi11_client_t::close_link()
{
    if (client_ == nullptr) {
        return -1;  // never connected, or disconnected
    }
    Device_Link link = lid_;
    Device_Error* r = destroy_link_1(&link, client_);
    return r == nullptr ? -1 : static_cast<int>(r->error);
}

// Sends everything in one device_write; data longer than max_recv_size() is not split here.
int vxi11_client_t::write(const std::string& data, bool end)
{
    if (client_ == nullptr) {
        return -1;  // never connected, or disconnected
    }
    Device_WriteParms parms{};
    parms.lid = lid_;
    parms.io_timeout = 10000;
    parms.flags = end ? kFlagEnd : 0;
    parms.data.data_len = static_cast<u_int>(data.size());
    parms.data.data_val = const_cast<char*>(data.data());
    Device_WriteResp* r = device_write_1(&parms, client_);
    if (r == nullptr) {
        return -1;
    }
    // A short write without an error counts as a failed call: 6 of 10 bytes taken with error 0
    // gives -1, but with error 15 gives 15.
    return r->size == data.size() || r->error != 0 ? static_cast<int>(r->error) : -1;
}

int vxi11_client_t::read(std::string& data, unsigned long request_size, long* reason)
{
    if (client_ == nullptr) {
        return -1;  // never connected, or disconnected
    }
    Device_ReadParms parms{};
    parms.lid = lid_;
    parms.requestSize = request_size;
    parms.io_timeout = 10000;
    Device_ReadResp* r = device_read_1(&parms, client_);
    if (r == nullptr) {
        return -1;
    }
    data.assign(r->data.data_val != nullptr ? r->data.data_val : "", r->data.data_len);
    if (reason != nullptr) {
        *reason = r->reason;
    }
    // The data, reason and error are copied out before xdr_free releases the buffer that decoding
    // the reply allocated.
    int error = static_cast<int>(r->error);
    xdr_free(reinterpret_cast<xdrproc_t>(xdr_Device_ReadResp), reinterpret_cast<char*>(r));
    return error;
}

int vxi11_client_t::clear()
{
    if (client_ == nullptr) {
        return -1;  // never connected, or disconnected
    }
    Device_GenericParms parms{};
    parms.lid = lid_;
    Device_Error* r = device_clear_1(&parms, client_);
    return r == nullptr ? -1 : static_cast<int>(r->error);
}

std::string vxi11_client_t::query(const std::string& text, unsigned long request_size)
{
    if (write(text, true) != 0) {
        return "<write failed>";
    }
    std::string answer;
    // With a request_size of 1000, a 2500-byte answer may come as 1000, 1000 and 500 bytes, the
    // last with END. The bound stops a device that never sends END; what has arrived by then is
    // returned as the answer.
    for (int i = 0; i < 100000; ++i) {
        std::string piece;
        long reason = 0;
        if (read(piece, request_size, &reason) != 0) {
            return "<read failed>";
        }
        answer += piece;
        // Tested as a bit, since reasons can be combined: 5 holds END (4) together with another
        // reason.
        if (reason & kReasonEnd) {
            break;
        }
    }
    return answer;
}

}  // namespace vek_test
