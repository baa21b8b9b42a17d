#include "core/timer_main.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <map>
#include <mutex>

#include <gtest/gtest.h>

#include "core/module.h"
#include "core/vek_os.h"

namespace {

using clock_type = std::chrono::steady_clock;

// What the callbacks saw, per timer index.
struct firing {
    int count = 0;
    bool in_timer_thread = true;
    clock_type::time_point last;
};

std::mutex g_lock;
std::condition_variable g_fired;
std::map<int, firing> g_firings;

int record_firing(timer_entry_t* entry)
{
    std::lock_guard<std::mutex> guard(g_lock);
    firing& f = g_firings[entry->index];
    ++f.count;
    f.in_timer_thread = f.in_timer_thread && mod_if_current_id() == MOD_ID_TIMER &&
                        entry->remaining == 0;
    f.last = clock_type::now();
    g_fired.notify_all();
    return 0;
}

firing firing_of(int index)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_firings[index];
}

bool wait_for_firing(int index)
{
    std::unique_lock<std::mutex> guard(g_lock);
    return g_fired.wait_for(guard, std::chrono::seconds(10),
                            [&] { return g_firings[index].count > 0; });
}

// Module 5 ("Config assistant") runs jobs handed to it: a sender the Timer
// task does not accept.
// The worker waits until the process ends, so its queue is never destroyed.
struct job_queue {
    std::mutex lock;
    std::condition_variable ready;
    std::deque<std::function<void()>> jobs;
};
job_queue& g_jobs = *new job_queue;

void* worker_body(void*)
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> guard(g_jobs.lock);
            g_jobs.ready.wait(guard, [] { return !g_jobs.jobs.empty(); });
            job = std::move(g_jobs.jobs.front());
            g_jobs.jobs.pop_front();
        }
        job();
    }
    return nullptr;
}

void run_in_module_5(std::function<void()> job)
{
    std::packaged_task<void()> task(std::move(job));
    std::future<void> done = task.get_future();
    {
        std::lock_guard<std::mutex> guard(g_jobs.lock);
        g_jobs.jobs.emplace_back([&task] { task(); });
    }
    g_jobs.ready.notify_all();
    done.wait();
}

unsigned g_product_tick = 0;

// One Timer task for the whole program, as in the instrument: the timer
// table and the task live until the process ends.
class timer_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_product_tick = timer_set_tick_us(10 * 1000);
        message_set_id_wait_step_ms(1);
        mod_if_clear_table();
        mod_if_init_main_record();
        mod_if_register(MOD_ID_TIMER, 4, 1, "Timer", nullptr, timer_task_thread, MOD_POLICY_OTHER);
        mod_if_register(MOD_ID_CONFIG_ASSISTANT, 4, 1, "Config assistant", nullptr, worker_body,
                        MOD_POLICY_OTHER);
        mod_if_create_ipc();
        mod_if_start_groups();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new timer_environment);

TEST(TimerRegistration, IndicesFollowTheTableAndNullIsRefused)
{
    int a = timer_register(record_firing);
    EXPECT_GE(a, 0);
    EXPECT_EQ(timer_register(nullptr), -1);
    int b = timer_register(record_firing);
    EXPECT_EQ(b, a + 1);  // the refused one took no place

    timer_entry_t e = timer_get_entry(b);
    EXPECT_EQ(e.index, b);
    EXPECT_EQ(e.remaining, 0);
    EXPECT_EQ(e.callback, &record_firing);
    for (int outside : {-1, b + 1}) {
        timer_entry_t none = timer_get_entry(outside);
        EXPECT_EQ(none.index, -1);
        EXPECT_EQ(none.remaining, 0);
        EXPECT_EQ(none.callback, nullptr);
    }
    EXPECT_EQ(g_product_tick, 100000u);  // the instrument's 100 ms tick
}

// A timer armed with one second fires once, in the Timer thread, in the
// tenth pass from the one that armed it: nine ticks after timer_start
// returned, and before a tenth tick has passed.
TEST(TimerFiring, FiresOnceInTheTimerThreadWithinATickOfItsDueTime)
{
    const auto tick = std::chrono::milliseconds(30);
    timer_set_tick_us(30 * 1000);
    int t = timer_register(record_firing);
    EXPECT_EQ(timer_start(t, 1), 1);
    auto armed = clock_type::now();

    ASSERT_TRUE(wait_for_firing(t));
    firing f = firing_of(t);
    auto elapsed = f.last - armed;
    EXPECT_GE(elapsed, 9 * tick);
    EXPECT_LE(elapsed, 10 * tick);
    EXPECT_TRUE(f.in_timer_thread);
    timer_set_tick_us(10 * 1000);
}

// Restart, stop, negative and unknown starts, and a sender the Timer task
// does not accept. A later timer shows when the others have had their
// chance: callbacks run in index order within a pass.
TEST(TimerFiring, RestartStopAndRefusedStarts)
{
    int stopped = timer_register(record_firing);
    int negative = timer_register(record_firing);
    int restarted = timer_register(record_firing);
    int once = timer_register(record_firing);
    int refused = timer_register(record_firing);

    EXPECT_EQ(timer_start(stopped, 1), 1);
    EXPECT_EQ(timer_start(restarted, 2), 1);
    EXPECT_EQ(timer_start(once, 1), 1);
    EXPECT_EQ(timer_start(negative, -3), 1);
    EXPECT_EQ(timer_start(9999, 1), 1);  // no such timer: ignored
    int from_5 = 0;
    run_in_module_5([&] { from_5 = timer_start(refused, 1); });
    EXPECT_EQ(from_5, 1);
    EXPECT_EQ(timer_get_entry(refused).remaining, 0);
    EXPECT_EQ(timer_start(stopped, 0), 1);
    EXPECT_EQ(timer_get_entry(stopped).remaining, 0);

    gos_usleep(50 * 1000);
    EXPECT_EQ(timer_start(restarted, 3), 1);  // replaces the countdown in progress
    auto restart = clock_type::now();
    int sentinel = timer_register(record_firing);
    EXPECT_EQ(timer_start(sentinel, 4), 1);
    ASSERT_TRUE(wait_for_firing(sentinel));

    EXPECT_EQ(firing_of(stopped).count, 0);
    EXPECT_EQ(firing_of(negative).count, 0);
    EXPECT_EQ(firing_of(refused).count, 0);
    EXPECT_EQ(firing_of(once).count, 1);
    firing r = firing_of(restarted);
    EXPECT_EQ(r.count, 1);
    EXPECT_GE(r.last - restart, 29 * std::chrono::milliseconds(10));
    EXPECT_EQ(timer_get_entry(restarted).remaining, 0);
}

}  // namespace
