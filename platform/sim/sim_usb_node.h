// Simulated USB device nodes ("/dev/g_usbtmc", "/dev/usb-gpib") on a PC.
//
// A host simulator (tools/usbtmc_host, tools/gpib_host) listens on a
// Unix-domain SOCK_SEQPACKET socket at the node's mapped path; the
// instrument's side connects to it. The node exists while the socket file
// does. Every packet starts with one kind byte:
//   SIM_USB_PACKET_DATA  - the bytes of one read or one write of the node;
//                          the host sends one transfer (or block) per packet,
//                          so a read never spans two of them;
//   SIM_USB_PACKET_IOCTL - an ioctl of the instrument: the request number
//                          (4 bytes, little-endian), then its argument bytes.
// The packet layout is shared with the host programs, which include only
// this header's constants.
#pragma once

#include <sys/types.h>

#include <string>

enum : unsigned char {
    SIM_USB_PACKET_DATA = 'D',
    SIM_USB_PACKET_IOCTL = 'I',
};

enum {
    SIM_USB_MAX_PAYLOAD = 65536,  // payload bytes of one packet, kind byte not counted
};

// True while the node's socket file exists.
bool sim_usb_node_exists(const std::string& path);

// Connects to the node; a descriptor, or -1 with errno set.
int sim_usb_node_open(const std::string& path);

// Waits until a read would not block: 1 data (or a buffered rest of a
// packet) is there, 0 the time ran out, -1 the host has hung up or the
// descriptor is bad. A negative timeout waits for ever.
int sim_usb_node_wait(int fd, int timeout_ms);

// The next bytes of the current data packet, at most size; a packet longer
// than size is handed out over several reads. Blocks until a packet comes.
// 0 once the host has hung up, -1 on an error.
ssize_t sim_usb_node_read(int fd, void* buffer, size_t size);

// One data packet of at most SIM_USB_MAX_PAYLOAD bytes; the size written or -1.
ssize_t sim_usb_node_write(int fd, const void* buffer, size_t size);

// One control packet carrying the request and its argument bytes; 0 or -1.
int sim_usb_node_ioctl(int fd, unsigned request, const void* arg, size_t size);

// True once a read or a wait has seen the host hang up.
bool sim_usb_node_hung_up(int fd);

// Connects the descriptor to the node again (the number stays the same);
// 0, or -1 when the node does not answer (the descriptor is unchanged).
int sim_usb_node_reconnect(int fd, const std::string& path);

int sim_usb_node_close(int fd);
