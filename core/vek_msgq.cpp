// Message queues of the OS layer. The process is the only user of its
// queues, so they live in the process: one queue per key, with the System V
// semantics the tasks rely on (the first long of a message is its type,
// receive by type, IPC_NOWAIT, E2BIG for a receive buffer too small).
//
// A short message that finds its queue empty is handed over without the
// queue's lock: it lies in a slot on the same cache line as the queue's
// state word, so the whole hand-over moves one line between processors.
// Every other message goes to the locked list behind the slot. The slot is
// filled only while the list is empty, so it always holds the oldest
// message and the queue order stays the order of sending.
//
// A request sent with GOS_MSG_HOLD keeps the slot after the receiver took
// it: the receiver writes its answer into the state word and the sender
// frees the slot once it has read it, so a whole request and answer move
// the one line there and back. Meanwhile other messages queue in the list.
#include <errno.h>
#include <sched.h>
#include <sys/ipc.h>
#include <sys/msg.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/vek_os.h"
#include "core/vek_spin.h"

namespace {

// Bounds of one queue, as a System V queue has them.
constexpr size_t kQueueMaxBytes = 4u << 20;
constexpr size_t kQueueMaxMessages = 1024;

// The queue's state word. Slot states: empty; claimed (a sender is writing
// it); full; reading (a receiver owns it to look at it or take it);
// handling (a held request was taken, its answer is to come; a receive
// that cannot refuse it goes there straight from full and copies it out
// there); answered (the answer waits for the held request's sender). Only
// claimed, full and reading hold a message.
constexpr uint32_t kSlotEmpty = 0;
constexpr uint32_t kSlotClaimed = 1;
constexpr uint32_t kSlotFull = 2;
constexpr uint32_t kSlotReading = 3;
constexpr uint32_t kSlotHandling = 4;
constexpr uint32_t kSlotAnswered = 5;
constexpr uint32_t kSlotMask = 7;
constexpr uint32_t kRemoved = 8;     // the queue is gone
constexpr uint32_t kSleepers = 16;   // a thread sleeps on the queue's condition
constexpr uint32_t kHeld = 32;       // the slot's message is a held request
constexpr uint32_t kAnswerShift = 6;  // the answer of a held request, 7 bits
constexpr uint32_t kAnswerMask = 0x7Fu << kAnswerShift;
constexpr uint32_t kListStep = 1u << 13;  // count of the messages in the list, from this bit up

constexpr size_t kSlotBytes = 48;

// One queued message; the short ones (a synchronous message's pointer
// envelope) need no allocation of their own.
struct queued_message {
    long type = 0;
    size_t size = 0;
    char small[48];
    std::unique_ptr<char[]> big;

    queued_message(long t, const char* text, size_t n) : type(t), size(n)
    {
        if (n > sizeof(small)) {
            big.reset(new char[n]);
        }
        std::memcpy(data(), text, n);
    }
    char* data() { return big ? big.get() : small; }
};

struct queue {
    // The hand-over line. The slot's fields belong to whoever moved the
    // slot to claimed or reading.
    alignas(64) std::atomic<uint32_t> state{0};
    std::atomic<uint32_t> slot_size{0};  // also read by senders checking the byte bound
    long slot_type = 0;
    char slot_text[kSlotBytes];

    // Whether a held request was taken and waits for its answer: written
    // only by the receiver that took it and the one that answers it (in
    // practice one thread), on a line the sender does not touch, so that
    // the answer checks it without moving the hand-over line.
    alignas(64) std::atomic<bool> answer_due{false};
    // The processor the receiver ran on when it last took or answered a
    // message (-1 before): a sender whose request waits on that very
    // processor keeps the receiver from running while it spins.
    std::atomic<int> receiver_cpu{-1};

    // The list, under the lock.
    std::mutex lock;
    bool removed = false;
    size_t bytes = 0;
    int sleepers = 0;
    std::deque<queued_message> messages;
    std::condition_variable changed;
};
static_assert(sizeof(std::atomic<uint32_t>) * 2 + sizeof(long) + kSlotBytes == 64,
              "the hand-over fills one cache line");

// Queues are never freed: a task may still be waiting on one that was
// removed. The ids below kFastIds are also found without the registry's
// lock, which every send and receive would otherwise share.
constexpr int kFastIds = 4096;

struct registry {
    std::mutex lock;
    std::map<key_t, int> by_key;
    std::map<int, queue*> by_id;
    std::vector<std::unique_ptr<queue>> all;
    std::atomic<queue*> fast[kFastIds] = {};
    int next_id = 1;
};

registry& queues()
{
    static registry* r = new registry;  // lives until the process ends
    return *r;
}

queue* find_queue(int id)
{
    registry& r = queues();
    if (id > 0 && id < kFastIds) {
        return r.fast[id].load(std::memory_order_acquire);
    }
    std::lock_guard<std::mutex> guard(r.lock);
    auto it = r.by_id.find(id);
    return it == r.by_id.end() ? nullptr : it->second;
}

// Index of the first message that a receive of this type takes, or -1.
long pick(const std::deque<queued_message>& messages, long type)
{
    long best = -1;
    for (size_t i = 0; i < messages.size(); ++i) {
        long t = messages[i].type;
        if (type == 0 || t == type) {
            return static_cast<long>(i);
        }
        if (type < 0 && t <= -type && (best < 0 || t < messages[static_cast<size_t>(best)].type)) {
            best = static_cast<long>(i);
        }
    }
    return best;
}

bool type_matches(long wanted, long t)
{
    return wanted == 0 || t == wanted || (wanted < 0 && t <= -wanted);
}

// Wakes the sleepers after a change made without the lock. Taking the lock
// first means a thread that saw no change before it slept is already
// waiting on the condition.
void wake(queue* q)
{
    { std::lock_guard<std::mutex> guard(q->lock); }
    q->changed.notify_all();
}

// Copies a message out to a receive buffer: -1 with E2BIG when it does not
// fit and may not be cut, otherwise the bytes copied.
ssize_t copy_out(void* buffer, size_t text_size, int flags, long type, const char* text,
                 size_t size)
{
    size_t n = size;
    if (n > text_size) {
        if (!(flags & MSG_NOERROR)) {
            errno = E2BIG;
            return -1;
        }
        n = text_size;
    }
    std::memcpy(buffer, &type, sizeof(long));
    std::memcpy(static_cast<char*>(buffer) + sizeof(long), text, n);
    return static_cast<ssize_t>(n);
}

// A waiting receiver's look at the state word: the line comes for
// writing, so that the take which follows when the look shows a message
// does not fetch it a second time. (A sender waiting for its answer looks
// plainly: fetching the line for writing there takes it from the receiver
// in the middle of its take and costs more than it saves.)
uint32_t look_to_take(const queue* q)
{
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetchw %0" : : "m"(q->state));
#endif
    return q->state.load(std::memory_order_acquire);
}

bool holds_message(uint32_t s)
{
    const uint32_t slot = s & kSlotMask;
    return slot >= kSlotClaimed && slot <= kSlotReading;
}

// Ends the ownership of a slot a receiver looked at without taking it.
void put_back(queue* q) { q->state.fetch_sub(kSlotReading - kSlotFull, std::memory_order_release); }

// Writes the answer of the held request taken from the slot; answers
// whether sleepers must hear of it (its sender may sleep).
bool answer_held(queue* q, unsigned answer)
{
    const uint32_t add = (kSlotAnswered - kSlotHandling) | ((answer & 0x7Fu) << kAnswerShift);
    uint32_t before = q->state.fetch_add(add, std::memory_order_acq_rel);
    return (before & kSleepers) != 0;
}

// Takes the slot the caller owns (reading), whose state was s: emptied, or
// kept for the answer of a held request (answered at once when the taker
// cannot answer it). Answers whether sleepers must hear of it (a sender
// may wait for room or for its answer).
bool release_taken(queue* q, uint32_t s, bool* held)
{
    if (!(s & kHeld)) {
        if (held) {
            *held = false;
        }
        uint32_t before = q->state.fetch_sub(kSlotReading - kSlotEmpty, std::memory_order_release);
        return (before & kSleepers) != 0;
    }
    uint32_t before = q->state.fetch_add(kSlotHandling - kSlotReading, std::memory_order_release);
    if (held) {
        *held = true;
        q->answer_due.store(true, std::memory_order_relaxed);
        return (before & kSleepers) != 0;
    }
    return answer_held(q, GOS_MSG_UNANSWERED) || (before & kSleepers) != 0;
}

enum class take { done, nothing, retry };

// A receive while the list is empty: only the slot can hold a message.
take take_from_slot(queue* q, uint32_t s, void* buffer, size_t text_size, long type, int flags,
                    ssize_t* result, bool* held)
{
    if ((s & kSlotMask) != kSlotFull) {
        return take::nothing;
    }
    // A held request that this receive takes whatever it is (any type, and
    // a buffer it cannot fail to fit) goes from full to handling at once:
    // one write of the line instead of two, the copy made in handling,
    // where nobody else writes the slot.
    if ((s & kHeld) && type == 0 && ((flags & MSG_NOERROR) || text_size >= kSlotBytes)) {
        if (!q->state.compare_exchange_weak(s, s + (kSlotHandling - kSlotFull),
                                            std::memory_order_acquire,
                                            std::memory_order_relaxed)) {
            return take::retry;
        }
        *result = copy_out(buffer, text_size, flags, q->slot_type, q->slot_text,
                           q->slot_size.load(std::memory_order_relaxed));
        if (held) {
            *held = true;
            q->answer_due.store(true, std::memory_order_relaxed);
        } else if (answer_held(q, GOS_MSG_UNANSWERED) || (s & kSleepers)) {
            wake(q);
        }
        return take::done;
    }
    if (!q->state.compare_exchange_weak(s, s + (kSlotReading - kSlotFull),
                                        std::memory_order_acquire, std::memory_order_relaxed)) {
        return take::retry;
    }
    if (!type_matches(type, q->slot_type)) {
        put_back(q);
        return take::nothing;
    }
    ssize_t n = copy_out(buffer, text_size, flags, q->slot_type, q->slot_text,
                         q->slot_size.load(std::memory_order_relaxed));
    if (n < 0) {
        put_back(q);  // the message stays
    } else if (release_taken(q, s, held)) {
        wake(q);
    }
    *result = n;
    return take::done;
}

// A receive under the lock, with the slot and the list in view.
take take_locked(queue* q, void* buffer, size_t text_size, long type, int flags, ssize_t* result,
                 bool* held)
{
    uint32_t s = q->state.load(std::memory_order_acquire);
    for (;;) {
        if ((s & kSlotMask) == kSlotReading) {
            return take::retry;  // another receiver looks at the slot for a moment
        }
        if ((s & kSlotMask) != kSlotFull ||
            q->state.compare_exchange_weak(s, s + (kSlotReading - kSlotFull),
                                           std::memory_order_acquire, std::memory_order_acquire)) {
            break;
        }
    }
    const bool slot_owned = (s & kSlotMask) == kSlotFull;
    long index = pick(q->messages, type);
    // The slot is older than every listed message: it wins a tie.
    bool slot_chosen = slot_owned && type_matches(type, q->slot_type) &&
                       (type >= 0 || index < 0 ||
                        q->slot_type <= q->messages[static_cast<size_t>(index)].type);
    if (slot_chosen) {
        ssize_t n = copy_out(buffer, text_size, flags, q->slot_type, q->slot_text,
                             q->slot_size.load(std::memory_order_relaxed));
        if (n < 0) {
            put_back(q);
        } else if (release_taken(q, s + (kSlotReading - kSlotFull), held)) {
            q->changed.notify_all();
        }
        *result = n;
        return take::done;
    }
    if (slot_owned) {
        put_back(q);
    }
    if (index < 0) {
        return take::nothing;
    }
    auto it = q->messages.begin() + index;
    ssize_t n = copy_out(buffer, text_size, flags, it->type, it->data(), it->size);
    if (n >= 0) {
        if (held) {
            *held = false;  // a listed message is never held
        }
        q->bytes -= it->size;
        if (index == 0) {
            q->messages.pop_front();
        } else {
            q->messages.erase(it);
        }
        uint32_t before = q->state.fetch_sub(kListStep, std::memory_order_release);
        if (before & kSleepers) {
            q->changed.notify_all();
        }
    }
    *result = n;
    return take::done;
}

// What of a state word a waiting receiver watches: removal, the list's
// count, and whether the slot holds a message ready to take.
uint32_t takeable_view(uint32_t s)
{
    return (s & ~(kListStep - 1)) | (s & kRemoved) | ((s & kSlotMask) == kSlotFull ? 1 : 0);
}

// Counts the caller as a sleeper before it looks a last time, so that a
// change made without the lock after the count wakes it.
void begin_sleep_locked(queue* q)
{
    if (q->sleepers++ == 0) {
        q->state.fetch_or(kSleepers, std::memory_order_seq_cst);
    }
}

void end_sleep_locked(queue* q)
{
    if (--q->sleepers == 0) {
        q->state.fetch_and(~kSleepers, std::memory_order_relaxed);
    }
}

// Sleeps on the queue's condition, counted as a sleeper; false when the
// deadline passed.
bool sleep_locked(queue* q, std::unique_lock<std::mutex>& guard,
                  const std::optional<std::chrono::steady_clock::time_point>& until)
{
    bool in_time = true;
    if (!until) {
        q->changed.wait(guard);
    } else {
        in_time = q->changed.wait_until(guard, *until) == std::cv_status::no_timeout;
    }
    end_sleep_locked(q);
    return in_time;
}

}  // namespace

int gos_msgget(key_t key, int flags)
{
    flags |= IPC_CREAT;
    registry& r = queues();
    std::lock_guard<std::mutex> guard(r.lock);
    if (key != IPC_PRIVATE) {
        auto it = r.by_key.find(key);
        if (it != r.by_key.end()) {
            if (flags & IPC_EXCL) {
                errno = EEXIST;
                return -1;
            }
            return it->second;
        }
    }
    int id = r.next_id++;
    r.all.push_back(std::make_unique<queue>());
    queue* q = r.all.back().get();
    r.by_id[id] = q;
    if (id < kFastIds) {
        r.fast[id].store(q, std::memory_order_release);
    }
    if (key != IPC_PRIVATE) {
        r.by_key[key] = id;
    }
    return id;
}

int gos_msgq_destroy(int queue_id)
{
    queue* q = nullptr;
    {
        registry& r = queues();
        std::lock_guard<std::mutex> guard(r.lock);
        auto it = r.by_id.find(queue_id);
        if (it != r.by_id.end()) {
            q = it->second;
            r.by_id.erase(it);
            if (queue_id < kFastIds) {
                r.fast[queue_id].store(nullptr, std::memory_order_release);
            }
            for (auto k = r.by_key.begin(); k != r.by_key.end(); ++k) {
                if (k->second == queue_id) {
                    r.by_key.erase(k);
                    break;
                }
            }
        }
    }
    if (!q) {
        console_line_stderr("%s: %s\n", "gos_msgq_destroy", strerror(EINVAL));
        errno = EINVAL;
        return -1;
    }
    {
        std::lock_guard<std::mutex> guard(q->lock);
        q->removed = true;
        q->messages.clear();  // the queue itself stays, for threads still waiting on it
        q->bytes = 0;
        // A message in the slot is never taken once the queue is marked.
        q->state.fetch_or(kRemoved, std::memory_order_seq_cst);
    }
    q->changed.notify_all();
    return 0;
}

namespace {
thread_local int t_failing_sends = 0;
}  // namespace

void gos_msgsnd_fail_next(int n) { t_failing_sends = n > 0 ? n : 0; }

int gos_msgq_sleepers(int queue_id)
{
    queue* q = find_queue(queue_id);
    if (!q) {
        return -1;
    }
    std::lock_guard<std::mutex> guard(q->lock);
    return q->sleepers;
}

int gos_msgsnd(int queue_id, const void* message, size_t text_size, int flags)
{
    if (message == nullptr) {
        LOG(FATAL) << "the pointer is NULL";
    }
    if (t_failing_sends > 0) {
        --t_failing_sends;
        errno = EAGAIN;
        return -1;
    }
    long type;
    std::memcpy(&type, message, sizeof(type));
    if (type <= 0) {
        errno = EINVAL;
        return -1;
    }
    queue* q = find_queue(queue_id);
    if (!q) {
        errno = EINVAL;
        return -1;
    }
    if (text_size > kQueueMaxBytes) {
        errno = EINVAL;
        return -1;
    }
    const char* text = static_cast<const char*>(message) + sizeof(long);
    const bool hold = (flags & GOS_MSG_HOLD) != 0;
    if (text_size <= kSlotBytes) {
        // Into the slot while the queue holds nothing else. The first try
        // guesses that state, so that the line is fetched once, for writing.
        const uint32_t claim = kSlotClaimed | (hold ? kHeld : 0);
        uint32_t s = 0;
        while ((s & ~kSleepers) == 0) {
            if (q->state.compare_exchange_weak(s, s + claim, std::memory_order_acquire,
                                               std::memory_order_relaxed)) {
                q->slot_type = type;
                q->slot_size.store(static_cast<uint32_t>(text_size), std::memory_order_relaxed);
                std::memcpy(q->slot_text, text, text_size);
                uint32_t before =
                    q->state.fetch_add(kSlotFull - kSlotClaimed, std::memory_order_seq_cst);
                if (before & kRemoved) {
                    errno = EIDRM;  // removed meanwhile: nobody takes it any more
                    return -1;
                }
                if (before & kSleepers) {
                    wake(q);
                }
                return hold ? 1 : 0;
            }
        }
    }
    std::unique_lock<std::mutex> guard(q->lock);
    auto full = [&] {
        const uint32_t s = q->state.load(std::memory_order_acquire);
        const bool in_slot = holds_message(s);
        const size_t slot_bytes = in_slot ? q->slot_size.load(std::memory_order_relaxed) : 0;
        return q->messages.size() + (in_slot ? 1 : 0) >= kQueueMaxMessages ||
               q->bytes + slot_bytes + text_size > kQueueMaxBytes;
    };
    while (!q->removed && full()) {
        if (flags & IPC_NOWAIT) {
            errno = EAGAIN;
            return -1;
        }
        begin_sleep_locked(q);
        if (!q->removed && full()) {
            sleep_locked(q, guard, std::nullopt);
        } else {
            end_sleep_locked(q);
        }
    }
    if (q->removed) {
        errno = EIDRM;
        return -1;
    }
    q->messages.emplace_back(type, text, text_size);
    q->bytes += text_size;
    q->state.fetch_add(kListStep, std::memory_order_release);
    const bool notify = q->sleepers > 0;
    guard.unlock();
    if (notify) {
        q->changed.notify_all();
    }
    return 0;
}

ssize_t gos_msgrcv(int queue_id, void* buffer, size_t text_size, long type, int flags)
{
    return gos_msgrcv_until(queue_id, buffer, text_size, type, flags, nullptr);
}

ssize_t gos_msgrcv_until(int queue_id, void* buffer, size_t text_size, long type, int flags,
                         const struct timespec* deadline)
{
    return gos_msgrcv_until(queue_id, buffer, text_size, type, flags, deadline, nullptr);
}

ssize_t gos_msgrcv_until(int queue_id, void* buffer, size_t text_size, long type, int flags,
                         const struct timespec* deadline, bool* held)
{
    if (buffer == nullptr) {
        LOG(FATAL) << "the pointer is NULL";
    }
    queue* q = find_queue(queue_id);
    if (!q) {
        errno = EINVAL;
        return -1;
    }
    std::optional<std::chrono::steady_clock::time_point> until;
    if (deadline != nullptr) {
        // steady_clock is CLOCK_MONOTONIC.
        until = std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::seconds(deadline->tv_sec) + std::chrono::nanoseconds(deadline->tv_nsec)));
    }
    q->receiver_cpu.store(sched_getcpu(), std::memory_order_relaxed);
    std::optional<gos_spin_wait_t<struct msgrcv_wait>> waiting;
    bool expired = false;
    for (;;) {
        uint32_t s = q->state.load(std::memory_order_acquire);
        if (s & kRemoved) {
            errno = EIDRM;
            return -1;
        }
        ssize_t result = -1;
        take got;
        if (s < kListStep) {
            got = take_from_slot(q, s, buffer, text_size, type, flags, &result, held);
            if (got == take::retry) {
                continue;  // the state changed under the look
            }
        } else {
            std::unique_lock<std::mutex> guard(q->lock);
            got = q->removed ? take::nothing
                             : take_locked(q, buffer, text_size, type, flags, &result, held);
            if (got == take::retry) {
                guard.unlock();
                gos_thread_yield();  // another receiver looks at the slot for a moment
                continue;
            }
        }
        if (got == take::done) {
            return result;
        }
        if (flags & IPC_NOWAIT) {
            errno = ENOMSG;
            return -1;
        }
        if (expired) {
            errno = ENOMSG;  // the deadline passed with nothing to take
            return -1;
        }
        if (!waiting) {
            // Spin once for a change from the state just looked at that may
            // bring a message, then look again: a slot being written is no
            // change yet (it is full a moment later), nor is a held
            // request's slot being answered or freed.
            waiting.emplace();
            const uint32_t seen = takeable_view(s);
            waiting->spin([&] { return takeable_view(look_to_take(q)) != seen; });
            continue;
        }
        // The last look and the sleep, counted as a sleeper.
        std::unique_lock<std::mutex> guard(q->lock);
        begin_sleep_locked(q);
        if (q->removed) {
            end_sleep_locked(q);
            errno = EIDRM;
            return -1;
        }
        got = take_locked(q, buffer, text_size, type, flags, &result, held);
        if (got != take::nothing) {
            end_sleep_locked(q);
            if (got == take::done) {
                return result;
            }
            guard.unlock();
            gos_thread_yield();
            continue;
        }
        expired = !sleep_locked(q, guard, until);
    }
}

int gos_msg_answer(int queue_id, unsigned answer)
{
    queue* q = find_queue(queue_id);
    if (!q || !q->answer_due.exchange(false, std::memory_order_relaxed)) {
        errno = EINVAL;
        return -1;
    }
    const bool sleepers = answer_held(q, answer);
    q->receiver_cpu.store(sched_getcpu(), std::memory_order_relaxed);  // after the answer, off its path
    if (sleepers) {
        wake(q);
    }
    return 0;
}

struct answer_wait;

int gos_msg_wait_answer(int queue_id)
{
    queue* q = find_queue(queue_id);
    if (!q) {
        errno = EINVAL;
        return -1;
    }
    // Each look reads the word once: an answer seen stays until this
    // sender frees the slot.
    uint32_t s = q->state.load(std::memory_order_acquire);
    auto answered = [&s] { return (s & kSlotMask) == kSlotAnswered; };
    if (!answered()) {
        gos_spin_wait_t<answer_wait> waiting;
        // The spin stops early once it keeps the receiver off this
        // processor: a receiver woken here, or put aside here for this
        // sender, runs only after the spin has let the processor go.
        auto receiver_held_off = [q] {
            return q->receiver_cpu.load(std::memory_order_relaxed) == sched_getcpu();
        };
        if (!waiting.spin(
                [&] {
                    s = q->state.load(std::memory_order_acquire);
                    return answered() || (s & kRemoved);
                },
                receiver_held_off)) {
            // Asleep, counted as a sleeper: the answer wakes sleepers.
            std::unique_lock<std::mutex> guard(q->lock);
            begin_sleep_locked(q);
            s = q->state.load(std::memory_order_acquire);
            while (!answered() && !q->removed) {
                q->changed.wait(guard);
                s = q->state.load(std::memory_order_acquire);
            }
            end_sleep_locked(q);
        }
    }
    if (!answered()) {
        s = q->state.load(std::memory_order_acquire);  // the answer may have come with the removal
    }
    if (!answered()) {
        errno = EIDRM;  // removed with the request unanswered
        return -1;
    }
    // Frees the slot for the next sender.
    q->state.fetch_and(~(kSlotMask | kHeld | kAnswerMask), std::memory_order_acq_rel);
    return static_cast<int>((s & kAnswerMask) >> kAnswerShift);
}
