// Spin-then-sleep for the task hand-overs: a reply or a next request usually
// follows within a fraction of a millisecond while a controller talks to the
// instrument, and a short spin saves the cost of a wake-up. Only where
// another processor can produce what is waited for; on a single processor
// spinning would only delay it.
//
// The spin adapts per thread and kind of wait: a thread spins only while its
// last wait of that kind ended within the spin window, so a task whose
// messages come seldom (a timer tick, a key press) sleeps at once.
#pragma once

#include <unistd.h>

#include <chrono>

constexpr std::chrono::microseconds kGosSpinWindow{500};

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

// One wait that may spin before it sleeps. Construct it when the wait
// begins (nothing was ready); spin() spins while that is worth it and
// answers whether ready() came to hold; the destructor notes whether the
// whole wait, sleep included, ended within the window. The clock is read
// as seldom as that allows: a spin that catches the event proves it.
template <typename Kind>
class gos_spin_wait_t {
public:
    gos_spin_wait_t()
    {
        if (!worth()) {
            start_ = std::chrono::steady_clock::now();  // to learn whether spinning pays again
            timed_ = true;
        }
    }
    ~gos_spin_wait_t()
    {
        if (caught_) {
            worth() = true;
        } else if (stopped_) {
            // Given up as futile: says nothing of the pace of the waits.
        } else if (spun_) {
            worth() = false;  // the spin lasted the whole window and missed
        } else if (timed_) {
            worth() = std::chrono::steady_clock::now() - start_ <= kGosSpinWindow;
        }
    }
    gos_spin_wait_t(const gos_spin_wait_t&) = delete;
    gos_spin_wait_t& operator=(const gos_spin_wait_t&) = delete;

    template <typename Ready>
    bool spin(Ready ready)
    {
        return spin(ready, [] { return false; });
    }

    // As spin(ready), but the spin also ends, without a miss counted, once
    // futile() holds; it is asked as seldom as the clock is read.
    template <typename Ready, typename Futile>
    bool spin(Ready ready, Futile futile)
    {
        if (spun_ || timed_ || !worth() || !gos_spin_allowed()) {
            return ready();
        }
        spun_ = true;
        // The clock only now and then, first after some looks: reading it
        // costs more than a look, and most spins end before it is read.
        std::chrono::steady_clock::time_point until{};
        for (unsigned i = 1; !ready(); ++i) {
            if (i % 64 == 0) {
                if (futile()) {
                    stopped_ = true;
                    return false;
                }
                const auto now = std::chrono::steady_clock::now();
                if (i == 64) {
                    until = now + kGosSpinWindow;
                } else if (now >= until) {
                    return false;
                }
            }
            gos_cpu_relax();
        }
        caught_ = true;
        return true;
    }

private:
    static bool& worth()
    {
        thread_local bool value = true;
        return value;
    }
    std::chrono::steady_clock::time_point start_{};
    bool timed_ = false;
    bool spun_ = false;
    bool caught_ = false;
    bool stopped_ = false;
};
