// One-shot countdown timers run by the "Timer" task (module 14) with a
// 100 ms tick. A user registers a callback once and gets a timer index; any
// task of modules 1, 9 and 4 then (re)starts it with a delay in whole
// seconds, or stops it with 0. The Timer task serves such a request as soon
// as it arrives (it waits on its queue with the next tick as time-out). When
// the countdown ends, the callback runs once in the Timer thread. A callback
// must not call timer_start (the Timer task would wait for itself).
#pragma once

#include "core/message.h"

struct timer_entry_t;
using timer_callback_t = int (*)(timer_entry_t* entry);

struct timer_entry_t {
    int index;       // own position in the timer table
    int remaining;   // 100 ms passes left; 0 or less: idle
    timer_callback_t callback;
};

// Payload record of a start request, owned by the sender; the Timer task
// writes the result.
struct timer_request_t {
    int index;
    int seconds;
    int result;
};

// The Timer task's one message: arms an entry.
class timer_msg_t : public deal_message_t {
public:
    static timer_msg_t& instance();
    static message_id_holder_t id_holder;
    int deal_message(message_envelope_t* envelope) override;

private:
    timer_msg_t() = default;
};

// Appends an entry and returns its index (0 for the first); -1 for a null
// callback.
int timer_register(timer_callback_t callback);
// Arms the entry for the given seconds (0 or less stops it) and returns once
// the Timer task has done so. Returns 1 when the entry was armed or stopped;
// RESULT_INVALID_PARAM for an index outside the table; the send's negative
// code when the request did not reach the Timer task or it refused the
// sender; MESSAGE_SYNC_BAD_ID when the Timer task never registered.
int timer_start(int index, int seconds);
// A copy of the entry; index -1, remaining 0 and no callback outside the
// table.
timer_entry_t timer_get_entry(int index);

// The Timer task body (never returns) and the thread routine of module 14.
void timer_task_main();
void* timer_task_thread(void* arg);

// For tests. The tick (100000 us unless changed), returning the previous
// one; 0 stops the automatic ticks (a change shows from the Timer task's
// next request or tick on). timer_run_ticks runs n countdown passes in the
// calling thread, as the Timer task's ticks would.
unsigned timer_set_tick_us(unsigned us);
void timer_run_ticks(int n);
