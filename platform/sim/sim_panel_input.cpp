#include "platform/sim/sim_panel_input.h"

#include <fcntl.h>
#include <stddef.h>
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

bool sim_panel_socket_address(const std::string& path, sockaddr_un* addr, socklen_t* length, int* dir_fd) {
    *dir_fd = -1;
    *addr = sockaddr_un{};
    addr->sun_family = AF_UNIX;
    std::string name = path;
    if (path.size() >= sizeof addr->sun_path) {
        const size_t slash = path.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        *dir_fd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (*dir_fd < 0) return false;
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
    if (fd >= 0) n = sendto(fd, command.data(), command.size(), 0, reinterpret_cast<const sockaddr*>(&addr), length);
    const int saved = errno;
    if (fd >= 0) close(fd);
    if (dir_fd >= 0) close(dir_fd);
    errno = saved;
    return n == static_cast<ssize_t>(command.size()) ? 0 : -1;
}
