#include "remote/vxi11_main.h"

#include <netinet/in.h>
#include <poll.h>
#include <rpc/pmap_clnt.h>
#include <rpc/rpc.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <glog/logging.h>

#include "core/err_lib_error.h"
#include "core/module.h"
#include "dev/dev_if.h"
#include "platform/plat.h"
#include "remote/scpi_block_registry.h"
#include "remote/scpi_main.h"
#include "vxi11.h"

// The dispatch of each program, generated from vxi11.x.
extern "C" {
void device_async_1(struct svc_req* rqstp, SVCXPRT* transp);
void device_core_1(struct svc_req* rqstp, SVCXPRT* transp);
void device_intr_1(struct svc_req* rqstp, SVCXPRT* transp);
}

namespace {

// VXI-11 error codes and read reasons used here.
enum {
    VXI11_NO_ERROR = 0,
    VXI11_OUT_OF_RESOURCES = 9,
    VXI11_REASON_REQCNT = 1,
    VXI11_REASON_END = 4,
    VXI11_FLAG_END = 8,
};

// A command text collects device_write data until END; it may hold one
// block of the registry's largest size and the text around it.
constexpr size_t kMaxCommandText = static_cast<size_t>(SCPI_BIN_MAX_BLOCK) + 64 * 1024;
// The command text keeps its memory (at most the largest command), so a
// large upload does not fault in fresh pages each time; an answer's memory
// above this is released once read or replaced.
constexpr size_t kKeptCapacity = 1024 * 1024;

struct link_t {
    long id;
    int fd;  // the connection (or UDP socket) the link was created on
};

// State shared by every link and client: one command text, one answer.
struct vxi11_state_t {
    std::string command_text;
    std::string answer_text;
    size_t read_position = 0;  // where the next device_read of the answer starts
    std::vector<link_t> links;
    long next_link_id = 0;
};

vxi11_state_t& state()
{
    static vxi11_state_t* s = new vxi11_state_t;  // used by the server loop until the end
    return *s;
}

// One result record per procedure.
Device_Error g_abort_result;
Create_LinkResp g_create_link_result;
Device_WriteResp g_write_result;
Device_ReadResp g_read_result;
Device_ReadStbResp g_readstb_result;
Device_Error g_trigger_result;
Device_Error g_clear_result;
Device_Error g_remote_result;
Device_Error g_local_result;
Device_Error g_lock_result;
Device_Error g_unlock_result;
Device_Error g_enable_srq_result;
Device_DocmdResp g_docmd_result;
Device_Error g_destroy_link_result;
Device_Error g_create_intr_result;
Device_Error g_destroy_intr_result;
char g_intr_srq_result;

void release_if_large(std::string& text)
{
    if (text.capacity() > kKeptCapacity) {
        std::string().swap(text);
    } else {
        text.clear();
    }
}

int calling_fd(struct svc_req* req)
{
    return req != nullptr && req->rq_xprt != nullptr ? req->rq_xprt->xp_fd : -1;
}

// Links end with their connection.
void drop_links_of(int fd)
{
    std::vector<link_t>& links = state().links;
    links.erase(std::remove_if(links.begin(), links.end(),
                               [fd](const link_t& l) { return l.fd == fd; }),
                links.end());
}

// Ends a device_write whose data were appended to the command text (or
// refused as too large): with END the text runs in the SCPI task.
Device_WriteResp* finish_write(long flags, size_t len, bool too_large)
{
    vxi11_state_t& s = state();
    Device_WriteResp& r = g_write_result;
    if (too_large) {
        LOG(ERROR) << "VXI-11 command text above " << kMaxCommandText << " bytes dropped";
        release_if_large(s.command_text);
        r.error = VXI11_OUT_OF_RESOURCES;
        r.size = 0;
        return &r;
    }
    r.size = len;
    if (flags & VXI11_FLAG_END) {
        // The answer is cleared first, so a command without answer items (a
        // binary-block command among them) never leaves a stale one.
        release_if_large(s.answer_text);
        s.read_position = 0;
        scpi_if_execute(&s.command_text, &s.answer_text, scpi_if_execute_kind_sync);
        s.command_text.clear();
    }
    r.error = VXI11_NO_ERROR;
    return &r;
}

// device_write arguments decoded straight into the command text, without a
// buffer of their own: large uploads are copied once from the record stream.
struct write_args_t {
    Device_WriteParms head;
    size_t length;
    bool too_large;
};

// Skips count bytes of the record stream (data of a refused text, padding).
bool_t skip_bytes(XDR* xdrs, size_t count)
{
    static char scratch[64 * 1024];  // the server loop is single-threaded
    while (count > 0) {
        u_int n = static_cast<u_int>(std::min(count, sizeof(scratch)));
        if (!XDR_GETBYTES(xdrs, scratch, n)) {
            return FALSE;
        }
        count -= n;
    }
    return TRUE;
}

bool_t xdr_write_into_text(XDR* xdrs, write_args_t* a)
{
    if (!xdr_Device_Link(xdrs, &a->head.lid) || !xdr_u_long(xdrs, &a->head.io_timeout) ||
        !xdr_u_long(xdrs, &a->head.lock_timeout) || !xdr_Device_Flags(xdrs, &a->head.flags)) {
        return FALSE;
    }
    if (xdrs->x_op != XDR_DECODE) {
        return TRUE;  // nothing of its own to free
    }
    u_int len = 0;
    if (!xdr_u_int(xdrs, &len)) {
        return FALSE;
    }
    a->length = len;
    std::string& text = state().command_text;
    const size_t padding = (4 - len % 4) % 4;
    if (text.size() + len > kMaxCommandText) {
        a->too_large = true;
        return skip_bytes(xdrs, static_cast<size_t>(len) + padding);
    }
    const size_t old_size = text.size();
    text.reserve(old_size + len);
    // Straight from the record stream into the text. A piece the stream has
    // already buffered within the current record fragment is appended from
    // its buffer (one copy); otherwise it is read through the stream, which
    // refills the buffer and crosses into the next fragment. Pieces are
    // small because clients send fragments of about 64 KiB.
    for (size_t done = 0; done < len;) {
        const size_t piece = std::min<size_t>(len - done, 4096);
        if (const char* buffered = reinterpret_cast<const char*>(XDR_INLINE(xdrs, static_cast<u_int>(piece)))) {
            text.append(buffered, piece);
            done += piece;
            continue;
        }
        text.resize(old_size + done + piece);
        if (!XDR_GETBYTES(xdrs, &text[old_size + done], static_cast<u_int>(piece))) {
            text.resize(old_size);
            return FALSE;
        }
        done += piece;
    }
    if (!skip_bytes(xdrs, padding)) {
        text.resize(old_size);
        return FALSE;
    }
    return TRUE;
}

void decode_write(SVCXPRT* xprt)
{
    write_args_t args{};
    const xdrproc_t decode = reinterpret_cast<xdrproc_t>(xdr_write_into_text);
    if (!svc_getargs(xprt, decode, reinterpret_cast<char*>(&args))) {
        svcerr_decode(xprt);
        return;
    }
    Device_WriteResp* r = finish_write(args.head.flags, args.length, args.too_large);
    if (!svc_sendreply(xprt, reinterpret_cast<xdrproc_t>(xdr_Device_WriteResp),
                       reinterpret_cast<char*>(r))) {
        svcerr_systemerr(xprt);
    }
    svc_freeargs(xprt, decode, reinterpret_cast<char*>(&args));
}

// DEVICE_CORE: device_write decoded here, every other procedure by the
// generated dispatch.
void device_core_dispatch(struct svc_req* rqstp, SVCXPRT* xprt)
{
    if (rqstp->rq_proc == device_write) {
        decode_write(xprt);
        return;
    }
    device_core_1(rqstp, xprt);
}

struct program_t {
    unsigned long number;
    void (*dispatch)(struct svc_req*, SVCXPRT*);
    const char* name;
};

const program_t kPrograms[] = {
    {DEVICE_ASYNC, device_async_1, "DEVICE_ASYNC, DEVICE_ASYNC_VERSION"},
    {DEVICE_CORE, device_core_dispatch, "DEVICE_CORE, DEVICE_CORE_VERSION"},
    {DEVICE_INTR, device_intr_1, "DEVICE_INTR, DEVICE_INTR_VERSION"},
};

// Registers the three programs on a transport; false after the report of
// the first that failed.
bool register_programs(SVCXPRT* xprt, int protocol, const char* protocol_name)
{
    for (const program_t& p : kPrograms) {
        if (!svc_register(xprt, p.number, VXI11_VERSION, p.dispatch, protocol)) {
            std::fprintf(stderr, "unable to register (%s, %s).\n", p.name, protocol_name);
            return false;
        }
    }
    return true;
}

void give_up(const char* what, SVCXPRT* udp, SVCXPRT* tcp)
{
    LOG(ERROR) << "VXI-11 is not available (" << what << "); the instrument runs on without it";
    for (const program_t& p : kPrograms) {
        svc_unregister(p.number, VXI11_VERSION);
    }
    if (udp != nullptr) {
        svc_destroy(udp);
    }
    if (tcp != nullptr) {
        svc_destroy(tcp);
    }
}

// The server loop: one request at a time. Each ready descriptor is served on
// its own, so a connection that ends is seen before its number can be used
// by a new one, and its links end with it.
void serve()
{
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign(svc_pollfd, svc_pollfd + svc_max_pollfd);
        int n = poll(fds.data(), fds.size(), -1);
        if (n <= 0) {
            continue;
        }
        for (const pollfd& p : fds) {
            if (p.fd < 0 || p.revents == 0) {
                continue;
            }
            svc_getreq_common(p.fd);
            if (p.fd >= FD_SETSIZE || !FD_ISSET(p.fd, &svc_fdset)) {
                drop_links_of(p.fd);
            }
        }
    }
}


}  // namespace

// ---------------------------------------------------------------------------
// The procedures, called by the generated dispatch of each program.

Device_Error* device_abort_1_svc(Device_Link*, struct svc_req*)
{
    g_abort_result.error = VXI11_NO_ERROR;
    return &g_abort_result;
}

Create_LinkResp* create_link_1_svc(Create_LinkParms*, struct svc_req* req)
{
    // The connection's transport was sized at accept; a link only takes a
    // slot in the table.
    vxi11_state_t& s = state();
    Create_LinkResp& r = g_create_link_result;
    r.abortPort = 0;
    r.maxRecvSize = VXI11_MAX_RECV_SIZE;
    if (s.links.size() >= VXI11_MAX_LINKS) {
        r.error = VXI11_OUT_OF_RESOURCES;
        r.lid = 0;
        return &r;
    }
    long id = s.next_link_id;
    while (std::any_of(s.links.begin(), s.links.end(), [id](const link_t& l) { return l.id == id; })) {
        id = (id + 1) & 0x7fffffff;
    }
    s.next_link_id = (id + 1) & 0x7fffffff;
    s.links.push_back(link_t{id, calling_fd(req)});
    r.error = VXI11_NO_ERROR;
    r.lid = id;
    return &r;
}

Device_WriteResp* device_write_1_svc(Device_WriteParms* parms, struct svc_req*)
{
    // The server decodes device_write itself (decode_write below); this is
    // the same procedure over the generated decoding.
    vxi11_state_t& s = state();
    const size_t len = parms->data.data_len;
    bool fits = s.command_text.size() + len <= kMaxCommandText;
    if (fits) {
        s.command_text.append(parms->data.data_val, len);
    }
    return finish_write(parms->flags, len, !fits);
}

Device_ReadResp* device_read_1_svc(Device_ReadParms* parms, struct svc_req*)
{
    // At most requestSize bytes: REQCNT while more of the answer remains,
    // END on the last piece; after END the next read starts again.
    vxi11_state_t& s = state();
    Device_ReadResp& r = g_read_result;
    const size_t total = s.answer_text.size();
    const size_t start = std::min(s.read_position, total);
    const size_t n = std::min(static_cast<size_t>(parms->requestSize), total - start);
    r.error = VXI11_NO_ERROR;
    r.data.data_val = n > 0 ? &s.answer_text[start] : nullptr;
    r.data.data_len = static_cast<u_int>(n);
    if (start + n >= total) {
        r.reason = VXI11_REASON_END;
        s.read_position = 0;
    } else {
        r.reason = VXI11_REASON_REQCNT;
        s.read_position = start + n;
    }
    return &r;
}

Device_ReadStbResp* device_readstb_1_svc(Device_GenericParms*, struct svc_req*)
{
    g_readstb_result.error = VXI11_NO_ERROR;
    g_readstb_result.stb = 0;
    return &g_readstb_result;
}

Device_Error* device_trigger_1_svc(Device_GenericParms*, struct svc_req*)
{
    g_trigger_result.error = VXI11_NO_ERROR;
    return &g_trigger_result;
}

Device_Error* device_clear_1_svc(Device_GenericParms*, struct svc_req*)
{
    // Both buffers: an unfinished command text does not survive a clear.
    vxi11_state_t& s = state();
    release_if_large(s.answer_text);
    release_if_large(s.command_text);
    s.read_position = 0;
    g_clear_result.error = VXI11_NO_ERROR;
    return &g_clear_result;
}

Device_Error* device_remote_1_svc(Device_GenericParms*, struct svc_req*)
{
    g_remote_result.error = VXI11_NO_ERROR;
    return &g_remote_result;
}

Device_Error* device_local_1_svc(Device_GenericParms*, struct svc_req*)
{
    g_local_result.error = VXI11_NO_ERROR;
    return &g_local_result;
}

Device_Error* device_lock_1_svc(Device_LockParms*, struct svc_req*)
{
    g_lock_result.error = VXI11_NO_ERROR;
    return &g_lock_result;
}

Device_Error* device_unlock_1_svc(Device_Link*, struct svc_req*)
{
    g_unlock_result.error = VXI11_NO_ERROR;
    return &g_unlock_result;
}

Device_Error* device_enable_srq_1_svc(Device_EnableSrqParms*, struct svc_req*)
{
    g_enable_srq_result.error = VXI11_NO_ERROR;
    return &g_enable_srq_result;
}

Device_DocmdResp* device_docmd_1_svc(Device_DocmdParms*, struct svc_req*)
{
    g_docmd_result.error = VXI11_NO_ERROR;
    g_docmd_result.data_out.data_out_len = 0;
    g_docmd_result.data_out.data_out_val = nullptr;
    return &g_docmd_result;
}

Device_Error* destroy_link_1_svc(Device_Link* lid, struct svc_req*)
{
    std::vector<link_t>& links = state().links;
    auto it = std::find_if(links.begin(), links.end(),
                           [lid](const link_t& l) { return lid != nullptr && l.id == *lid; });
    if (it != links.end()) {
        links.erase(it);
    }
    g_destroy_link_result.error = VXI11_NO_ERROR;
    return &g_destroy_link_result;
}

Device_Error* create_intr_chan_1_svc(Device_RemoteFunc*, struct svc_req*)
{
    g_create_intr_result.error = VXI11_NO_ERROR;
    return &g_create_intr_result;
}

Device_Error* destroy_intr_chan_1_svc(void*, struct svc_req*)
{
    g_destroy_intr_result.error = VXI11_NO_ERROR;
    return &g_destroy_intr_result;
}

void* device_intr_srq_1_svc(Device_SrqParms*, struct svc_req*)
{
    return &g_intr_srq_result;  // any non-null pointer: a reply without data
}

// ---------------------------------------------------------------------------
// The task

int vxi11_module_init(int)
{
    return 1;
}

void vxi11_unregister()
{
    for (const program_t& p : kPrograms) {
        pmap_unset(p.number, VXI11_VERSION);
    }
}

namespace {

unsigned short g_registered_tcp_port = 0;

// At exit the programs leave the port mapper, unless another instrument
// has registered them since (its entries are not ours to remove).
void unregister_at_exit()
{
    struct sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (g_registered_tcp_port != 0 &&
        pmap_getport(&local, DEVICE_CORE, DEVICE_CORE_VERSION, IPPROTO_TCP) == g_registered_tcp_port) {
        vxi11_unregister();
    }
}

}  // namespace

void* vxi11_main(void*)
{
    if (dev_if_vxi11_unsupported()) {
        std::printf("No VXI11!\n");
        std::fflush(stdout);
        return nullptr;
    }
    err_lib_print_time_ms("vxi11_main");
    plat_command({"portmap"});
    plat_command({"ifconfig", "lo", "up"});

    // No controller input before start-up is done.
    scpi_if_wait_startup_done(-1);

    vxi11_unregister();
    SVCXPRT* udp = svcudp_create(RPC_ANYSOCK);
    if (udp == nullptr) {
        std::fprintf(stderr, "cannot create udp service.\n");
        give_up("no UDP transport", nullptr, nullptr);
        return nullptr;
    }
    if (!register_programs(udp, IPPROTO_UDP, "udp")) {
        give_up("UDP registration with the port mapper failed", udp, nullptr);
        return nullptr;
    }
    // Every accepted connection gets its buffers once, here.
    SVCXPRT* tcp = svctcp_create(RPC_ANYSOCK, VXI11_MAX_RECV_SIZE, VXI11_MAX_RECV_SIZE);
    if (tcp == nullptr) {
        std::fprintf(stderr, "cannot create tcp service.\n");
        give_up("no TCP transport", udp, nullptr);
        return nullptr;
    }
    if (!register_programs(tcp, IPPROTO_TCP, "tcp")) {
        give_up("TCP registration with the port mapper failed", udp, tcp);
        return nullptr;
    }
    LOG(INFO) << "VXI-11 serving: udp port " << udp->xp_port << ", tcp port " << tcp->xp_port;
    g_registered_tcp_port = tcp->xp_port;
    mod_if_add_cleanup(unregister_at_exit);
    serve();
    std::fprintf(stderr, "svc_run returned\n");
    return nullptr;
}
