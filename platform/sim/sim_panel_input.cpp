#include "platform/sim/sim_panel_input.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

int sim_panel_key_bit(const std::string& name) {
    for (const sim_panel_key_t& k : SIM_PANEL_KEYS)
        if (name == k.name) return k.bit;
    return -1;
}

std::string sim_panel_input_socket(const std::string& sim_root) {
    std::string root = sim_root;
    if (!root.empty() && root.back() != '/') root += '/';
    return root + "panel/input.sock";
}

int sim_panel_input_send(const std::string& socket_path, const std::string& command) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (socket_path.size() >= sizeof addr.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(addr.sun_path, socket_path.c_str(), socket_path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const ssize_t n = sendto(fd, command.data(), command.size(), 0,
                             reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    const int saved = errno;
    close(fd);
    errno = saved;
    return n == static_cast<ssize_t>(command.size()) ? 0 : -1;
}
