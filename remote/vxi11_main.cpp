#include "remote/vxi11_main.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <rpc/pmap_clnt.h>
#include <rpc/rpc.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "core/module.h"
#include "dev/dev_if.h"
#include "platform/plat.h"
#include "remote/scpi_block_registry.h"
#include "remote/scpi_main.h"
#include "remote/vxi11_wire.h"
#include "remote/wire_budget.h"
#include "vxi11.h"

namespace {

using clock_type = std::chrono::steady_clock;
using std::chrono::milliseconds;

// VXI-11 error codes, flags and read reasons used here.
enum {
    VXI11_NO_ERROR = 0,
    VXI11_INVALID_LINK = 4,
    VXI11_PARAMETER_ERROR = 5,
    VXI11_NOT_SUPPORTED = 8,
    VXI11_OUT_OF_RESOURCES = 9,
    VXI11_DEVICE_LOCKED = 11,
    VXI11_NO_LOCK_HELD = 12,
    VXI11_IO_TIMEOUT = 15,
    VXI11_FLAG_WAITLOCK = 1,
    VXI11_FLAG_END = 8,
    VXI11_REASON_REQCNT = 1,
    VXI11_REASON_END = 4,
};

// A command text collects device_write data until END; it may hold one
// block of the registry's largest size and the text around it.
constexpr size_t kMaxCommandText = static_cast<size_t>(SCPI_BIN_MAX_BLOCK) + 64 * 1024;
// Memory kept between commands; texts, answers and records above it are
// released once used.
constexpr size_t kKeptCapacity = 1024 * 1024;
// A call record: the largest write data offered, and its arguments.
constexpr size_t kMaxRecord = static_cast<size_t>(VXI11_MAX_RECV_SIZE) + 4096;
// Writes with at least this much data are received straight into their
// link's command text (below it a record usually arrives in one piece).
constexpr size_t kDivertedWrite = 64 * 1024;
// A connection's record takes this much memory outside the shared budget,
// so the small calls of every link go on while a large message holds it:
// a write below kDivertedWrite with its arguments fits.
constexpr size_t kRecordOutsideBudget = 2 * kDivertedWrite;
// The longest wait a client can ask for (io_timeout, lock_timeout).
constexpr unsigned long kMaxWaitMs = 3600UL * 1000UL;

vxi11_settings_t g_settings;

struct link_t {
    long id = 0;
    int64_t owner = 0;  // the connection (or UDP peer) the link belongs to
    bool udp = false;
    std::string command_text;
    wire_budget_share_t text_share;  // of the command text's bytes
    bool overran = false;            // the text outgrew the budget: dropped until END
    std::string answer_text;
    size_t read_position = 0;  // where the next device_read of the answer starts
    bool answered = false;     // a command has run on the link
    clock_type::time_point last_use;
};

// The table of links and the device lock, shared by every connection.
struct server_t {
    std::mutex mutex;
    std::condition_variable unlocked;
    std::map<long, std::shared_ptr<link_t>> links;
    long next_link_id = 0;
    long lock_holder = -1;
    // Open TCP connections: their socket, and since when they wait for a
    // call (none while one is being served).
    struct connection_t {
        int fd;
        bool idle;
        clock_type::time_point since;
    };
    std::map<int64_t, connection_t> connections;
    int64_t next_owner = 1;
};

server_t& server()
{
    static server_t* s = new server_t;  // used by the serving threads until the end
    return *s;
}

// Command texts reach the SCPI task from the VXI_11 task's own thread (the
// SCPI task takes messages from known tasks only): the serving threads hand
// them over one at a time and wait for the answer. Both sides spin briefly
// before they sleep, as a wake-up costs more than a short command takes.
struct execute_queue_t {
    std::mutex one_at_a_time;
    std::mutex mutex;
    std::condition_variable requested_cv;
    std::condition_variable finished_cv;
    std::string* text = nullptr;  // none: queue error instead
    std::string* answer = nullptr;
    int error = 0;
    std::atomic<uint64_t> requested{0};
    std::atomic<uint64_t> finished{0};
};

execute_queue_t& execute_queue()
{
    static execute_queue_t* q = new execute_queue_t;  // used by the serving threads until the end
    return *q;
}

constexpr auto kSpinTime = std::chrono::microseconds(2000);

// Waits until counter reaches value: spinning first, then on the condition.
void wait_until_reached(execute_queue_t& q, std::atomic<uint64_t>& counter, uint64_t value,
                        std::condition_variable& cv)
{
    const auto spin_end = clock_type::now() + kSpinTime;
    while (counter.load(std::memory_order_acquire) < value) {
        if (clock_type::now() > spin_end) {
            std::unique_lock<std::mutex> guard(q.mutex);
            cv.wait(guard, [&counter, value] { return counter.load(std::memory_order_acquire) >= value; });
            return;
        }
        std::this_thread::yield();
    }
}

void announce(execute_queue_t& q, std::atomic<uint64_t>& counter, uint64_t value, std::condition_variable& cv)
{
    counter.store(value, std::memory_order_release);
    std::lock_guard<std::mutex> guard(q.mutex);
    cv.notify_all();
}

// The calling connection or UDP peer.
struct caller_t {
    int64_t owner;
    bool udp;
};

// A large device_write whose data the connection thread received straight
// into its link's command text, so they are not copied out of the record:
// they are cut out of the record, which keeps the rest of the call.
struct received_write_t {
    std::shared_ptr<link_t> link;
    size_t text_before = 0;  // the text's size before the data
    size_t data_at = 0;      // where the data began in the record
    size_t length = 0;       // the data length the call declares
    bool used = false;       // the write took them; else the text is put back
    bool dropped = false;    // the budget could not take them: counted, not kept
};

void release_if_large(std::string& text)
{
    if (text.capacity() > kKeptCapacity) {
        std::string().swap(text);
    } else {
        text.clear();
    }
}

unsigned long bounded_wait(unsigned long ms)
{
    return std::min(ms, kMaxWaitMs);
}

// The caller's link, or null for an unknown id or one of another caller.
std::shared_ptr<link_t> find_link(long lid, const caller_t& caller)
{
    server_t& s = server();
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.links.find(lid);
    if (it == s.links.end() || it->second->owner != caller.owner) {
        return nullptr;
    }
    it->second->last_use = clock_type::now();
    return it->second;
}

// Removes a link (the caller holds the mutex); its lock goes with it.
void erase_link_locked(server_t& s, std::map<long, std::shared_ptr<link_t>>::iterator it)
{
    if (s.lock_holder == it->first) {
        s.lock_holder = -1;
        s.unlocked.notify_all();
    }
    s.links.erase(it);
}

// Links end with their connection.
void drop_links_of(int64_t owner)
{
    server_t& s = server();
    std::lock_guard<std::mutex> guard(s.mutex);
    for (auto it = s.links.begin(); it != s.links.end();) {
        auto next = std::next(it);
        if (it->second->owner == owner) {
            erase_link_locked(s, it);
        }
        it = next;
    }
}

// UDP links end when unused for the UDP link timeout.
void expire_udp_links()
{
    server_t& s = server();
    std::lock_guard<std::mutex> guard(s.mutex);
    const auto oldest = clock_type::now() - milliseconds(g_settings.udp_link_timeout_ms);
    for (auto it = s.links.begin(); it != s.links.end();) {
        auto next = std::next(it);
        if (it->second->udp && it->second->last_use < oldest) {
            erase_link_locked(s, it);
        }
        it = next;
    }
}

// Waits up to timeout_ms while another link holds the lock; error 11 when
// it is still held then.
int wait_for_lock(long lid, unsigned long timeout_ms)
{
    server_t& s = server();
    std::unique_lock<std::mutex> guard(s.mutex);
    const auto deadline = clock_type::now() + milliseconds(bounded_wait(timeout_ms));
    while (s.lock_holder != -1 && s.lock_holder != lid) {
        if (s.unlocked.wait_until(guard, deadline) == std::cv_status::timeout &&
            s.lock_holder != -1 && s.lock_holder != lid) {
            return VXI11_DEVICE_LOCKED;
        }
    }
    return VXI11_NO_ERROR;
}

// Takes the lock for lid, waiting up to timeout_ms when wait is set.
int take_lock(long lid, bool wait, unsigned long timeout_ms)
{
    int error = wait_for_lock(lid, wait ? timeout_ms : 0);
    if (error != VXI11_NO_ERROR) {
        return error;
    }
    server_t& s = server();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.lock_holder != -1 && s.lock_holder != lid) {
        return VXI11_DEVICE_LOCKED;  // taken by another meanwhile
    }
    s.lock_holder = lid;
    return VXI11_NO_ERROR;
}

// Hands the text (or, without one, the error) to the VXI_11 task and waits
// until it is done.
void hand_over(std::string* text, std::string* answer, int error)
{
    execute_queue_t& q = execute_queue();
    std::lock_guard<std::mutex> one(q.one_at_a_time);
    q.text = text;
    q.answer = answer;
    q.error = error;
    const uint64_t mine = q.requested.load(std::memory_order_relaxed) + 1;
    announce(q, q.requested, mine, q.requested_cv);
    wait_until_reached(q, q.finished, mine, q.finished_cv);
}

// Runs the text in the SCPI task (through the VXI_11 task) and waits for
// its answer.
void execute(std::string* text, std::string* answer)
{
    hand_over(text, answer, 0);
}

// Queues the error in the SCPI task, in turn with the texts.
void queue_error(int code)
{
    hand_over(nullptr, nullptr, code);
}

// The VXI_11 task's loop: the texts of every link, in turn.
void run_texts()
{
    execute_queue_t& q = execute_queue();
    for (uint64_t next = 1;; ++next) {
        wait_until_reached(q, q.requested, next, q.requested_cv);
        if (q.text != nullptr) {
            scpi_if_execute(q.text, q.answer, scpi_if_execute_kind_sync);
        } else {
            scpi_if_queue_error(q.error);
        }
        announce(q, q.finished, next, q.finished_cv);
    }
}

// A text that outgrew the budget: its bytes go, and the rest of its
// message is dropped until END.
void overrun(link_t& link)
{
    LOG(ERROR) << "VXI-11 link " << link.id << ": a message above the budget of " << WIRE_BUDGET_BYTES
               << " bytes for controller input dropped";
    release_if_large(link.command_text);
    link.text_share.resize(0);
    link.overran = true;
}

// ---------------------------------------------------------------------------
// The procedures

Create_LinkResp do_create_link(const Create_LinkParms& p, const caller_t& caller)
{
    Create_LinkResp r{};
    r.abortPort = 0;
    r.maxRecvSize = VXI11_MAX_RECV_SIZE;
    server_t& s = server();
    long id;
    {
        std::lock_guard<std::mutex> guard(s.mutex);
        size_t of_caller = 0;
        size_t of_kind = 0;
        for (const auto& entry : s.links) {
            of_caller += entry.second->owner == caller.owner;
            of_kind += entry.second->udp == caller.udp;
        }
        const size_t kind_limit = caller.udp ? VXI11_MAX_UDP_LINKS : VXI11_MAX_LINKS;
        if (of_caller >= VXI11_MAX_LINKS_PER_CONNECTION || of_kind >= kind_limit) {
            r.error = VXI11_OUT_OF_RESOURCES;
            return r;
        }
        id = s.next_link_id;
        while (s.links.count(id) != 0) {
            id = (id + 1) & 0x7fffffff;
        }
        s.next_link_id = (id + 1) & 0x7fffffff;
        auto link = std::make_shared<link_t>();
        link->id = id;
        link->owner = caller.owner;
        link->udp = caller.udp;
        link->last_use = clock_type::now();
        s.links.emplace(id, std::move(link));
    }
    if (p.lockDevice) {
        int error = take_lock(id, true, p.lock_timeout);
        if (error != VXI11_NO_ERROR) {
            std::lock_guard<std::mutex> guard(s.mutex);
            auto it = s.links.find(id);
            if (it != s.links.end()) {
                erase_link_locked(s, it);
            }
            r.error = error;
            return r;
        }
    }
    r.error = VXI11_NO_ERROR;
    r.lid = id;
    return r;
}

Device_WriteResp do_device_write(const vxi11_write_head_t& w, const caller_t& caller, received_write_t* received)
{
    Device_WriteResp r{};
    std::shared_ptr<link_t> link = find_link(w.lid, caller);
    if (!link) {
        r.error = VXI11_INVALID_LINK;
        return r;
    }
    r.error = wait_for_lock(w.lid, w.lock_timeout);
    if (r.error != VXI11_NO_ERROR) {
        return r;
    }
    if (received != nullptr) {
        if (received->link != link) {
            r.error = VXI11_INVALID_LINK;
            return r;
        }
        received->used = true;  // already in the text, and checked to fit there
        if (received->dropped && !link->overran) {
            overrun(*link);
        }
    } else if (link->overran) {
        // Dropped with the rest of its message.
    } else if (!link->text_share.resize(link->command_text.size() + w.length)) {
        overrun(*link);
    } else if (!vxi11_append_text(link->command_text, w.data, w.length, kMaxCommandText)) {
        LOG(ERROR) << "VXI-11 command text above " << kMaxCommandText << " bytes dropped";
        release_if_large(link->command_text);
        link->text_share.resize(0);
        r.error = VXI11_OUT_OF_RESOURCES;
        return r;
    }
    r.size = static_cast<u_long>(w.length);
    if ((w.flags & VXI11_FLAG_END) && link->overran) {
        // The message ends as a new command would, with its error.
        link->overran = false;
        release_if_large(link->answer_text);
        link->read_position = 0;
        link->answered = true;
        queue_error(-223);  // Too much data
    } else if (w.flags & VXI11_FLAG_END) {
        // The answer is cleared first, so a command without answer items (a
        // binary-block command among them) never leaves a stale one.
        release_if_large(link->answer_text);
        link->read_position = 0;
        execute(&link->command_text, &link->answer_text);
        // Its share of the budget ends here, so the text gives back what is
        // beyond a small message's size: an idle link holds no upload.
        release_if_large(link->command_text);
        link->text_share.resize(0);
        link->answered = true;
    }
    return r;
}

// Fills r from the link's answer; the data point into the answer.
void do_device_read(const Device_ReadParms& p, const caller_t& caller, Device_ReadResp& r)
{
    std::shared_ptr<link_t> link = find_link(p.lid, caller);
    if (!link) {
        r.error = VXI11_INVALID_LINK;
        return;
    }
    r.error = wait_for_lock(p.lid, p.lock_timeout);
    if (r.error != VXI11_NO_ERROR) {
        return;
    }
    if (!link->answered) {
        // Nothing will come: only this link's own writes make an answer.
        std::this_thread::sleep_for(milliseconds(bounded_wait(p.io_timeout)));
        r.error = VXI11_IO_TIMEOUT;
        return;
    }
    // At most requestSize bytes: REQCNT while more of the answer remains,
    // END on the last piece; after END the next read starts again.
    const std::string& answer = link->answer_text;
    const size_t total = answer.size();
    const size_t start = std::min(link->read_position, total);
    if (p.requestSize == 0 && start < total) {
        r.error = VXI11_PARAMETER_ERROR;  // no progress could be made
        return;
    }
    const size_t limit = std::min<size_t>(p.requestSize, VXI11_MAX_RECV_SIZE);
    const size_t n = std::min(limit, total - start);
    r.data.data_val = n > 0 ? const_cast<char*>(answer.data() + start) : nullptr;
    r.data.data_len = static_cast<u_int>(n);
    if (n >= total - start) {
        r.reason = VXI11_REASON_END;
        link->read_position = 0;
    } else {
        r.reason = VXI11_REASON_REQCNT;
        link->read_position = start + n;
    }
}

Device_ReadStbResp do_device_readstb(const Device_GenericParms& p, const caller_t& caller)
{
    Device_ReadStbResp r{};
    if (!find_link(p.lid, caller)) {
        r.error = VXI11_INVALID_LINK;
        return r;
    }
    r.error = wait_for_lock(p.lid, p.lock_timeout);
    if (r.error != VXI11_NO_ERROR) {
        return r;
    }
    // The status byte as "*STB?" answers it.
    std::string text = "*STB?";
    std::string answer;
    execute(&text, &answer);
    r.stb = static_cast<u_char>(std::strtol(answer.c_str(), nullptr, 10) & 0xff);
    return r;
}

// An operation the instrument does not offer (trigger, service requests,
// commands, interrupt channels): 8 for a known link of the caller.
long unsupported_on(long lid, const caller_t& caller)
{
    return find_link(lid, caller) ? VXI11_NOT_SUPPORTED : VXI11_INVALID_LINK;
}

// remote, local: a known link of the caller, once no other holds the lock.
Device_Error device_generic(const Device_GenericParms& p, const caller_t& caller)
{
    Device_Error r{};
    if (!find_link(p.lid, caller)) {
        r.error = VXI11_INVALID_LINK;
        return r;
    }
    r.error = wait_for_lock(p.lid, p.lock_timeout);
    return r;
}

Device_Error do_device_clear(const Device_GenericParms& p, const caller_t& caller)
{
    Device_Error r{};
    std::shared_ptr<link_t> link = find_link(p.lid, caller);
    if (!link) {
        r.error = VXI11_INVALID_LINK;
        return r;
    }
    r.error = wait_for_lock(p.lid, p.lock_timeout);
    if (r.error == VXI11_NO_ERROR) {
        // This link's input and answer: an unfinished text does not survive.
        release_if_large(link->answer_text);
        release_if_large(link->command_text);
        link->text_share.resize(0);
        link->overran = false;
        link->read_position = 0;
    }
    return r;
}

Device_Error do_device_lock(const Device_LockParms& p, const caller_t& caller)
{
    Device_Error r{};
    if (!find_link(p.lid, caller)) {
        r.error = VXI11_INVALID_LINK;
        return r;
    }
    r.error = take_lock(p.lid, (p.flags & VXI11_FLAG_WAITLOCK) != 0, p.lock_timeout);
    return r;
}

Device_Error do_device_unlock(long lid, const caller_t& caller)
{
    Device_Error r{};
    if (!find_link(lid, caller)) {
        r.error = VXI11_INVALID_LINK;
        return r;
    }
    server_t& s = server();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (s.lock_holder != lid) {
        r.error = VXI11_NO_LOCK_HELD;
        return r;
    }
    s.lock_holder = -1;
    s.unlocked.notify_all();
    return r;
}

Device_Error do_destroy_link(long lid, const caller_t& caller)
{
    Device_Error r{};
    server_t& s = server();
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.links.find(lid);
    if (it == s.links.end() || it->second->owner != caller.owner) {
        r.error = VXI11_INVALID_LINK;
        return r;
    }
    erase_link_locked(s, it);
    return r;
}

// ---------------------------------------------------------------------------
// Calls: one RPC call message in, its reply message out.

// Appends the encoded reply to out (after what it holds); false when it
// could not be encoded.
bool encode_reply(uint32_t xid, accept_stat status, xdrproc_t proc, const void* result, std::string& out)
{
    rpc_msg reply{};
    reply.rm_xid = xid;
    reply.rm_direction = REPLY;
    reply.rm_reply.rp_stat = MSG_ACCEPTED;
    reply.acpted_rply.ar_verf = _null_auth;
    reply.acpted_rply.ar_stat = status;
    if (status == SUCCESS) {
        reply.acpted_rply.ar_results.where = reinterpret_cast<caddr_t>(const_cast<void*>(result));
        reply.acpted_rply.ar_results.proc = proc;
    } else if (status == PROG_MISMATCH) {
        reply.acpted_rply.ar_vers.low = VXI11_VERSION;
        reply.acpted_rply.ar_vers.high = VXI11_VERSION;
    }
    size_t body = 64;
    if (status == SUCCESS && proc != nullptr) {
        body += xdr_sizeof(proc, const_cast<void*>(result));
    }
    const size_t at = out.size();
    out.resize(at + body);
    XDR xdrs;
    xdrmem_create(&xdrs, &out[at], static_cast<u_int>(body), XDR_ENCODE);
    const bool ok = xdr_replymsg(&xdrs, &reply) != 0;
    out.resize(ok ? at + XDR_GETPOS(&xdrs) : at);
    XDR_DESTROY(&xdrs);
    return ok;
}

template <typename T>
bool encode_result(uint32_t xid, bool_t (*proc)(XDR*, T*), const T& result, std::string& out)
{
    return encode_reply(xid, SUCCESS, reinterpret_cast<xdrproc_t>(proc), &result, out);
}

// Decodes arguments with the generated routine; frees what it allocated.
template <typename T>
class args_t {
public:
    args_t(bool_t (*proc)(XDR*, T*), XDR* xdrs) : proc_(proc), ok_(proc(xdrs, &value_) != 0) {}
    ~args_t() { xdr_free(reinterpret_cast<xdrproc_t>(proc_), reinterpret_cast<char*>(&value_)); }
    args_t(const args_t&) = delete;
    args_t& operator=(const args_t&) = delete;
    bool ok() const { return ok_; }
    const T& operator*() const { return value_; }

private:
    bool_t (*proc_)(XDR*, T*);
    T value_{};
    bool ok_;
};

bool_t xdr_nothing(XDR*, void*)
{
    return TRUE;
}

// The arguments of a write whose data went to the link's text: only the
// fixed part is in the record, where the data were cut out.
bool decode_received_write(const char* args, size_t args_len, const char* record, const received_write_t& rw,
                           vxi11_write_head_t* w)
{
    constexpr size_t kFixed = 20;
    if (args_len < kFixed || static_cast<size_t>(args - record) + kFixed != rw.data_at) {
        return false;
    }
    // The fixed part with an empty data field: its values, and the length
    // as declared once the data are all there.
    char fixed[kFixed];
    std::memcpy(fixed, args, kFixed);
    std::memset(fixed + 16, 0, 4);
    if (!vxi11_decode_write(fixed, kFixed, w)) {
        return false;
    }
    uint32_t declared;
    std::memcpy(&declared, args + 16, 4);
    if (ntohl(declared) != rw.length || w->lid != rw.link->id ||
        (!rw.dropped && rw.link->command_text.size() - rw.text_before != rw.length)) {
        return false;
    }
    w->data = nullptr;
    w->length = rw.length;
    return true;
}

bool call_core(uint32_t xid, u_long proc, XDR* xdrs, const char* record, const char* args, size_t args_len,
               const caller_t& caller, received_write_t* received, std::string& out)
{
    switch (proc) {
    case NULLPROC:
        return encode_reply(xid, SUCCESS, reinterpret_cast<xdrproc_t>(xdr_nothing), nullptr, out);
    case create_link: {
        args_t<Create_LinkParms> a(xdr_Create_LinkParms, xdrs);
        if (!a.ok()) {
            break;
        }
        return encode_result(xid, xdr_Create_LinkResp, do_create_link(*a, caller), out);
    }
    case device_write: {
        // Decoded in place: the data go from the record to the command text
        // (or are there already).
        vxi11_write_head_t w{};
        if (received != nullptr ? !decode_received_write(args, args_len, record, *received, &w)
                                : !vxi11_decode_write(args, args_len, &w)) {
            break;
        }
        return encode_result(xid, xdr_Device_WriteResp, do_device_write(w, caller, received), out);
    }
    case device_read: {
        args_t<Device_ReadParms> a(xdr_Device_ReadParms, xdrs);
        if (!a.ok()) {
            break;
        }
        Device_ReadResp r{};
        do_device_read(*a, caller, r);
        return encode_result(xid, xdr_Device_ReadResp, r, out);
    }
    case device_readstb: {
        args_t<Device_GenericParms> a(xdr_Device_GenericParms, xdrs);
        if (!a.ok()) {
            break;
        }
        return encode_result(xid, xdr_Device_ReadStbResp, do_device_readstb(*a, caller), out);
    }
    case device_trigger:
    case device_remote:
    case device_local:
    case device_clear: {
        args_t<Device_GenericParms> a(xdr_Device_GenericParms, xdrs);
        if (!a.ok()) {
            break;
        }
        Device_Error r{};
        if (proc == device_trigger) {
            r.error = unsupported_on((*a).lid, caller);
        } else {
            r = proc == device_clear ? do_device_clear(*a, caller) : device_generic(*a, caller);
        }
        return encode_result(xid, xdr_Device_Error, r, out);
    }
    case device_lock: {
        args_t<Device_LockParms> a(xdr_Device_LockParms, xdrs);
        if (!a.ok()) {
            break;
        }
        return encode_result(xid, xdr_Device_Error, do_device_lock(*a, caller), out);
    }
    case device_unlock:
    case destroy_link: {
        args_t<Device_Link> a(xdr_Device_Link, xdrs);
        if (!a.ok()) {
            break;
        }
        Device_Error r = proc == device_unlock ? do_device_unlock(*a, caller) : do_destroy_link(*a, caller);
        return encode_result(xid, xdr_Device_Error, r, out);
    }
    case device_enable_srq: {
        args_t<Device_EnableSrqParms> a(xdr_Device_EnableSrqParms, xdrs);
        if (!a.ok()) {
            break;
        }
        Device_Error r{};
        r.error = unsupported_on((*a).lid, caller);
        return encode_result(xid, xdr_Device_Error, r, out);
    }
    case device_docmd: {
        args_t<Device_DocmdParms> a(xdr_Device_DocmdParms, xdrs);
        if (!a.ok()) {
            break;
        }
        Device_DocmdResp r{};
        r.error = unsupported_on((*a).lid, caller);
        return encode_result(xid, xdr_Device_DocmdResp, r, out);
    }
    case create_intr_chan: {
        args_t<Device_RemoteFunc> a(xdr_Device_RemoteFunc, xdrs);
        if (!a.ok()) {
            break;
        }
        // No service requests, so no channel to carry them.
        Device_Error r{};
        r.error = VXI11_NOT_SUPPORTED;
        return encode_result(xid, xdr_Device_Error, r, out);
    }
    case destroy_intr_chan: {
        Device_Error r{};
        return encode_result(xid, xdr_Device_Error, r, out);
    }
    default:
        return encode_reply(xid, PROC_UNAVAIL, nullptr, nullptr, out);
    }
    return encode_reply(xid, GARBAGE_ARGS, nullptr, nullptr, out);
}

bool call_async(uint32_t xid, u_long proc, XDR* xdrs, std::string& out)
{
    if (proc == NULLPROC) {
        return encode_reply(xid, SUCCESS, reinterpret_cast<xdrproc_t>(xdr_nothing), nullptr, out);
    }
    if (proc != device_abort) {
        return encode_reply(xid, PROC_UNAVAIL, nullptr, nullptr, out);
    }
    args_t<Device_Link> a(xdr_Device_Link, xdrs);
    if (!a.ok()) {
        return encode_reply(xid, GARBAGE_ARGS, nullptr, nullptr, out);
    }
    // The abort channel has no link of its own: any existing link is valid.
    Device_Error r{};
    {
        server_t& s = server();
        std::lock_guard<std::mutex> guard(s.mutex);
        r.error = s.links.count(*a) != 0 ? VXI11_NO_ERROR : VXI11_INVALID_LINK;
    }
    return encode_result(xid, xdr_Device_Error, r, out);
}

bool call_intr(uint32_t xid, u_long proc, XDR* xdrs, std::string& out)
{
    if (proc == NULLPROC) {
        return encode_reply(xid, SUCCESS, reinterpret_cast<xdrproc_t>(xdr_nothing), nullptr, out);
    }
    if (proc != device_intr_srq) {
        return encode_reply(xid, PROC_UNAVAIL, nullptr, nullptr, out);
    }
    args_t<Device_SrqParms> a(xdr_Device_SrqParms, xdrs);
    if (!a.ok()) {
        return encode_reply(xid, GARBAGE_ARGS, nullptr, nullptr, out);
    }
    return encode_reply(xid, SUCCESS, reinterpret_cast<xdrproc_t>(xdr_nothing), nullptr, out);
}

bool handle_call(const char* record, size_t len, int64_t owner, bool udp, received_write_t* received,
                 std::string& out)
{
    if (static_cast<uint64_t>(len) > UINT32_MAX) {
        return false;
    }
    XDR xdrs;
    xdrmem_create(&xdrs, const_cast<char*>(record), static_cast<u_int>(len), XDR_DECODE);
    rpc_msg call{};
    char credentials[2 * MAX_AUTH_BYTES];
    call.rm_call.cb_cred.oa_base = credentials;
    call.rm_call.cb_verf.oa_base = credentials + MAX_AUTH_BYTES;
    bool replied = false;
    if (xdr_callmsg(&xdrs, &call) && call.rm_direction == CALL && call.rm_call.cb_rpcvers == RPC_MSG_VERSION) {
        const uint32_t xid = static_cast<uint32_t>(call.rm_xid);
        const u_long prog = call.rm_call.cb_prog;
        const u_long proc = call.rm_call.cb_proc;
        const size_t used = XDR_GETPOS(&xdrs);
        if (prog != DEVICE_CORE && prog != DEVICE_ASYNC && prog != DEVICE_INTR) {
            replied = encode_reply(xid, PROG_UNAVAIL, nullptr, nullptr, out);
        } else if (call.rm_call.cb_vers != VXI11_VERSION) {
            replied = encode_reply(xid, PROG_MISMATCH, nullptr, nullptr, out);
        } else if (prog == DEVICE_CORE) {
            const caller_t caller{owner, udp};
            replied = call_core(xid, proc, &xdrs, record, record + used, len - used, caller, received, out);
        } else if (prog == DEVICE_ASYNC) {
            replied = call_async(xid, proc, &xdrs, out);
        } else {
            replied = call_intr(xid, proc, &xdrs, out);
        }
    }
    XDR_DESTROY(&xdrs);
    return replied;
}

}  // namespace

bool vxi11_handle_call(const char* record, size_t len, int64_t owner, bool udp, std::string& out)
{
    return handle_call(record, len, owner, udp, nullptr, out);
}

namespace {

// ---------------------------------------------------------------------------
// Transports

int remaining_ms(clock_type::time_point deadline)
{
    auto left = std::chrono::duration_cast<milliseconds>(deadline - clock_type::now()).count();
    return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, INT32_MAX));
}

// Waits until fd has the events or the deadline passes.
bool wait_for(int fd, short events, clock_type::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        int n = poll(&p, 1, remaining_ms(deadline));
        if (n > 0) {
            return true;
        }
        if (n == 0 || errno != EINTR) {
            return false;
        }
    }
}

// Receives what is there (up to len), waiting for it until the deadline:
// the count, 0 when the peer has closed, -1 on an error, -2 on the timeout.
ssize_t receive(int fd, char* data, size_t len, clock_type::time_point deadline)
{
    for (;;) {
        ssize_t n = recv(fd, data, len, MSG_DONTWAIT);
        if (n >= 0) {
            return n;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN && errno != EWOULDBLOCK) {
            return -1;
        }
        if (!wait_for(fd, POLLIN, deadline)) {
            return -2;
        }
    }
}

// The whole buffer, or false when the peer is gone or does not take it in time.
bool send_all(int fd, const char* data, size_t len, clock_type::time_point deadline)
{
    while (len > 0) {
        ssize_t n = send(fd, data, len, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            len -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && wait_for(fd, POLLOUT, deadline)) {
            continue;
        }
        return false;
    }
    return true;
}

// A connection's entry in the table: idle or busy, and gone at the end
// unless it was closed to make room for another.
void mark_connection(int64_t owner, bool idle)
{
    server_t& s = server();
    std::lock_guard<std::mutex> guard(s.mutex);
    auto it = s.connections.find(owner);
    if (it != s.connections.end()) {
        it->second.idle = idle;
        it->second.since = clock_type::now();
    }
}

void end_connection(int64_t owner, int fd)
{
    drop_links_of(owner);
    server_t& s = server();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.connections.erase(owner);
    close(fd);
}

// Once the start of a record is in: when it is a large device_write on a
// link of this connection whose text can take the data, the rest of its
// data go straight into that text. Decided once per record.
void divert_large_write(vxi11_record_reader_t& reader, int64_t owner, received_write_t& rw, bool& decided)
{
    if (decided) {
        return;
    }
    size_t data_at = 0;
    int32_t lid = 0;
    size_t length = 0;
    const vxi11_peek_t peek =
        vxi11_peek_call(reader.record().data(), reader.record().size(), &data_at, &lid, &length);
    if (peek == vxi11_peek_more) {
        return;
    }
    decided = true;
    if (peek != vxi11_peek_write || length < kDivertedWrite) {
        return;
    }
    std::shared_ptr<link_t> link = find_link(lid, caller_t{owner, false});
    if (!link || link->command_text.size() > kMaxCommandText ||
        length > kMaxCommandText - link->command_text.size()) {
        return;  // the call itself answers or refuses it
    }
    // Data that the budget cannot take are counted as they arrive, not kept.
    const bool dropped = link->overran || !link->text_share.resize(link->command_text.size() + length);
    rw.link = std::move(link);
    rw.text_before = rw.link->command_text.size();
    rw.data_at = data_at;
    rw.length = length;
    rw.used = false;
    rw.dropped = dropped;
    reader.divert(data_at, dropped ? nullptr : &rw.link->command_text, length);
}

// A write's diverted data that the call did not take leave the text as it was.
void end_diversion(received_write_t& rw)
{
    if (rw.link && !rw.used && !rw.dropped) {
        if (rw.link->command_text.size() > rw.text_before) {
            rw.link->command_text.resize(rw.text_before);
        }
        rw.link->text_share.resize(rw.link->command_text.size());
    }
    rw = received_write_t();
}

// One connection, served in its own thread: whole records are collected
// (each within the record timeout) and answered in turn.
void serve_connection(int fd, int64_t owner)
{
    vxi11_record_reader_t reader(kMaxRecord);
    wire_budget_share_t record_share;
    reader.record().set_budget(&record_share, kRecordOutsideBudget);
    received_write_t rw;
    bool decided = false;
    std::string reply;
    char stage[64 * 1024];
    size_t staged = 0;
    size_t stage_at = 0;
    auto deadline = clock_type::now() + milliseconds(g_settings.idle_timeout_ms);
    const char* ended = nullptr;
    while (ended == nullptr) {
        vxi11_record_reader_t::result_t result = vxi11_record_reader_t::need_more;
        size_t room = 0;
        if (stage_at < staged) {
            size_t used = 0;
            result = reader.feed(stage + stage_at, staged - stage_at, &used);
            stage_at += used;
        } else if (char* space = reader.space(&room)) {
            // The rest of a fragment goes straight into the record.
            ssize_t n = receive(fd, space, room, deadline);
            if (n <= 0) {
                ended = n == 0 ? "" : n == -2 ? "a record did not arrive in time" : "receive failed";
                break;
            }
            result = reader.filled(static_cast<size_t>(n));
        } else {
            // While a large record is under way only the next fragment
            // header is taken here; its data then go straight into the record.
            const size_t want = reader.held() >= sizeof(stage) || rw.link ? reader.header_missing() : sizeof(stage);
            ssize_t n = receive(fd, stage, want, deadline);
            if (n <= 0) {
                ended = n == 0    ? ""
                        : n == -1 ? "receive failed"
                        : reader.in_record() ? "a record did not arrive in time"
                                             : "idle";
                break;
            }
            if (!reader.in_record()) {
                deadline = clock_type::now() + milliseconds(g_settings.record_timeout_ms);
            }
            staged = static_cast<size_t>(n);
            stage_at = 0;
            continue;
        }
        if (result == vxi11_record_reader_t::too_large) {
            ended = "a record above the largest size";
            break;
        }
        if (result != vxi11_record_reader_t::record_done) {
            divert_large_write(reader, owner, rw, decided);
            continue;
        }
        vxi11_buffer_t& record = reader.record();
        mark_connection(owner, false);
        reply.assign(4, '\0');
        const bool replied = handle_call(record.data(), record.size(), owner, false, rw.link ? &rw : nullptr, reply);
        record.release_above(kRecordOutsideBudget);
        reader.reset();
        end_diversion(rw);
        decided = false;
        if (replied) {
            const uint32_t mark = htonl(0x80000000u | static_cast<uint32_t>(reply.size() - 4));
            std::memcpy(&reply[0], &mark, 4);
            auto send_deadline = clock_type::now() + milliseconds(g_settings.write_timeout_ms);
            if (!send_all(fd, reply.data(), reply.size(), send_deadline)) {
                ended = "a reply could not be sent";
            }
        }
        release_if_large(reply);
        mark_connection(owner, true);
        deadline = clock_type::now() + milliseconds(stage_at < staged ? g_settings.record_timeout_ms
                                                                       : g_settings.idle_timeout_ms);
    }
    reader.reset();
    end_diversion(rw);
    if (ended != nullptr && *ended != '\0') {
        LOG(WARNING) << "VXI-11 connection closed: " << ended;
    }
    end_connection(owner, fd);
}

struct connection_start_t {
    int fd;
    int64_t owner;
};

void* connection_thread(void* arg)
{
    std::unique_ptr<connection_start_t> start(static_cast<connection_start_t*>(arg));
    // Named, so that a look at the process tells its connections apart.
    pthread_setname_np(pthread_self(), "vxi11 link");
    serve_connection(start->fd, start->owner);
    return nullptr;
}

// A detached thread with a small stack (the instrument's address space is
// 32 bits wide and every connection has a thread).
bool start_connection_thread(int fd, int64_t owner)
{
    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        return false;
    }
    pthread_attr_setstacksize(&attr, 512 * 1024);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    auto* start = new connection_start_t{fd, owner};
    pthread_t thread;
    const bool started = pthread_create(&thread, &attr, connection_thread, start) == 0;
    pthread_attr_destroy(&attr);
    if (!started) {
        delete start;
    }
    return started;
}

// Makes room for a new connection (the caller holds the mutex): at the
// bound, the connection without links that has been idle longest is shut
// down (its thread then ends it). False when there is none to close.
bool make_room_locked(server_t& s)
{
    if (s.connections.size() < VXI11_MAX_CONNECTIONS) {
        return true;
    }
    auto oldest = s.connections.end();
    for (auto it = s.connections.begin(); it != s.connections.end(); ++it) {
        if (!it->second.idle || (oldest != s.connections.end() && oldest->second.since <= it->second.since)) {
            continue;
        }
        const int64_t owner = it->first;
        const bool has_links = std::any_of(s.links.begin(), s.links.end(),
                                           [owner](const auto& l) { return l.second->owner == owner; });
        if (!has_links) {
            oldest = it;
        }
    }
    if (oldest == s.connections.end()) {
        return false;
    }
    shutdown(oldest->second.fd, SHUT_RDWR);
    s.connections.erase(oldest);
    return true;
}

// Accepts connections up to the bound; each gets a thread of its own.
void accept_connections(int listener)
{
    server_t& s = server();
    auto last_refusal_log = clock_type::time_point();
    for (;;) {
        int fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                std::this_thread::sleep_for(milliseconds(100));  // no spinning while out of descriptors
            }
            continue;
        }
        int64_t owner = 0;
        {
            std::lock_guard<std::mutex> guard(s.mutex);
            if (make_room_locked(s)) {
                owner = s.next_owner++;
                s.connections[owner] = server_t::connection_t{fd, true, clock_type::now()};
            }
        }
        if (owner == 0) {
            close(fd);
            if (clock_type::now() - last_refusal_log > std::chrono::seconds(10)) {
                LOG(WARNING) << "VXI-11 connection refused: " << VXI11_MAX_CONNECTIONS << " are open and busy";
                last_refusal_log = clock_type::now();
            }
            continue;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        if (!start_connection_thread(fd, owner)) {
            LOG(WARNING) << "VXI-11 connection refused: no thread for it";
            end_connection(owner, fd);
        }
    }
}

// UDP calls, one datagram each; UDP links expire when unused.
void serve_udp(int fd)
{
    static char datagram[64 * 1024];
    std::string reply;
    for (;;) {
        expire_udp_links();
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 500) <= 0) {
            continue;
        }
        sockaddr_in peer{};
        socklen_t peer_len = sizeof(peer);
        ssize_t n = recvfrom(fd, datagram, sizeof(datagram), 0, reinterpret_cast<sockaddr*>(&peer), &peer_len);
        if (n <= 0) {
            continue;
        }
        // A UDP peer is its address and port.
        const int64_t owner = (int64_t{1} << 48) | (int64_t{ntohl(peer.sin_addr.s_addr)} << 16) |
                              ntohs(peer.sin_port);
        reply.clear();
        if (vxi11_handle_call(datagram, static_cast<size_t>(n), owner, true, reply) && reply.size() <= 65507) {
            sendto(fd, reply.data(), reply.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                   reinterpret_cast<sockaddr*>(&peer), peer_len);
        }
        release_if_large(reply);
    }
}

int bound_socket(int type, unsigned short* port)
{
    int fd = socket(AF_INET, type | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_ANY);
    socklen_t len = sizeof(addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        (type == SOCK_STREAM && listen(fd, 64) != 0) ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

struct program_t {
    unsigned long number;
    const char* name;
};

const program_t kPrograms[] = {
    {DEVICE_ASYNC, "DEVICE_ASYNC, DEVICE_ASYNC_VERSION"},
    {DEVICE_CORE, "DEVICE_CORE, DEVICE_CORE_VERSION"},
    {DEVICE_INTR, "DEVICE_INTR, DEVICE_INTR_VERSION"},
};

// Registers the three programs with the port mapper; false after the
// report of the first that failed.
bool register_programs(unsigned short port, int protocol, const char* protocol_name)
{
    for (const program_t& p : kPrograms) {
        if (!pmap_set(p.number, VXI11_VERSION, protocol, port)) {
            console_line_stderr("unable to register (%s, %s).\n", p.name, protocol_name);
            return false;
        }
    }
    return true;
}

void give_up(const char* what, int udp, int tcp)
{
    LOG(ERROR) << "VXI-11 is not available (" << what << "); the instrument runs on without it";
    for (const program_t& p : kPrograms) {
        pmap_unset(p.number, VXI11_VERSION);
    }
    if (udp >= 0) {
        close(udp);
    }
    if (tcp >= 0) {
        close(tcp);
    }
}

// Settings from the environment (tests shorten the timeouts).
void read_settings_from_environment()
{
    struct entry_t {
        const char* name;
        int* value;
    } entries[] = {
        {"VEK_VXI11_RECORD_TIMEOUT_MS", &g_settings.record_timeout_ms},
        {"VEK_VXI11_WRITE_TIMEOUT_MS", &g_settings.write_timeout_ms},
        {"VEK_VXI11_IDLE_TIMEOUT_MS", &g_settings.idle_timeout_ms},
        {"VEK_VXI11_UDP_LINK_TIMEOUT_MS", &g_settings.udp_link_timeout_ms},
    };
    for (const entry_t& e : entries) {
        const char* text = std::getenv(e.name);
        long v = text != nullptr ? std::strtol(text, nullptr, 10) : 0;
        if (v > 0 && v <= INT32_MAX) {
            *e.value = static_cast<int>(v);
        }
    }
}

}  // namespace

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
    // A peer that hangs up makes socket writes fail with an error, not end
    // the process.
    signal(SIGPIPE, SIG_IGN);
    if (dev_if_vxi11_unsupported()) {
        console_line("No VXI11!\n");
        return nullptr;
    }
    err_lib_print_time_ms("vxi11_main");
    plat_command({"portmap"});
    plat_command({"ifconfig", "lo", "up"});
    read_settings_from_environment();

    // No controller input before start-up is done.
    scpi_if_wait_startup_done(-1);

    vxi11_unregister();
    unsigned short udp_port = 0;
    int udp = bound_socket(SOCK_DGRAM, &udp_port);
    if (udp < 0) {
        console_line_stderr("cannot create udp service.\n");
        give_up("no UDP transport", -1, -1);
        return nullptr;
    }
    if (!register_programs(udp_port, IPPROTO_UDP, "udp")) {
        give_up("UDP registration with the port mapper failed", udp, -1);
        return nullptr;
    }
    unsigned short tcp_port = 0;
    int tcp = bound_socket(SOCK_STREAM, &tcp_port);
    if (tcp < 0) {
        console_line_stderr("cannot create tcp service.\n");
        give_up("no TCP transport", udp, -1);
        return nullptr;
    }
    if (!register_programs(tcp_port, IPPROTO_TCP, "tcp")) {
        give_up("TCP registration with the port mapper failed", udp, tcp);
        return nullptr;
    }
    LOG(INFO) << "VXI-11 serving: udp port " << udp_port << ", tcp port " << tcp_port;
    g_registered_tcp_port = tcp_port;
    mod_if_add_cleanup(unregister_at_exit);
    std::thread(serve_udp, udp).detach();
    std::thread(accept_connections, tcp).detach();
    run_texts();
    console_line_stderr("svc_run returned\n");
    return nullptr;
}
