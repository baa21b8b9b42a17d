// The "VXI_11" task (module 17): the VXI-11 instrument protocol over ONC RPC.
// It serves the three programs of the standard (DEVICE_ASYNC, DEVICE_CORE,
// DEVICE_INTR, version 1) over UDP and TCP, registered with the port mapper.
// Text written by a client runs in the SCPI task; the next reads return its
// answer.
#pragma once

enum {
    VXI11_DEVICE_ASYNC = 395184,
    VXI11_DEVICE_CORE = 395183,
    VXI11_DEVICE_INTR = 395185,
    VXI11_VERSION = 1,
    VXI11_MAX_RECV_SIZE = 8388608,  // per-record buffer offered to clients
    VXI11_MAX_LINKS = 8,            // concurrent links
};

// Init function of module 17; does nothing.
int vxi11_module_init(int module_id);
// Thread function of module 17. It returns only when VXI-11 is off for this
// unit or could not be set up (no port mapper, a failed registration); the
// rest of the instrument runs on either way.
void* vxi11_main(void* arg);
// Removes the port-mapper entries of the three programs (version 1).
void vxi11_unregister();
