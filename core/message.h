// Message framework between tasks. A message travels through the
// destination module's queue as an envelope whose queue type is the message
// id. A synchronous message carries a pointer to the sender's record and the
// sender waits until the handler has run, spinning while replies come
// quickly, else asleep: a request that found the queue empty waits in the
// queue's hand-over slot, where the receiver writes its answer (one cache
// line there and back), any other on its module's reply word and
// semaphore; an
// asynchronous message carries a copy of at most 10240 bytes and the sender
// goes on. Each task that receives owns one message_receive_t and dispatches
// to the deal_message_t handlers registered with it; message ids are handed
// out at registration (100 upward per receiver) and kept by each message
// class in an atomic id holder.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <time.h>

#include <atomic>
#include <map>
#include <mutex>
#include <vector>

enum {
    MESSAGE_MODE_SYNC = 1,   // payload is a pointer to the sender's record
    MESSAGE_MODE_ASYNC = 2,  // payload is copied into the message
    MESSAGE_MAX_PAYLOAD = 10240,
    MESSAGE_FIRST_ID = 100,
};

// Answers of the sends and of the receiver (see message_send_t and
// message_receive_t::receive_message).
enum {
    MESSAGE_SYNC_BAD_ID = -14,
    MESSAGE_ASYNC_BAD_ID = -13,
    MESSAGE_SYNC_REJECTED = -15,   // the receiver dropped the request unhandled
    MESSAGE_ASYNC_TOO_BIG = -16,   // payload above MESSAGE_MAX_PAYLOAD, nothing sent
    MESSAGE_REJECTED = 13,
};

// Reply word of a synchronous request: how the receiver took it.
enum {
    MESSAGE_REPLY_HANDLED = 0,
    MESSAGE_REPLY_BAD_SOURCE = 1,       // the sender's module is not accepted
    MESSAGE_REPLY_BAD_DESTINATION = 2,  // addressed to another module than the receiver's
    MESSAGE_REPLY_BAD_ID = 3,           // no handler for the message id
};

// One message as it lies in a queue. The first word is the queue's type
// word; the fields after it are the header, then the payload (a native
// pointer in the synchronous form, the copied bytes in the asynchronous one).
template <size_t N>
struct message_frame_t {
    long mtype;                  // queue message type: the message id
    uint8_t reserved0;
    uint8_t mode;                // high nibble: MESSAGE_MODE_SYNC or MESSAGE_MODE_ASYNC
    uint16_t message_id;
    uint32_t spare_word;         // a handler may overwrite it in its received copy
    uint16_t reserved1;
    uint8_t source_id;           // module of the sending thread (0: outside the table)
    uint8_t destination_id;
    uint8_t reserved2[6];
    uint16_t payload_length;     // sizeof(void*) when synchronous, the copied size otherwise
    alignas(void*) unsigned char payload[N];
};

using message_envelope_t = message_frame_t<MESSAGE_MAX_PAYLOAD>;
using message_sync_envelope_t = message_frame_t<sizeof(void*)>;

// Bytes before the payload, type word included.
constexpr size_t MESSAGE_HEADER_SIZE = offsetof(message_envelope_t, payload);
static_assert(offsetof(message_sync_envelope_t, payload) == MESSAGE_HEADER_SIZE,
              "both envelope forms share one header");

// Base of every message handler. Each message class derives from it,
// overrides deal_message and has one instance (a function-local static).
class deal_message_t {
public:
    deal_message_t();

    // Logs a payload longer than the handler expects, then runs the handler
    // in every case and returns its result.
    virtual int deal(message_envelope_t* envelope);
    virtual int deal_message(message_envelope_t* envelope) = 0;

    void set_expected_length(int n) { expected_length_ = n; }
    int get_expected_length() const { return expected_length_; }

    // Synchronous: the carried pointer. Asynchronous: the copied bytes inside
    // the received envelope. Any other mode: null.
    static void* get_payload(message_envelope_t* envelope);
    static int get_payload_length(const message_envelope_t* envelope);
    // Writes the spare word of the received copy; it does not travel back.
    static void set_result(message_envelope_t* envelope, uint32_t word);

    // Accessors of the record behind a synchronous message. Each answers 14
    // when the envelope or its pointer is missing.
    static int write_two_ints(message_envelope_t* envelope, int a, int b);  // a
    static intptr_t write_int(message_envelope_t* envelope, int a);        // the pointer
    static int write_bytes(message_envelope_t* envelope, const void* source, size_t size);  // 0
    // The value at the pointer of a pointer-sized payload, else 14; also
    // stored in *out when out is set.
    static double read_double(message_envelope_t* envelope, double* out);
    static int read_int(message_envelope_t* envelope, int* out);

protected:
    ~deal_message_t() = default;

private:
    int expected_length_;
};

// The receiving side of one task.
class message_receive_t {
public:
    message_receive_t();
    message_receive_t(const message_receive_t&) = delete;
    message_receive_t& operator=(const message_receive_t&) = delete;

    // Stores the handler under the next id and returns that id.
    virtual int register_message(deal_message_t* handler);
    // Receives one message from the calling thread's module queue and
    // dispatches it. Returns the negative receive result when nothing was
    // taken, 0 when a handler ran, MESSAGE_REJECTED when the message was
    // dropped. A synchronous sender is released in every case, with the
    // reply word that tells which.
    virtual int receive_message(int flags, int type);
    // As receive_message, but a wait for a message ends at the deadline
    // (CLOCK_MONOTONIC) with a negative result.
    int receive_message_until(int flags, int type, const struct timespec* deadline);

    // Sets the own module id once; later calls change nothing.
    void set_module_id(int id);
    // Accepts another sender module; safe while the receiver runs.
    void add_source_module(int id);
    // "source module name = <name>" of the buffered message on stdout.
    void print_source_name();

private:
    // 0 when a handler ran, else the MESSAGE_REPLY_ cause of the rejection.
    int dispatch_message(size_t received);
    bool source_allowed(int id);

    message_envelope_t buffer_;
    int next_id_ = MESSAGE_FIRST_ID;
    int own_id_ = 0;
    // The accepted source modules, one bit per source id: added from any
    // thread, read in every dispatch without a lock.
    std::atomic<uint64_t> sources_[4] = {};
    std::map<int, deal_message_t*> handlers_;
};

// The sending side, bound to one destination module.
class message_send_t {
public:
    explicit message_send_t(int destination);

    // Sends a pointer to the caller's record and waits until the receiver
    // has handled (or rejected) it; the size is not used. 0 when the handler
    // ran; MESSAGE_SYNC_REJECTED when the receiver dropped it (the reply
    // word tells why); -14 for a negative id or a caller outside the module
    // table; the negative queue result when the message could not be queued
    // or its queue went away before the answer.
    int send_sync(int message_id, void* record, int size);
    // Sends a copy of the payload and goes on. 0 only when the message is
    // in the destination's queue; below 0 when nothing was sent: -13 for a
    // negative id, MESSAGE_ASYNC_TOO_BIG for more than MESSAGE_MAX_PAYLOAD
    // bytes, RESULT_NO_MEMORY when the copy could not be allocated, the
    // negative queue result when the queue refused it (both logged).
    int send_async(int message_id, const void* payload, unsigned size);

    int get_destination() const { return destination_; }
    // The reply word of this sender's last synchronous request
    // (MESSAGE_REPLY_HANDLED or the cause of its rejection).
    uint32_t get_reply_word() const { return reply_word_.load(std::memory_order_relaxed); }

private:
    void fill_header(message_sync_envelope_t* envelope, unsigned payload_length,
                     int message_id) const;
    int send_message(unsigned char* frame, int mode, size_t total, int flags) const;

    std::atomic<uint32_t> reply_word_{MESSAGE_REPLY_HANDLED};
    int destination_;
};

// Id holder of one message class: 0 until the class is registered with its
// receiver, then its id.
using message_id_holder_t = std::atomic<int>;

// The holder's id once it is above 0. A receiver registers its classes as
// its task starts, so during the process's start-up the wait retries, one
// wait step apart, until the id comes, start-up is done, or 21 steps have
// passed; an id still missing then logs "message id is invalid" and answers
// the last value read (0), or MESSAGE_NO_ID once start-up is done. After
// start-up the answer comes at once: a receiver that has not registered by
// then never will.
int message_wait_for_id(const message_id_holder_t* holder);

enum { MESSAGE_NO_ID = -1 };

// Marks the start-up done (every receiving task has registered), which
// ends the waits for ids at once; false returns to start-up (for tests).
void message_set_startup_done(bool done = true);

// The wait step of message_wait_for_id (1000 ms unless changed); returns the
// previous step. For tests.
unsigned message_set_id_wait_step_ms(unsigned ms);
