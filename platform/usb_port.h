// The USB device nodes of the instrument ("/dev/g_usbtmc" of the USBTMC
// gadget, "/dev/usb-gpib" of the USB-GPIB adapter) as the transports use
// them. Nodes are named by their instrument paths. The board's own code
// defines plat_usb_port: on a PC the simulation's nodes (platform/sim/).
#pragma once

#include <sys/types.h>

#include <string>

class plat_usb_port_t {
public:
    virtual ~plat_usb_port_t() = default;

    // True while the node is there.
    virtual bool exists(const std::string& node) = 0;
    // Opens the node; a descriptor, or -1 with errno set.
    virtual int open(const std::string& node) = 0;
    // Waits until a read would not block: 1 data is there, 0 the time ran
    // out, -1 the other side has gone or the descriptor is bad. A negative
    // timeout waits for ever.
    virtual int wait(int fd, int timeout_ms) = 0;
    // The next bytes of the current transfer, at most size; blocks until one
    // comes. 0 once the other side has gone, -1 on an error.
    virtual ssize_t read(int fd, void* buffer, size_t size) = 0;
    // One transfer; the size written or -1.
    virtual ssize_t write(int fd, const void* buffer, size_t size) = 0;
    // A control request with its argument bytes; 0 or -1.
    virtual int ioctl(int fd, unsigned request, const void* arg, size_t size) = 0;
    // True once a read or a wait has seen the other side go.
    virtual bool hung_up(int fd) = 0;
    // Opens the node again on the same descriptor number; 0, or -1 when the
    // node does not answer (the descriptor is unchanged).
    virtual int reconnect(int fd, const std::string& node) = 0;
    virtual int close(int fd) = 0;
};

// The port that serves the node.
plat_usb_port_t& plat_usb_port(const std::string& node);
