// The spin-then-sleep helper's learning: a spin that catches its event keeps
// the next wait of its kind spinning, one that runs out its window makes the
// next wait go to sleep at once, and one given up as futile leaves the next
// wait as it was.
#include "core/vek_spin.h"

#include <gtest/gtest.h>

namespace {

// What a spin of its kind leaves to the next wait of that kind: whether that
// wait spins for an event that comes after 50 looks. A spin reads the clock
// first after 64 looks, so this one cannot run out its window however long
// the thread is kept off the processor: only a wait that does not spin at
// all (one look) misses it.
template <typename Kind, typename Spin>
bool next_wait_spins(Spin first)
{
    {
        gos_spin_wait_t<Kind> waiting;
        first(waiting);
    }
    gos_spin_wait_t<Kind> waiting;
    int looks = 0;
    return waiting.spin([&] { return ++looks > 50; });
}

TEST(GosSpin, TheNextWaitSpinsUnlessTheLastOneRanOutItsWindow)
{
    if (!gos_spin_allowed()) {
        GTEST_SKIP() << "one processor: no wait spins";
    }
    struct caught_kind;
    struct ran_out_kind;
    struct futile_kind;
    EXPECT_TRUE(next_wait_spins<caught_kind>([](gos_spin_wait_t<caught_kind>& w) {
        int looks = 0;
        EXPECT_TRUE(w.spin([&] { return ++looks > 50; }));
    }));
    EXPECT_FALSE(next_wait_spins<ran_out_kind>(
        [](gos_spin_wait_t<ran_out_kind>& w) { EXPECT_FALSE(w.spin([] { return false; })); }));
    EXPECT_TRUE(next_wait_spins<futile_kind>([](gos_spin_wait_t<futile_kind>& w) {
        int asked = 0;
        EXPECT_FALSE(w.spin([] { return false; }, [&] { return ++asked == 3; }));
        EXPECT_EQ(asked, 3);
    }));
}

}  // namespace
