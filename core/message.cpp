#include "core/message.h"

#include <errno.h>
#include <sys/msg.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <typeinfo>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/module.h"
#include "core/result.h"
#include "core/vek_os.h"
#include "core/vek_spin.h"

namespace {

constexpr size_t kTypeWord = sizeof(long);
constexpr size_t kModeOffset = offsetof(message_envelope_t, mode);
constexpr size_t kIdOffset = offsetof(message_envelope_t, message_id);
constexpr int kIdWaitTries = 21;

std::atomic<unsigned> g_id_wait_step_ms{1000};

// Whether the process's start-up is done, and the id waits that end with it.
struct startup_state {
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
};

startup_state& startup()
{
    static startup_state* st = new startup_state;  // waited on until the process ends
    return *st;
}

// A module's reply word: the count of replies to its synchronous requests
// from kReplyCountStep up, whether the sender sleeps on its semaphore, and
// the cause of the last reply.
constexpr uint32_t kReplyCauseMask = 0x7F;
constexpr uint32_t kReplySleeping = 0x80;
constexpr uint32_t kReplyLowMask = 0xFF;
constexpr uint32_t kReplyCountStep = 0x100;

struct reply_wait_kind;

// Waits until the reply count moves on from sent_count and answers the
// reply's cause. Spins while replies come quickly, then sleeps on the
// module's semaphore; a sender woken by the exit stops there.
uint32_t wait_for_reply(int source, uint32_t sent_count)
{
    std::atomic<uint32_t>& word = mod_if_reply_word(source);
    auto replied = [&] {
        return (word.load(std::memory_order_acquire) & ~kReplyLowMask) != sent_count;
    };
    if (!replied()) {
        gos_spin_wait_t<reply_wait_kind> waiting;
        if (!waiting.spin(replied)) {
            uint32_t now = word.load(std::memory_order_acquire);
            while ((now & ~kReplyLowMask) == sent_count) {
                if (!(now & kReplySleeping) &&
                    !word.compare_exchange_weak(now, now | kReplySleeping, std::memory_order_acquire)) {
                    continue;  // the reply (or nothing) came between: look again
                }
                if (!mod_if_enter_ipc()) {
                    mod_if_stop_thread();
                }
                gos_sem_wait(mod_if_get_sem(source));
                mod_if_leave_ipc();
                if (mod_if_ipc_closed()) {
                    mod_if_stop_thread();  // woken by the exit: the reply may never have come
                }
                now = word.load(std::memory_order_acquire);
            }
        }
    }
    return word.load(std::memory_order_acquire) & kReplyCauseMask;
}

int mode_of(const message_envelope_t* envelope) { return envelope->mode >> 4; }

const char* module_name(int id)
{
    return (id >= 0 && id <= MOD_ID_MAX) ? mod_if_get_name(id) : "null";
}

// The record pointer of a synchronous envelope, or null.
void* carried_pointer(const message_envelope_t* envelope)
{
    if (envelope == nullptr || mode_of(envelope) != MESSAGE_MODE_SYNC) {
        return nullptr;
    }
    void* p;
    std::memcpy(&p, envelope->payload, sizeof(p));
    return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// deal_message_t

deal_message_t::deal_message_t() : expected_length_(static_cast<int>(sizeof(void*))) {}

int deal_message_t::deal(message_envelope_t* envelope)
{
    if (envelope->payload_length > expected_length_) {
        LOG(ERROR) << "deal_message_t:: deal::message length error::" << typeid(*this).name();
    }
    return deal_message(envelope);
}

void* deal_message_t::get_payload(message_envelope_t* envelope)
{
    if (envelope == nullptr) {
        return nullptr;
    }
    switch (mode_of(envelope)) {
    case MESSAGE_MODE_SYNC:
        return carried_pointer(envelope);
    case MESSAGE_MODE_ASYNC:
        return envelope->payload;
    default:
        return nullptr;
    }
}

int deal_message_t::get_payload_length(const message_envelope_t* envelope)
{
    return envelope->payload_length;
}

void deal_message_t::set_result(message_envelope_t* envelope, uint32_t word)
{
    envelope->spare_word = word;
}

int deal_message_t::write_two_ints(message_envelope_t* envelope, int a, int b)
{
    void* p = carried_pointer(envelope);
    if (p == nullptr) {
        return 14;
    }
    int pair[2] = {a, b};
    std::memcpy(p, pair, sizeof(pair));
    return a;
}

intptr_t deal_message_t::write_int(message_envelope_t* envelope, int a)
{
    void* p = carried_pointer(envelope);
    if (p == nullptr) {
        return 14;
    }
    std::memcpy(p, &a, sizeof(a));
    return reinterpret_cast<intptr_t>(p);
}

int deal_message_t::write_bytes(message_envelope_t* envelope, const void* source, size_t size)
{
    void* p = carried_pointer(envelope);
    if (p == nullptr) {
        return 14;
    }
    gos_memcpy(p, source, size);
    return 0;
}

double deal_message_t::read_double(message_envelope_t* envelope, double* out)
{
    double value = 14.0;
    void* p = carried_pointer(envelope);
    if (p != nullptr && envelope->payload_length == sizeof(void*)) {
        std::memcpy(&value, p, sizeof(value));
    }
    if (out != nullptr) {
        *out = value;
    }
    return value;
}

int deal_message_t::read_int(message_envelope_t* envelope, int* out)
{
    int value = 14;
    void* p = carried_pointer(envelope);
    if (p != nullptr && envelope->payload_length == sizeof(void*)) {
        std::memcpy(&value, p, sizeof(value));
    }
    if (out != nullptr) {
        *out = value;
    }
    return value;
}

// ---------------------------------------------------------------------------
// message_receive_t

message_receive_t::message_receive_t() : buffer_() {}

int message_receive_t::register_message(deal_message_t* handler)
{
    int id = next_id_++;
    handlers_[id] = handler;
    return id;
}

void message_receive_t::set_module_id(int id)
{
    if (own_id_ == 0) {
        own_id_ = id;
    }
}

void message_receive_t::add_source_module(int id)
{
    if (id >= 0 && id < 256) {  // a source id is one byte
        sources_[id / 64].fetch_or(uint64_t{1} << (id % 64), std::memory_order_release);
    }
}

bool message_receive_t::source_allowed(int id)
{
    return id >= 0 && id < 256 &&
           (sources_[id / 64].load(std::memory_order_acquire) >> (id % 64) & 1) != 0;
}

void message_receive_t::print_source_name()
{
    console_line("source module name = %s\n", module_name(buffer_.source_id));
}

int message_receive_t::receive_message(int flags, int type)
{
    return receive_message_until(flags, type, nullptr);
}

int message_receive_t::receive_message_until(int flags, int type, const struct timespec* deadline)
{
    int queue = mod_if_get_msgq(mod_if_current_id());
    bool held = false;
    ssize_t n =
        gos_msgrcv_until(queue, &buffer_, sizeof(buffer_) - kTypeWord, type, flags, deadline, &held);
    if (n < 0) {
        if (mod_if_ipc_closed()) {
            mod_if_stop_thread();  // the process is ending: its queue is gone
        }
        return static_cast<int>(n);
    }
    int cause = dispatch_message(kTypeWord + static_cast<size_t>(n));
    if (held) {
        // The request waits for its answer on the queue's hand-over line.
        gos_msg_answer(queue, static_cast<unsigned>(cause));
    } else if (mode_of(&buffer_) == MESSAGE_MODE_SYNC) {
        int source = buffer_.source_id;
        if (source >= 1 && source <= MOD_ID_MAX) {
            // The reply: a new count with the cause. The semaphore is posted
            // only to a sender that went to sleep on it.
            std::atomic<uint32_t>& word = mod_if_reply_word(source);
            uint32_t count = word.load(std::memory_order_relaxed) & ~kReplyLowMask;
            uint32_t before = word.exchange((count + kReplyCountStep) |
                                                (static_cast<uint32_t>(cause) & kReplyCauseMask),
                                            std::memory_order_acq_rel);
            if (before & kReplySleeping) {
                if (!mod_if_enter_ipc()) {
                    mod_if_stop_thread();
                }
                gos_sem_post(mod_if_get_sem(source));
                mod_if_leave_ipc();
            }
        }
    }
    return cause == MESSAGE_REPLY_HANDLED ? 0 : MESSAGE_REJECTED;
}

int message_receive_t::dispatch_message(size_t received)
{
    int source = buffer_.source_id;
    if (!source_allowed(source)) {
        LOG(ERROR) << "source module is invalid.";
        console_line("The err msg is from '%s' to '%s'.\n", module_name(source), module_name(mod_if_current_id()));
        return MESSAGE_REPLY_BAD_SOURCE;
    }
    if (buffer_.destination_id != own_id_) {
        LOG(ERROR) << "destination module is invalid, id = " << int(buffer_.destination_id);
        return MESSAGE_REPLY_BAD_DESTINATION;
    }
    auto it = handlers_.find(buffer_.message_id);
    if (handlers_.size() > 10000) {
        LOG(ERROR) << "map leak";
    }
    if (it == handlers_.end()) {
        LOG(ERROR) << "message id is invalid";
        return MESSAGE_REPLY_BAD_ID;
    }
    deal_message_t* handler = it->second;
    if (mode_of(&buffer_) == MESSAGE_MODE_ASYNC) {
        // A payload shorter than the handler's record: the rest reads as
        // zero, never as a previous message's bytes.
        size_t wanted = MESSAGE_HEADER_SIZE +
                        static_cast<size_t>(std::max(handler->get_expected_length(), 0));
        wanted = std::min(wanted, sizeof(buffer_));
        if (received < wanted) {
            std::memset(reinterpret_cast<unsigned char*>(&buffer_) + received, 0, wanted - received);
        }
    }
    handler->deal(&buffer_);
    return MESSAGE_REPLY_HANDLED;
}

// ---------------------------------------------------------------------------
// message_send_t

message_send_t::message_send_t(int destination) : destination_(destination) {}

void message_send_t::fill_header(message_sync_envelope_t* envelope, unsigned payload_length,
                                 int message_id) const
{
    envelope->message_id = static_cast<uint16_t>(message_id);
    envelope->source_id = static_cast<uint8_t>(mod_if_current_id());
    envelope->destination_id = static_cast<uint8_t>(destination_);
    envelope->payload_length = static_cast<uint16_t>(payload_length);
}

int message_send_t::send_message(unsigned char* frame, int mode, size_t total, int flags) const
{
    frame[kModeOffset] = static_cast<unsigned char>((frame[kModeOffset] & 0x0F) | (mode << 4));
    uint16_t id;
    std::memcpy(&id, frame + kIdOffset, sizeof(id));
    long type = id;
    std::memcpy(frame, &type, sizeof(type));
    int queue = mod_if_get_msgq(destination_);
    int rc = gos_msgsnd(queue, frame, total - kTypeWord, flags);
    if (rc < 0) {
        if (mod_if_ipc_closed()) {
            mod_if_stop_thread();  // the process is ending: no request goes any more
        }
        LOG(ERROR) << "message_send_t::send_message gos_msgsnd failed";
    }
    return rc;
}

int message_send_t::send_sync(int message_id, void* record, int /*size*/)
{
    if (message_id < 0) {
        return MESSAGE_SYNC_BAD_ID;
    }
    int source = mod_if_current_id();
    if (source == 0) {
        // Threads outside the table have no reply semaphore to wait on.
        LOG(ERROR) << "synchronous send from a thread outside the module table refused";
        return MESSAGE_SYNC_BAD_ID;
    }
    // The reply count before the request: the receiver's reply moves it on.
    const uint32_t sent_count =
        mod_if_reply_word(source).load(std::memory_order_relaxed) & ~kReplyLowMask;
    // Built on this call's stack: a sender object shared by several threads
    // (a client function's static) never mixes two sends.
    message_sync_envelope_t envelope{};
    fill_header(&envelope, sizeof(void*), message_id);
    std::memcpy(envelope.payload, &record, sizeof(record));
    int rc = send_message(reinterpret_cast<unsigned char*>(&envelope), MESSAGE_MODE_SYNC,
                          sizeof(envelope), GOS_MSG_HOLD);
    if (rc < 0) {
        return rc;  // no reply can come
    }
    uint32_t reply;
    if (rc == 1) {
        // Held in the destination queue's slot: the answer comes there.
        int answer = gos_msg_wait_answer(mod_if_get_msgq(destination_));
        if (answer < 0) {
            if (mod_if_ipc_closed()) {
                mod_if_stop_thread();  // the process is ending: the answer never comes
            }
            return answer;
        }
        reply = static_cast<uint32_t>(answer);
    } else {
        reply = wait_for_reply(source, sent_count);
    }
    reply_word_.store(reply, std::memory_order_relaxed);
    return reply == MESSAGE_REPLY_HANDLED ? 0 : MESSAGE_SYNC_REJECTED;
}

int message_send_t::send_async(int message_id, const void* payload, unsigned size)
{
    if (message_id < 0) {
        LOG(ERROR) << "message_id < 0";
        return MESSAGE_ASYNC_BAD_ID;
    }
    if (size > MESSAGE_MAX_PAYLOAD) {
        // Refused whole: a cut message would be taken for the full one.
        LOG(ERROR) << "message_size too big";
        return MESSAGE_ASYNC_TOO_BIG;
    }
    size_t total = MESSAGE_HEADER_SIZE + size;
    auto* frame = static_cast<unsigned char*>(gos_malloc(total));
    if (frame == nullptr) {
        LOG(ERROR) << "message_send_t::send_async no memory";
        return RESULT_NO_MEMORY;
    }
    message_sync_envelope_t header{};
    fill_header(&header, size, message_id);
    std::memcpy(frame, &header, MESSAGE_HEADER_SIZE);
    gos_memcpy(frame + MESSAGE_HEADER_SIZE, payload, size);
    const int rc = send_message(frame, MESSAGE_MODE_ASYNC, total, 0);
    gos_free(frame);
    return rc < 0 ? rc : 0;
}

// ---------------------------------------------------------------------------
// Id holders

unsigned message_set_id_wait_step_ms(unsigned ms)
{
    return g_id_wait_step_ms.exchange(ms);
}

void message_set_startup_done(bool done)
{
    startup_state& st = startup();
    {
        std::lock_guard<std::mutex> guard(st.lock);
        st.done = done;
    }
    st.changed.notify_all();
}

int message_wait_for_id(const message_id_holder_t* holder)
{
    int id = holder->load();
    if (id > 0) {
        return id;
    }
    startup_state& st = startup();
    std::unique_lock<std::mutex> guard(st.lock);
    for (int i = 0; i < kIdWaitTries && !st.done; ++i) {
        // Ends early when start-up is done; a registration shows at the end
        // of the step.
        st.changed.wait_for(guard, std::chrono::milliseconds(g_id_wait_step_ms.load()),
                            [&st] { return st.done; });
        id = holder->load();
        if (id > 0) {
            return id;
        }
    }
    const bool after_startup = st.done;
    guard.unlock();
    id = holder->load();
    if (id > 0) {
        return id;
    }
    LOG(ERROR) << "message id is invalid";
    return after_startup ? MESSAGE_NO_ID : id;
}
