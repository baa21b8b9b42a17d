// The "VXI_11" task (module 17): the VXI-11 instrument protocol over ONC RPC.
// It serves the three programs of the standard (DEVICE_ASYNC, DEVICE_CORE,
// DEVICE_INTR, version 1) over UDP and TCP, registered with the port mapper.
// Text written by a link runs in the SCPI task; that link's next reads
// return its answer. Each TCP connection is served by a thread of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

enum {
    VXI11_DEVICE_ASYNC = 395184,
    VXI11_DEVICE_CORE = 395183,
    VXI11_DEVICE_INTR = 395185,
    VXI11_VERSION = 1,
    VXI11_MAX_RECV_SIZE = 8388608,  // per-record buffer offered to clients
    VXI11_MAX_LINKS = 8,            // concurrent links over TCP
    VXI11_MAX_LINKS_PER_CONNECTION = 4,
    VXI11_MAX_UDP_LINKS = 4,        // concurrent links over UDP, apart from those over TCP
    // Open TCP connections. At the bound a new one closes the connection
    // without links that has been idle longest, or is closed itself when
    // there is none.
    VXI11_MAX_CONNECTIONS = 32,
};

// Timeouts of the server, in milliseconds. The environment variables
// VEK_VXI11_RECORD_TIMEOUT_MS, VEK_VXI11_WRITE_TIMEOUT_MS,
// VEK_VXI11_IDLE_TIMEOUT_MS and VEK_VXI11_UDP_LINK_TIMEOUT_MS set them at
// start.
struct vxi11_settings_t {
    int record_timeout_ms = 30000;        // a call record, from its first byte to its last
    int write_timeout_ms = 30000;         // a reply, until the client has taken it
    int idle_timeout_ms = 30 * 60 * 1000;  // a connection without calls
    int udp_link_timeout_ms = 10 * 60 * 1000;  // a UDP link without calls
};

// Serves one RPC call message (a whole record, or a UDP datagram) of the
// given caller (a connection or UDP peer; links belong to it) and appends
// the reply message to out. False when there is nothing to reply.
bool vxi11_handle_call(const char* record, size_t len, int64_t owner, bool udp, std::string& out);

// Init function of module 17; does nothing.
int vxi11_module_init(int module_id);
// Thread function of module 17. It returns only when VXI-11 is off for this
// unit or could not be set up (no port mapper, a failed registration); the
// rest of the instrument runs on either way.
void* vxi11_main(void* arg);
// Removes the port-mapper entries of the three programs (version 1).
void vxi11_unregister();
