/*
 * Plays a USB device node over a Unix packet socket, where the first byte of a packet tells its
 * kind and the rest is payload. Opening connects to the socket and registers a receive state under
 * the descriptor, which the wait, read and reconnect calls look up again. A read takes one data
 * packet and hands it out over as many calls as the caller's buffer needs, while a write or an
 * ioctl leaves as one packet. Once a hang-up is noticed, it is reported until a reconnect puts a
 * new connection under the same descriptor.
 */
#include "platform/sim/sim_usb_node.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <stdint.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <glog/logging.h>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Receive state of one open node: the packet being handed out.
struct node_t {
    // The extra byte holds the packet's kind, which comes before the payload.
    std::vector<unsigned char> packet = std::vector<unsigned char>(SIM_USB_MAX_PAYLOAD + 1);
    size_t length = 0;  // payload bytes of the current packet
    size_t pos = 0;     // bytes of it already handed out
    // Stays set until a reconnect succeeds; meanwhile a wait gives -1 and a read gives 0.
    bool hung_up = false;
};

std::mutex g_lock;
std::map<int, std::unique_ptr<node_t>> g_nodes;

// The lock covers the map, not the node's fields. The returned pointer stays valid while other
// nodes come and go, because each node is a heap object of its own, but it dies when its own
// descriptor is closed.
node_t* find_node(int fd)
{
    std::lock_guard<std::mutex> guard(g_lock);
    auto it = g_nodes.find(fd);
    return it == g_nodes.end() ? nullptr : it->second.get();
}

// A socket connected to the node at path, or -1. A path too long for
// sun_path is reached through its folder's descriptor.
int connect_node(const std::string& path)
{
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    int dir_fd = -1;
    std::string target = path;
    if (target.size() >= sizeof(addr.sun_path)) {
        size_t slash = path.rfind('/');
        if (slash == std::string::npos) {
            errno = ENAMETOOLONG;
            return -1;
        }
        dir_fd = open(path.substr(0, slash + 1).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (dir_fd < 0) {
            return -1;
        }
        target = "/proc/self/fd/" + std::to_string(dir_fd) + "/" + path.substr(slash + 1);
        if (target.size() >= sizeof(addr.sun_path)) {
            close(dir_fd);
            errno = ENAMETOOLONG;
            return -1;
        }
    }
    memcpy(addr.sun_path, target.c_str(), target.size() + 1);
    int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        // close may change errno, and the caller needs the reason connect failed.
        int saved = errno;
        close(fd);
        fd = -1;
        errno = saved;
    }
    if (dir_fd >= 0) {
        int saved = errno;
        close(dir_fd);
        errno = saved;
    }
    return fd;
}

// Takes the next data packet into the node; 1, 0 when the host hung up,
// -1 on an error. Control packets from the host are not part of the
// node's data and are skipped.
int receive_packet(int fd, node_t* node)
{
    for (;;) {
        // With MSG_TRUNC, recv returns the packet's full length even when the buffer is shorter,
        // which is how a cut packet is noticed below.
        ssize_t n = recv(fd, node->packet.data(), node->packet.size(), MSG_TRUNC);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (n == 0) {
            node->hung_up = true;
            return 0;
        }
        size_t got = static_cast<size_t>(n);
        if (got > node->packet.size()) {
            LOG(WARNING) << "simulated USB node: packet of " << got << " bytes cut to "
                         << node->packet.size();
            got = node->packet.size();
        }
        // A packet with a kind byte alone is skipped too: handing out 0 bytes would look like a
        // hang-up to the reader.
        if (node->packet[0] != SIM_USB_PACKET_DATA || got < 2) {
            continue;
        }
        node->length = got - 1;
        node->pos = 0;
        return 1;
    }
}

ssize_t send_packet(int fd, unsigned char kind, const void* head, size_t head_size,
                    const void* body, size_t body_size)
{
    // A payload over the limit is refused whole, never split, since the packet's bounds carry
    // meaning. For an ioctl the four request bytes count towards the limit.
    if (head_size + body_size > SIM_USB_MAX_PAYLOAD) {
        errno = EMSGSIZE;
        return -1;
    }
    iovec parts[3] = {{&kind, 1},
                      {const_cast<void*>(head), head_size},
                      {const_cast<void*>(body), body_size}};
    msghdr msg{};
    msg.msg_iov = parts;
    msg.msg_iovlen = 3;
    for (;;) {
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error instead of a SIGPIPE
        // that would end the process.
        ssize_t n = sendmsg(fd, &msg, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // The kind byte is left out of the count, so a write of 10 bytes returns 10 although 11
        // were sent.
        return n < 0 ? -1 : static_cast<ssize_t>(head_size + body_size);
    }
}

}  // namespace

bool sim_usb_node_exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

int sim_usb_node_open(const std::string& path)
{
    int fd = connect_node(path);
    if (fd < 0) {
        return -1;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    g_nodes[fd] = std::make_unique<node_t>();
    return fd;
}

int sim_usb_node_wait(int fd, int timeout_ms)
{
    node_t* node = find_node(fd);
    if (node == nullptr || node->hung_up) {
        return -1;
    }
    // Bytes left from the current packet are no longer in the socket, so poll would not report
    // them.
    if (node->pos < node->length) {
        return 1;
    }
    pollfd p{fd, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, timeout_ms);
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        return -1;
    }
    if (r == 0) {
        return 0;
    }
    // POLLIN together with POLLHUP still counts as readable, so packets queued before the hang-up
    // can be read first.
    if ((p.revents & POLLIN) == 0) {
        node->hung_up = true;  // POLLHUP or POLLERR alone
        return -1;
    }
    return 1;
}

ssize_t sim_usb_node_read(int fd, void* buffer, size_t size)
{
    node_t* node = find_node(fd);
    if (node == nullptr) {
        errno = EBADF;
        return -1;
    }
    if (node->hung_up) {
        return 0;
    }
    if (size == 0) {
        return 0;
    }
    if (node->pos >= node->length) {
        int r = receive_packet(fd, node);
        if (r <= 0) {
            return r;
        }
    }
    // A read never crosses a packet's end: for a 10-byte payload and a 6-byte buffer, successive
    // reads return 6 and then 4.
    size_t n = std::min(size, node->length - node->pos);
    memcpy(buffer, node->packet.data() + 1 + node->pos, n);
    node->pos += n;
    return static_cast<ssize_t>(n);
}

ssize_t sim_usb_node_write(int fd, const void* buffer, size_t size)
{
    return send_packet(fd, SIM_USB_PACKET_DATA, nullptr, 0, buffer, size);
}

int sim_usb_node_ioctl(int fd, unsigned request, const void* arg, size_t size)
{
    // The request goes lowest byte first, whatever the machine's byte order: 0x01020304 is sent as
    // 04 03 02 01.
    unsigned char head[4] = {
        static_cast<unsigned char>(request), static_cast<unsigned char>(request >> 8),
        static_cast<unsigned char>(request >> 16), static_cast<unsigned char>(request >> 24)};
    return send_packet(fd, SIM_USB_PACKET_IOCTL, head, sizeof(head), arg, size) < 0 ? -1 : 0;
}

bool sim_usb_node_hung_up(int fd)
{
    node_t* node = find_node(fd);
    return node == nullptr || node->hung_up;
}

int sim_usb_node_reconnect(int fd, const std::string& path)
{
    node_t* node = find_node(fd);
    if (node == nullptr) {
        errno = EBADF;
        return -1;
    }
    int fresh = connect_node(path);
    if (fresh < 0) {
        return -1;
    }
    // dup3 closes the old connection and puts the new one under the same number in one step, so
    // the caller's descriptor and the map's key both stay good. A connect that failed above has
    // left the old state alone.
    int r = dup3(fresh, fd, O_CLOEXEC);
    close(fresh);
    if (r < 0) {
        return -1;
    }
    // What remained of the old connection's packet must not be read as data of the new one.
    node->length = 0;
    node->pos = 0;
    node->hung_up = false;
    return 0;
}

int sim_usb_node_close(int fd)
{
    {
        // The entry goes before the descriptor is closed: afterwards another thread's open could
        // be given the same number, and the erase would remove its new node.
        std::lock_guard<std::mutex> guard(g_lock);
        g_nodes.erase(fd);
    }
    return close(fd);
}
