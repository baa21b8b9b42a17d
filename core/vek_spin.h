// Spin-then-sleep for the task hand-overs: a reply or a next request usually
// follows within microseconds, and a short spin saves the cost of a wake-up.
// Only where another processor can produce what is waited for; on a single
// processor spinning would only delay it.
#pragma once

#include <unistd.h>

#include <chrono>

inline bool gos_spin_allowed()
{
    static const bool allowed = sysconf(_SC_NPROCESSORS_ONLN) > 1;
    return allowed;
}

inline void gos_cpu_relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
    asm volatile("yield");
#endif
}

// Spins until ready() holds or the time is up; answers ready().
template <typename Ready>
bool gos_spin_until(Ready ready, std::chrono::microseconds limit = std::chrono::microseconds(100))
{
    if (!gos_spin_allowed()) {
        return ready();
    }
    auto until = std::chrono::steady_clock::now() + limit;
    while (!ready()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        gos_cpu_relax();
    }
    return true;
}
