#include "cfg/task/cfg_assistant.h"

#include <atomic>

#include "cfg/instrument/cfg_clock_source_main.h"
#include "cfg/instrument/cfg_frq_counter_main.h"
#include "cfg/root/cfg_settings_save.h"
#include "core/vek_os.h"

namespace {

constexpr unsigned kAutosaveCycles = 120;

std::atomic<unsigned> g_first_wait_ms{7000};
std::atomic<unsigned> g_cycle_ms{500};

// In steps below one second, which usleep takes everywhere.
void sleep_ms(unsigned ms)
{
    while (ms > 0) {
        unsigned step = ms < 500 ? ms : 500;
        gos_usleep(step * 1000);
        ms -= step;
    }
}

}  // namespace

void cfg_assistant_set_timing(unsigned first_wait_ms, unsigned cycle_ms)
{
    g_first_wait_ms = first_wait_ms;
    g_cycle_ms = cycle_ms;
}

void* config_assistant_task_main(void*)
{
    sleep_ms(g_first_wait_ms);
    for (unsigned cycle = 0;; ++cycle) {
        cfg_if_poll_clock_source_state();
        cfg_if_poll_frq_counter();
        if (cycle % kAutosaveCycles == 0) {
            cfg_if_save();
        }
        sleep_ms(g_cycle_ms);
    }
    return nullptr;
}
