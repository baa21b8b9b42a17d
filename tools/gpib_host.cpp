// The USB-GPIB adapter of the simulated instrument: plays the adapter's
// driver at its node (a SOCK_SEQPACKET socket, by default
// <app>/sim/dev/usb-gpib). The adapter is plugged in while the node exists.
// It sends command blocks and the closing "GPUS" block as a GPIB controller
// addressing the instrument would, and reads the answers and the address
// records the instrument sends.
//
//   gpib_host SOCKET [COMMAND ...]
//
// Each COMMAND argument is one command line; without any, command lines are
// read from stdin. Every command prints exactly one line:
//   plug [MS]      creates the node, waits until the instrument opens it
//                  (nothing changes while plugged)                    -> OK plugged
//   unplug         closes the link and removes the node               -> OK unplugged
//   stale          leaves a node that nobody serves (opens fail)       -> OK stale
//   data TEXT      command bytes, in blocks of 128                    -> OK sent N
//   end [N]        the "GPUS" block announcing N bytes (default: the
//                  bytes sent since the last one)                     -> OK end N
//   write TEXT     data TEXT, then end                                -> OK end N
//   answer         one answer         -> ANSWER length=N writes=a,b,... data="..." | NONE
//   query TEXT     write TEXT, then answer                            -> ANSWER ... | NONE
//   address        the next address record -> ADDRESS request=R addr=A hex=H | NONE
//   raw HEX        one block as is (counted as command bytes unless it
//                  starts with "GPUS")                                 -> OK sent N
//   timeout MS     how long reads and plug wait (3000)                -> OK
//   quit
// TEXT takes the escapes \n \r \t \\ \xHH. Errors print ERR and a reason.
#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <deque>
#include <iostream>
#include <string>
#include <vector>

#include "platform/sim/sim_usb_node.h"
#include "tools/host_text.h"

namespace {

using namespace host_tool;

uint32_t get_u32_be(const std::string& t, size_t at)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(t[at + i]);
    return v;
}

// ---------------------------------------------------------------------------
// The adapter.

class adapter_t {
public:
    explicit adapter_t(std::string path) : path_(std::move(path)) {}
    ~adapter_t() { unplug(); }

    // Binds the node; with serve, also listens and waits for the instrument.
    // A plugged adapter stays as it is.
    std::string plug(bool serve, int timeout_ms)
    {
        if (serve && link_fd_ >= 0) return "OK plugged";
        unplug();
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        if (path_.size() >= sizeof(addr.sun_path)) return "ERR path too long";
        memcpy(addr.sun_path, path_.c_str(), path_.size() + 1);
        make_parent_dirs(path_);
        unlink(path_.c_str());
        int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
            if (fd >= 0) close(fd);
            return std::string("ERR bind: ") + strerror(errno);
        }
        if (!serve) {
            close(fd);  // the socket file stays, with nobody behind it
            return "OK stale";
        }
        if (listen(fd, 4) != 0) {
            close(fd);
            return std::string("ERR listen: ") + strerror(errno);
        }
        listen_fd_ = fd;
        pollfd p{listen_fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return "ERR the instrument did not open the node";
        link_fd_ = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return link_fd_ >= 0 ? "OK plugged" : std::string("ERR accept: ") + strerror(errno);
    }

    void unplug()
    {
        if (link_fd_ >= 0) close(link_fd_);
        if (listen_fd_ >= 0) close(listen_fd_);
        link_fd_ = listen_fd_ = -1;
        unlink(path_.c_str());
        in_.clear();
        pieces_.clear();
        records_.clear();
    }

    bool send_block(const std::string& block)
    {
        if (link_fd_ < 0) return false;
        std::string packet(1, static_cast<char>(SIM_USB_PACKET_DATA));
        packet += block;
        return send(link_fd_, packet.data(), packet.size(), MSG_NOSIGNAL) >= 0;
    }

    bool send_data(const std::string& text)
    {
        for (size_t off = 0; off < text.size(); off += 128) {
            if (!send_block(text.substr(off, 128))) return false;
        }
        sent_ += text.size();
        return true;
    }

    bool send_end(uint32_t length)
    {
        std::string block(32, '\0');
        memcpy(&block[0], "GPUS", 4);
        for (int i = 0; i < 4; ++i) block[4 + i] = static_cast<char>(length >> (24 - 8 * i));
        sent_ = 0;
        return send_block(block);
    }

    size_t sent_since_end() const { return sent_; }
    // A raw block counts as command data unless it is a closing block.
    void count_raw(const std::string& block)
    {
        sent_ = block.compare(0, 4, "GPUS") == 0 ? 0 : sent_ + block.size();
    }

    // One answer: the "USGP" header and the data it announces.
    std::string read_answer()
    {
        int64_t deadline = now_ms() + timeout_ms_;
        while (in_.size() < 32) {
            if (!pump(deadline)) return "NONE";
        }
        if (in_.compare(0, 4, "USGP") != 0) {
            std::string bad = in_;
            in_.clear();
            pieces_.clear();
            return "ERR not an answer header: " + to_hex(bad);
        }
        size_t length = get_u32_be(in_, 4);
        while (in_.size() < 32 + length) {
            if (!pump(deadline)) return "NONE";
        }
        std::vector<size_t> writes;
        size_t n = 32 + length;
        while (n > 0 && !pieces_.empty()) {
            size_t used = std::min(n, pieces_.front());
            writes.push_back(used);
            n -= used;
            pieces_.front() -= used;
            if (pieces_.front() == 0) pieces_.pop_front();
        }
        std::string data = in_.substr(32, length);
        in_.erase(0, 32 + length);
        std::string line = "ANSWER length=" + std::to_string(length) + " writes=";
        for (size_t i = 0; i < writes.size(); ++i) line += (i ? "," : "") + std::to_string(writes[i]);
        return line + " data=\"" + escape(data) + "\"";
    }

    std::string read_address()
    {
        int64_t deadline = now_ms() + timeout_ms_;
        while (records_.empty()) {
            if (!pump(deadline)) return "NONE";
        }
        std::string record = records_.front();
        records_.pop_front();
        std::string line = "ADDRESS request=" + std::to_string(record.size() >= 4 ? get_request(record) : 0);
        std::string arg = record.size() > 4 ? record.substr(4) : "";
        line += " addr=" + (arg.size() >= 17 ? std::to_string(static_cast<unsigned char>(arg[16])) : "?");
        return line + " hex=" + to_hex(arg);
    }

    void set_timeout(int ms) { timeout_ms_ = ms; }
    int timeout() const { return timeout_ms_; }

private:
    static uint32_t get_request(const std::string& r)
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(r[i])) << (8 * i);
        return v;
    }

    // Receives one packet of the instrument before the deadline.
    bool pump(int64_t deadline)
    {
        if (link_fd_ < 0) return false;
        std::vector<char> buf(SIM_USB_MAX_PAYLOAD + 1);
        int wait = static_cast<int>(std::max<int64_t>(0, deadline - now_ms()));
        pollfd p{link_fd_, POLLIN, 0};
        if (poll(&p, 1, wait) <= 0) return false;
        ssize_t n = recv(link_fd_, buf.data(), buf.size(), 0);
        if (n <= 0) {
            close(link_fd_);  // the instrument closed the node
            link_fd_ = -1;
            return false;
        }
        if (buf[0] == static_cast<char>(SIM_USB_PACKET_IOCTL)) {
            records_.emplace_back(buf.data() + 1, static_cast<size_t>(n - 1));
        } else if (buf[0] == static_cast<char>(SIM_USB_PACKET_DATA) && n > 1) {
            in_.append(buf.data() + 1, static_cast<size_t>(n - 1));
            pieces_.push_back(static_cast<size_t>(n - 1));
        }
        return true;
    }

    std::string path_;
    int listen_fd_ = -1;
    int link_fd_ = -1;
    int timeout_ms_ = 3000;
    size_t sent_ = 0;                 // command bytes since the last "GPUS" block
    std::string in_;                  // answer bytes not yet taken
    std::deque<size_t> pieces_;       // the writes they came in
    std::deque<std::string> records_; // ioctl requests: number and argument
};

std::string run(adapter_t& adapter, const std::string& line, bool& quit)
{
    size_t space = line.find(' ');
    std::string cmd = line.substr(0, space);
    std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
    std::string text;
    if (cmd == "quit") {
        quit = true;
        return "OK";
    }
    if (cmd == "plug") return adapter.plug(true, arg.empty() ? adapter.timeout() : atoi(arg.c_str()));
    if (cmd == "stale") return adapter.plug(false, 0);
    if (cmd == "unplug") {
        adapter.unplug();
        return "OK unplugged";
    }
    if (cmd == "data" || cmd == "write" || cmd == "query") {
        if (!unescape(arg, text)) return "ERR bad escape";
        if (!adapter.send_data(text)) return "ERR not plugged";
        if (cmd == "data") return "OK sent " + std::to_string(text.size());
        uint32_t n = static_cast<uint32_t>(adapter.sent_since_end());
        if (!adapter.send_end(n)) return "ERR not plugged";
        return cmd == "write" ? "OK end " + std::to_string(n) : adapter.read_answer();
    }
    if (cmd == "end") {
        uint32_t n = arg.empty() ? static_cast<uint32_t>(adapter.sent_since_end())
                                 : static_cast<uint32_t>(strtoul(arg.c_str(), nullptr, 0));
        return adapter.send_end(n) ? "OK end " + std::to_string(n) : "ERR not plugged";
    }
    if (cmd == "raw") {
        if (!from_hex(arg, text)) return "ERR bad hex";
        if (!adapter.send_block(text)) return "ERR not plugged";
        adapter.count_raw(text);
        return "OK sent " + std::to_string(text.size());
    }
    if (cmd == "answer") return adapter.read_answer();
    if (cmd == "address") return adapter.read_address();
    if (cmd == "timeout") {
        adapter.set_timeout(atoi(arg.c_str()));
        return "OK";
    }
    return "ERR unknown command";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s SOCKET [COMMAND ...]\n", argv[0]);
        return 2;
    }
    adapter_t adapter(argv[1]);
    std::cout << "READY " << argv[1] << std::endl;
    bool quit = false;
    if (argc > 2) {
        for (int i = 2; i < argc && !quit; ++i) {
            std::cout << run(adapter, argv[i], quit) << std::endl;
        }
    } else {
        std::string line;
        while (!quit && std::getline(std::cin, line)) {
            std::cout << run(adapter, line, quit) << std::endl;
        }
    }
    return 0;
}
