// Test support: a VXI-11 client over the team's rpcgen stubs, and the start
// of the built instrument with its VXI-11 service.
#pragma once

#include <rpc/rpc.h>

#include <string>
#include <vector>

namespace vek_test {

// Runs Debian's lxi tool with its arguments; its standard output.
std::string run_lxi(const std::vector<std::string>& args);

// Whether this program runs in network and mount namespaces of its own
// with a port mapper of its own (entered before main by the whole-process
// test programs, see own_namespace.cpp).
bool own_port_mapper();
void set_own_port_mapper();

// The machine-wide port mapper serves one program's instruments at a time
// (the benchmarks take the same lock). Blocks until this process may use
// the port mapper: at once with a port mapper of its own, else once it
// holds the lock. The descriptor to close to let go, or -1.
int lock_port_mapper();

// Takes the instrument's programs off the port mapper and lets go of the
// lock taken by lock_port_mapper (fd becomes -1).
void release_port_mapper(int& fd);

class vxi11_client_t {
public:
    vxi11_client_t() = default;
    ~vxi11_client_t();
    vxi11_client_t(const vxi11_client_t&) = delete;
    vxi11_client_t& operator=(const vxi11_client_t&) = delete;

    // Connects to DEVICE_CORE through the port mapper ("tcp" or "udp"), or
    // straight to a TCP port when port is not 0.
    bool connect(const std::string& protocol = "tcp", int port = 0);
    void disconnect();
    CLIENT* handle() { return client_; }

    // VXI-11 error codes (or -1 when the call itself failed).
    int open_link(long* lid = nullptr);
    int close_link();
    int write(const std::string& data, bool end = true);
    // One device_read; reason receives the reply's reason bits.
    int read(std::string& data, unsigned long request_size, long* reason);
    int clear();
    // write with END, then reads of request_size until END; the answer.
    std::string query(const std::string& text, unsigned long request_size = 1 << 20);

    long lid() const { return lid_; }
    unsigned long max_recv_size() const { return max_recv_size_; }

private:
    CLIENT* client_ = nullptr;
    long lid_ = -1;
    unsigned long max_recv_size_ = 0;
};

// The DEVICE_CORE TCP port the port mapper gives, 0 when none.
int vxi11_mapped_port(int protocol);

}  // namespace vek_test
