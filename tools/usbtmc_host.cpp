// The USB host of the simulated USBTMC gadget: listens on the gadget's node
// (a SOCK_SEQPACKET socket, by default <app>/sim/dev/g_usbtmc) that the
// instrument opens, sends Bulk-OUT transfers with their 12-byte headers and
// reads Bulk-IN transfers.
//
//   usbtmc_host SOCKET [COMMAND ...]
//
// Each COMMAND argument is one command line; without any, command lines are
// read from stdin. Every command prints exactly one line:
//   send TEXT        DEV_DEP_MSG_OUT with EOM carrying TEXT     -> OK sent N
//   sendpart TEXT    the same without EOM                       -> OK sent N
//   request [SIZE]   REQUEST_DEV_DEP_MSG_IN for SIZE (1024) bytes, then one
//                    Bulk-IN transfer                           -> IN ... | NONE
//   read             one Bulk-IN transfer without a request     -> IN ... | NONE
//   query TEXT [SIZE] send, then requests until EOM             -> ANSWER "..." | NONE
//   raw HEX          the bytes as one host transfer             -> OK sent N
//   tag N            the bTag of the next transfer              -> OK
//   timeout MS       how long a read waits (3000)               -> OK
//   connect [MS]     waits until the instrument has opened the node -> OK connected
//   quit
// An IN line reads: IN tag=T size=S eom=E writes=a,b,... hex=H data="..."
// with the whole transfer (header, data, alignment) in H and the device's
// writes it came in. TEXT takes the escapes \n \r \t \\ \xHH. Errors print
// ERR and a reason.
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

// ---------------------------------------------------------------------------
// The node: a listening socket and the instrument's connection.

int listen_on(const std::string& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof(addr.sun_path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    make_parent_dirs(path);
    unlink(path.c_str());
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || listen(fd, 4) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

class host_t {
public:
    explicit host_t(std::string path) : path_(std::move(path)) {}

    bool start() { listen_fd_ = listen_on(path_); return listen_fd_ >= 0; }

    bool connect(int timeout_ms)
    {
        if (link_fd_ >= 0) return true;
        pollfd p{listen_fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) <= 0) return false;
        link_fd_ = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        return link_fd_ >= 0;
    }

    bool send_transfer(const std::string& bytes)
    {
        if (!connect(timeout_ms_)) return false;
        // One transfer per packet; a long one goes in packets of the node's size.
        for (size_t off = 0; off < bytes.size() || off == 0; off += SIM_USB_MAX_PAYLOAD) {
            std::string packet(1, static_cast<char>(SIM_USB_PACKET_DATA));
            packet.append(bytes, off, SIM_USB_MAX_PAYLOAD);
            if (send(link_fd_, packet.data(), packet.size(), MSG_NOSIGNAL) < 0) return false;
            if (bytes.empty()) break;
        }
        return true;
    }

    std::string out_transfer(const std::string& text, bool eom)
    {
        std::string t(12, '\0');
        t[0] = 1;
        put_tag(t);
        put_u32_le(t, 4, static_cast<uint32_t>(text.size()));
        t[8] = eom ? 1 : 0;
        t += text;
        t.resize((t.size() + 3) & ~size_t(3), '\0');
        return t;
    }

    std::string in_request(uint32_t size)
    {
        std::string t(12, '\0');
        t[0] = 2;
        put_tag(t);
        put_u32_le(t, 4, size);
        return t;
    }

    // One Bulk-IN transfer: the header, its data and alignment; when its
    // length is a multiple of 64 a short packet may follow that ends it.
    bool read_transfer(std::string& transfer, std::vector<size_t>& writes)
    {
        int64_t deadline = now_ms() + timeout_ms_;
        transfer.clear();
        writes.clear();
        size_t total = 0;
        for (;;) {
            if (in_.size() >= 12 && total == 0) {
                uint32_t size = get_u32_le(in_, 4);
                total = (12 + static_cast<size_t>(size) + 3) & ~size_t(3);
            }
            if (total != 0 && in_.size() >= total) break;
            if (!pump(deadline)) return false;
        }
        take(total, transfer, writes);
        if (total % 64 == 0 && in_.empty() && pump(now_ms() + 100) && in_.size() < 12) {
            take(in_.size(), transfer, writes);
        }
        return true;
    }

    void set_timeout(int ms) { timeout_ms_ = ms; }
    void set_tag(int tag) { tag_ = tag; }

private:
    void put_tag(std::string& t)
    {
        if (tag_ < 1 || tag_ > 255) tag_ = 1;
        t[1] = static_cast<char>(tag_);
        t[2] = static_cast<char>(~tag_ & 0xFF);
        ++tag_;
    }

    static void put_u32_le(std::string& t, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) t[at + i] = static_cast<char>(v >> (8 * i));
    }

    static uint32_t get_u32_le(const std::string& t, size_t at)
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(t[at + i])) << (8 * i);
        return v;
    }

    // Takes n bytes from the front of the received bytes.
    void take(size_t n, std::string& transfer, std::vector<size_t>& writes)
    {
        transfer.append(in_, 0, n);
        in_.erase(0, n);
        while (n > 0 && !pieces_.empty()) {
            size_t used = std::min(n, pieces_.front());
            writes.push_back(used);
            n -= used;
            pieces_.front() -= used;
            if (pieces_.front() == 0) pieces_.pop_front();
        }
    }

    // Receives one data packet of the device before the deadline.
    bool pump(int64_t deadline)
    {
        if (!connect(static_cast<int>(std::max<int64_t>(0, deadline - now_ms())))) return false;
        std::vector<char> buf(SIM_USB_MAX_PAYLOAD + 1);
        for (;;) {
            int wait = static_cast<int>(std::max<int64_t>(0, deadline - now_ms()));
            pollfd p{link_fd_, POLLIN, 0};
            if (poll(&p, 1, wait) <= 0) return false;
            ssize_t n = recv(link_fd_, buf.data(), buf.size(), 0);
            if (n <= 0) {
                close(link_fd_);  // the instrument closed the node
                link_fd_ = -1;
                return false;
            }
            if (buf[0] != static_cast<char>(SIM_USB_PACKET_DATA) || n < 2) continue;
            in_.append(buf.data() + 1, static_cast<size_t>(n - 1));
            pieces_.push_back(static_cast<size_t>(n - 1));
            return true;
        }
    }

    std::string path_;
    int listen_fd_ = -1;
    int link_fd_ = -1;
    int timeout_ms_ = 3000;
    int tag_ = 1;
    std::string in_;             // Bulk-IN bytes not yet taken
    std::deque<size_t> pieces_;  // the device writes they came in
};

std::string in_line(const std::string& transfer, const std::vector<size_t>& writes)
{
    std::string line = "IN tag=" + std::to_string(static_cast<unsigned char>(transfer[1]));
    uint32_t size = 0;
    for (int i = 0; i < 4; ++i) size |= static_cast<uint32_t>(static_cast<unsigned char>(transfer[4 + i])) << (8 * i);
    line += " size=" + std::to_string(size);
    line += " eom=" + std::to_string(transfer[8] & 1);
    line += " writes=";
    for (size_t i = 0; i < writes.size(); ++i) line += (i ? "," : "") + std::to_string(writes[i]);
    line += " hex=" + to_hex(transfer);
    size_t data = std::min<size_t>(size, transfer.size() - 12);
    line += " data=\"" + escape(transfer.substr(12, data)) + "\"";
    return line;
}

std::string run(host_t& host, const std::string& line, bool& quit)
{
    size_t space = line.find(' ');
    std::string cmd = line.substr(0, space);
    std::string arg = space == std::string::npos ? "" : line.substr(space + 1);
    std::string text;
    std::string transfer;
    std::vector<size_t> writes;
    if (cmd == "quit") {
        quit = true;
        return "OK";
    }
    if (cmd == "send" || cmd == "sendpart") {
        if (!unescape(arg, text)) return "ERR bad escape";
        if (!host.send_transfer(host.out_transfer(text, cmd == "send"))) return "ERR not connected";
        return "OK sent " + std::to_string(text.size());
    }
    if (cmd == "raw") {
        if (!from_hex(arg, text)) return "ERR bad hex";
        if (!host.send_transfer(text)) return "ERR not connected";
        return "OK sent " + std::to_string(text.size());
    }
    if (cmd == "request" || cmd == "read") {
        if (cmd == "request") {
            uint32_t size = arg.empty() ? 1024 : static_cast<uint32_t>(strtoul(arg.c_str(), nullptr, 0));
            if (!host.send_transfer(host.in_request(size))) return "ERR not connected";
        }
        return host.read_transfer(transfer, writes) ? in_line(transfer, writes) : "NONE";
    }
    if (cmd == "query") {
        uint32_t size = 1024;
        size_t last = arg.rfind(' ');
        if (last != std::string::npos && arg.find_first_not_of("0123456789", last + 1) == std::string::npos &&
            last + 1 < arg.size()) {
            size = static_cast<uint32_t>(strtoul(arg.c_str() + last + 1, nullptr, 10));
            arg.resize(last);
        }
        if (!unescape(arg, text)) return "ERR bad escape";
        if (!host.send_transfer(host.out_transfer(text, true))) return "ERR not connected";
        std::string answer;
        for (;;) {
            if (!host.send_transfer(host.in_request(size)) || !host.read_transfer(transfer, writes)) {
                return "NONE";
            }
            uint32_t n = 0;
            for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(static_cast<unsigned char>(transfer[4 + i])) << (8 * i);
            answer.append(transfer, 12, std::min<size_t>(n, transfer.size() - 12));
            if (transfer[8] & 1) break;
        }
        return "ANSWER \"" + escape(answer) + "\"";
    }
    if (cmd == "tag") {
        host.set_tag(atoi(arg.c_str()));
        return "OK";
    }
    if (cmd == "timeout") {
        host.set_timeout(atoi(arg.c_str()));
        return "OK";
    }
    if (cmd == "connect") {
        return host.connect(arg.empty() ? 30000 : atoi(arg.c_str())) ? "OK connected" : "ERR not connected";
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
    host_t host(argv[1]);
    if (!host.start()) {
        fprintf(stderr, "%s: cannot listen on %s: %s\n", argv[0], argv[1], strerror(errno));
        return 1;
    }
    std::cout << "LISTENING " << argv[1] << std::endl;
    bool quit = false;
    if (argc > 2) {
        for (int i = 2; i < argc && !quit; ++i) {
            std::cout << run(host, argv[i], quit) << std::endl;
        }
    } else {
        std::string line;
        while (!quit && std::getline(std::cin, line)) {
            std::cout << run(host, line, quit) << std::endl;
        }
    }
    unlink(argv[1]);
    return 0;
}
