// Message queues of the OS layer. The process is the only user of its
// queues, so they live in the process: one queue per key, with the System V
// semantics the tasks rely on (the first long of a message is its type,
// receive by type, IPC_NOWAIT, E2BIG for a receive buffer too small).
#include <errno.h>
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

#include "core/vek_os.h"
#include "core/vek_spin.h"

namespace {

// Bounds of one queue, as a System V queue has them.
constexpr size_t kQueueMaxBytes = 4u << 20;
constexpr size_t kQueueMaxMessages = 1024;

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
    std::mutex lock;
    bool removed = false;
    size_t bytes = 0;
    std::deque<queued_message> messages;
    std::condition_variable changed;
    // Queued messages, for a receiver spinning without the lock; updated
    // once the lock is free, so that the receiver it brings in does not
    // find the lock still held (a held lock puts it to sleep).
    alignas(64) std::atomic<size_t> count{0};
};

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
        errno = EINVAL;
        perror("gos_msgq_destroy");
        return -1;
    }
    {
        std::lock_guard<std::mutex> guard(q->lock);
        q->removed = true;
        q->messages.clear();  // the queue itself stays, for threads still waiting on it
        q->bytes = 0;
    }
    q->count.store(0, std::memory_order_release);
    q->changed.notify_all();
    return 0;
}

int gos_msgsnd(int queue_id, const void* message, size_t text_size, int flags)
{
    if (message == nullptr) {
        LOG(FATAL) << "the pointer is NULL";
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
    std::unique_lock<std::mutex> guard(q->lock);
    while (!q->removed &&
           (q->messages.size() >= kQueueMaxMessages || q->bytes + text_size > kQueueMaxBytes)) {
        if (flags & IPC_NOWAIT) {
            errno = EAGAIN;
            return -1;
        }
        q->changed.wait(guard);
    }
    if (q->removed) {
        errno = EIDRM;
        return -1;
    }
    q->messages.emplace_back(type, text, text_size);
    q->bytes += text_size;
    const size_t count = q->messages.size();
    guard.unlock();
    q->count.store(count, std::memory_order_release);
    q->changed.notify_all();
    return 0;
}

ssize_t gos_msgrcv(int queue_id, void* buffer, size_t text_size, long type, int flags)
{
    return gos_msgrcv_until(queue_id, buffer, text_size, type, flags, nullptr);
}

ssize_t gos_msgrcv_until(int queue_id, void* buffer, size_t text_size, long type, int flags,
                         const struct timespec* deadline)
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
    std::unique_lock<std::mutex> guard(q->lock);
    std::optional<gos_spin_wait_t<struct msgrcv_wait>> waiting;
    long index = -1;
    while (!q->removed && (index = pick(q->messages, type)) < 0) {
        if (flags & IPC_NOWAIT) {
            errno = ENOMSG;
            return -1;
        }
        if (!waiting) {
            // Spin once without the lock, then look again under it: what came
            // meanwhile was notified to nobody.
            waiting.emplace();
            guard.unlock();
            waiting->spin([&] { return q->count.load(std::memory_order_acquire) != 0; });
            guard.lock();
            continue;
        }
        if (!until) {
            q->changed.wait(guard);
        } else if (q->changed.wait_until(guard, *until) == std::cv_status::timeout &&
                   !q->removed && pick(q->messages, type) < 0) {
            errno = ENOMSG;  // the deadline passed with nothing to take
            return -1;
        }
    }
    if (q->removed) {
        errno = EIDRM;
        return -1;
    }
    auto it = q->messages.begin() + index;
    size_t n = it->size;
    if (n > text_size) {
        if (!(flags & MSG_NOERROR)) {
            errno = E2BIG;
            return -1;
        }
        n = text_size;
    }
    std::memcpy(buffer, &it->type, sizeof(long));
    std::memcpy(static_cast<char*>(buffer) + sizeof(long), it->data(), n);
    q->bytes -= it->size;
    if (index == 0) {
        q->messages.pop_front();
    } else {
        q->messages.erase(it);
    }
    const size_t count = q->messages.size();
    guard.unlock();
    q->count.store(count, std::memory_order_release);
    q->changed.notify_all();
    return static_cast<ssize_t>(n);
}
