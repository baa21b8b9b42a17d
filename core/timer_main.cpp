#include "core/timer_main.h"

#include <limits.h>
#include <sys/ipc.h>

#include <sys/msg.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>

#include <glog/logging.h>

#include "core/module.h"
#include "core/result.h"
#include "core/vek_os.h"

namespace {

// The timer table grows while the Timer thread walks it: a lock around it,
// and a deque so that entries never move (callbacks keep their pointers).
struct timer_table {
    std::mutex lock;
    std::deque<timer_entry_t> entries;
};

timer_table& table()
{
    static timer_table* t = new timer_table;  // used by the Timer thread until the end
    return *t;
}

std::atomic<unsigned> g_tick_us{100000};

// The entry's countdown has just reached 0.
void fire(timer_entry_t* entry)
{
    if (entry->callback == nullptr) {
        LOG(ERROR) << "callback is null";
        return;
    }
    entry->callback(entry);
}

// One countdown step over the entries that exist now.
void count_down()
{
    timer_table& t = table();
    size_t count;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        count = t.entries.size();
    }
    for (size_t i = 0; i < count; ++i) {
        timer_entry_t* entry;
        bool due = false;
        {
            std::lock_guard<std::mutex> guard(t.lock);
            entry = &t.entries[i];
            if (entry->remaining > 0) {
                --entry->remaining;
                due = entry->remaining == 0;
            }
        }
        if (due) {
            fire(entry);  // outside the lock: a callback may register timers
        }
    }
}

}  // namespace

message_id_holder_t timer_msg_t::id_holder{0};

timer_msg_t& timer_msg_t::instance()
{
    static timer_msg_t m;
    return m;
}

int timer_msg_t::deal_message(message_envelope_t* envelope)
{
    auto* request = static_cast<timer_request_t*>(get_payload(envelope));
    if (request == nullptr) {
        return 0;
    }
    timer_table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (request->index < 0 || static_cast<size_t>(request->index) >= t.entries.size()) {
        request->result = RESULT_INVALID_PARAM;
        return 0;
    }
    request->result = RESULT_OK;
    long long passes = static_cast<long long>(request->seconds) * 10;
    if (passes > INT_MAX) {
        passes = INT_MAX;
    }
    t.entries[static_cast<size_t>(request->index)].remaining = passes > 0 ? static_cast<int>(passes) : 0;
    return 0;
}

int timer_register(timer_callback_t callback)
{
    if (callback == nullptr) {
        return -1;
    }
    timer_table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    int index = static_cast<int>(t.entries.size());
    t.entries.push_back(timer_entry_t{index, 0, callback});
    return index;
}

int timer_start(int index, int seconds)
{
    int id = message_wait_for_id(&timer_msg_t::id_holder);
    if (id <= 0) {
        return MESSAGE_SYNC_BAD_ID;
    }
    timer_request_t request{index, seconds, RESULT_FAIL};
    message_send_t sender(MOD_ID_TIMER);
    int rc = sender.send_sync(id, &request, sizeof(request));
    return rc != 0 ? rc : request.result;
}

timer_entry_t timer_get_entry(int index)
{
    timer_table& t = table();
    std::lock_guard<std::mutex> guard(t.lock);
    if (index < 0 || static_cast<size_t>(index) >= t.entries.size()) {
        return timer_entry_t{-1, 0, nullptr};
    }
    return t.entries[static_cast<size_t>(index)];
}

unsigned timer_set_tick_us(unsigned us)
{
    return g_tick_us.exchange(us);
}

void timer_run_ticks(int n)
{
    for (int i = 0; i < n; ++i) {
        count_down();
    }
}

void timer_task_main()
{
    message_receive_t receiver;
    receiver.add_source_module(MOD_ID_MAIN);
    receiver.add_source_module(MOD_ID_UI);
    receiver.add_source_module(MOD_ID_CONFIG);
    receiver.set_module_id(MOD_ID_TIMER);
    timer_msg_t::id_holder.store(receiver.register_message(&timer_msg_t::instance()));

    using clock = std::chrono::steady_clock;
    clock::time_point next_tick{};  // none yet
    for (;;) {
        const auto tick = std::chrono::microseconds(g_tick_us.load());
        if (tick.count() == 0) {
            receiver.receive_message(MSG_NOERROR, 0);  // no ticks: requests only
            next_tick = clock::time_point();
            continue;
        }
        if (next_tick == clock::time_point() || next_tick - clock::now() > tick) {
            next_tick = clock::now() + tick;  // first tick, or the tick was shortened
        }
        // A request is served as soon as it comes; the wait ends at the next
        // tick in any case.
        const auto since_epoch = next_tick.time_since_epoch();
        const auto secs = std::chrono::duration_cast<std::chrono::seconds>(since_epoch);
        timespec deadline{};
        deadline.tv_sec = static_cast<time_t>(secs.count());
        deadline.tv_nsec = static_cast<long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch - secs).count());
        receiver.receive_message_until(MSG_NOERROR, 0, &deadline);
        const clock::time_point now = clock::now();
        if (now >= next_tick) {
            count_down();
            next_tick += tick;
            if (next_tick <= now) {
                next_tick = now + tick;  // fell behind: no burst of catch-up ticks
            }
        }
    }
}

void* timer_task_thread(void*)
{
    timer_task_main();
    return nullptr;
}
