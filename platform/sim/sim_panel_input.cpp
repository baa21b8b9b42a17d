/*
 * Turns key names and raw key codes into bits of the panel word, and carries one text command to
 * the simulated panel over a Unix datagram socket. Both senders resolve the socket's path through
 * the same address helper, which may leave a folder descriptor open that they close after the
 * send. One sender returns at once without an answer; the other binds an address first, so that
 * the panel can reply, and then polls until a datagram arrives or the time is up.
 */
#include "platform/sim/sim_panel_input.h"

#include <fcntl.h>
#include <poll.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/panel_io.h"

int sim_panel_key_bit(const std::string& name) {
    for (const sim_panel_key_t& k : SIM_PANEL_KEYS)
        if (name == k.name) return k.bit;
    return -1;
}

int sim_panel_key_bit_of_code(int raw_code) {
    for (const panel_key_bit_t& k : PANEL_KEY_BITS)
        if (k.raw_code == raw_code) return k.bit;
    return -1;
}

std::string sim_panel_input_socket(const std::string& sim_root) {
    std::string root = sim_root;
    // "sim" and "sim/" both give "sim/panel/input.sock"; an empty root stays a relative path
    // instead of becoming "/panel/input.sock".
    if (!root.empty() && root.back() != '/') root += '/';
    return root + "panel/input.sock";
}

bool sim_panel_socket_address(const std::string& path, sockaddr_un* addr, socklen_t* length, int* dir_fd) {
    *dir_fd = -1;
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    std::string name = path;
    // The terminating zero must fit as well: with Linux's 108-byte sun_path, a path of 107
    // characters is used directly and one of 108 goes through its folder.
    if (path.size() >= sizeof addr->sun_path) {
        const size_t slash = path.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        *dir_fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (*dir_fd < 0) return false;
        // Without a slash, npos + 1 wraps to 0, so the whole path is taken as the name inside ".".
        name = "/proc/self/fd/" + std::to_string(*dir_fd) + "/" + path.substr(slash + 1);
        if (name.size() >= sizeof addr->sun_path) {
            close(*dir_fd);
            *dir_fd = -1;
            errno = ENAMETOOLONG;
            return false;
        }
    }
    std::memcpy(addr->sun_path, name.c_str(), name.size() + 1);
    *length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + name.size() + 1);
    return true;
}

int sim_panel_input_send(const std::string& socket_path, const std::string& command) {
    sockaddr_un addr;
    socklen_t length;
    int dir_fd;
    if (!sim_panel_socket_address(socket_path, &addr, &length, &dir_fd)) return -1;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ssize_t n = -1;
    // Never waits: a panel that does not read (a stopped instrument) makes
    // the send fail with EAGAIN instead of stopping the sender.
    if (fd >= 0)
        n = sendto(fd, command.data(), command.size(), MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&addr), length);
    // The closes below may overwrite errno, which the caller reads to learn why the send failed.
    const int saved = errno;
    if (fd >= 0) close(fd);
    if (dir_fd >= 0) close(dir_fd);
    errno = saved;
    return n == static_cast<ssize_t>(command.size()) ? 0 : -1;
}

int sim_panel_input_request(const std::string& socket_path, const std::string& command, std::string* answer,
                            int limit_ms) {
    std::string got;
    sockaddr_un addr;
    socklen_t length;
    int dir_fd = -1;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    // An abstract address of its own, chosen by the kernel, for the answer.
    const sa_family_t family = AF_UNIX;
    // The && chain stops at the first step that fails, so errno still belongs to that step when
    // the error text is built.
    bool sent = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&family), sizeof family) == 0 &&
                sim_panel_socket_address(socket_path, &addr, &length, &dir_fd);
    sent = sent && sendto(fd, command.data(), command.size(), 0, reinterpret_cast<const sockaddr*>(&addr), length) ==
                       static_cast<ssize_t>(command.size());
    if (!sent) {
        got = std::string("error ") + std::strerror(errno);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    while (sent && got.empty()) {
        // The time left is worked out anew each turn, so an interrupted poll does not restart the
        // limit; less than 1 ms left truncates to 0 and ends the wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        const int ready = left.count() > 0 ? poll(&p, 1, static_cast<int>(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            got = "error no answer within " + std::to_string(limit_ms) + " ms";
            break;
        }
        char buffer[256];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        // An empty datagram leaves got empty, so the loop goes on waiting.
        if (n > 0) {
            got.assign(buffer, static_cast<size_t>(n));
        } else if (n < 0 && errno != EINTR) {
            got = std::string("error ") + std::strerror(errno);
        }
    }
    if (fd >= 0) close(fd);
    if (dir_fd >= 0) close(dir_fd);
    if (answer) *answer = got;
    return got == "ok" ? 0 : -1;
}
