/*
 * Loops without end, polling the clock source and the frequency counter and periodically asking
 * for a save, with pauses that go through a replaceable wait function.
 */
#include "cfg/task/cfg_assistant.h"

#include <atomic>

#include "cfg/instrument/clock/cfg_clock_source_main.h"
#include "cfg/instrument/counter/cfg_frq_counter_main.h"
#include "cfg/root/cfg_settings_save.h"
#include "core/vek_os.h"

namespace {

// Cycle 0 saves too, then 120, 240 and so on: 120 x 500 ms is about 60 s apart, plus the time the
// polls take.
constexpr unsigned kAutosaveCycles = 120;

constexpr unsigned kFirstWaitMs = 7000;
constexpr unsigned kCycleMs = 500;

std::atomic<cfg_assistant_wait_t> g_wait{nullptr};

// In steps below one second, which usleep takes everywhere.
void sleep_ms(unsigned ms)
{
    if (cfg_assistant_wait_t wait = g_wait.load()) {
        wait(ms);
        return;
    }
    // 7000 ms becomes 14 sleeps of 500 ms.
    while (ms > 0) {
        unsigned step = ms < 500 ? ms : 500;
        gos_usleep(step * 1000);
        ms -= step;
    }
}

}  // namespace

void cfg_assistant_set_wait(cfg_assistant_wait_t wait)
{
    g_wait = wait;
}

void* config_assistant_task_main(void*)
{
    sleep_ms(kFirstWaitMs);
    for (unsigned cycle = 0;; ++cycle) {
        cfg_if_poll_clock_source_state();
        cfg_if_poll_frq_counter();
        if (cycle % kAutosaveCycles == 0) {
            cfg_if_save();
        }
        sleep_ms(kCycleMs);
    }
    return nullptr;
}
