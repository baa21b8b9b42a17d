// The USB device node ports of a PC: the simulated nodes at the nodes'
// mapped paths.
#include "platform/plat.h"
#include "platform/sim/sim_usb_node.h"
#include "platform/usb_port.h"

namespace {

class sim_usb_port_t : public plat_usb_port_t {
public:
    bool exists(const std::string& node) override { return sim_usb_node_exists(plat_product_path(node)); }
    int open(const std::string& node) override { return sim_usb_node_open(plat_product_path(node)); }
    int wait(int fd, int timeout_ms) override { return sim_usb_node_wait(fd, timeout_ms); }
    ssize_t read(int fd, void* buffer, size_t size) override { return sim_usb_node_read(fd, buffer, size); }
    ssize_t write(int fd, const void* buffer, size_t size) override
    {
        return sim_usb_node_write(fd, buffer, size);
    }
    int ioctl(int fd, unsigned request, const void* arg, size_t size) override
    {
        return sim_usb_node_ioctl(fd, request, arg, size);
    }
    bool hung_up(int fd) override { return sim_usb_node_hung_up(fd); }
    int reconnect(int fd, const std::string& node) override
    {
        return sim_usb_node_reconnect(fd, plat_product_path(node));
    }
    int close(int fd) override { return sim_usb_node_close(fd); }
};

}  // namespace

plat_usb_port_t& plat_usb_port(const std::string& node)
{
    (void)node;  // every node of a PC is a simulated one
    static sim_usb_port_t port;
    return port;
}
