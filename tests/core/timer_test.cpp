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
#include "core/result.h"
#include "core/vek_os.h"

namespace {

// What the callbacks saw, per timer index.
struct firing {
    int count = 0;
    int module = -1;      // module of the thread that ran the last callback
    int remaining = -1;   // the entry's countdown as the callback saw it
};

std::mutex g_lock;
std::condition_variable g_fired;
std::map<int, firing> g_firings;

int record_firing(timer_entry_t* entry)
{
    std::lock_guard<std::mutex> guard(g_lock);
    firing& f = g_firings[entry->index];
    ++f.count;
    f.module = mod_if_current_id();
    f.remaining = entry->remaining;
    g_fired.notify_all();
    return 0;
}

firing firing_of(int index)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_firings[index];
}

int fired(int index) { return firing_of(index).count; }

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
        g_product_tick = timer_set_tick_us(0);  // the tests run the ticks themselves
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

// A request is served as it arrives: with no tick at all, timer_start
// returns with the entry armed. A timer armed with one second then fires in
// its tenth tick, once.
TEST(TimerFiring, ServedWithoutATickAndFiresOnTheTenthTick)
{
    int t = timer_register(record_firing);
    ASSERT_EQ(timer_start(t, 1), 1);
    EXPECT_EQ(timer_get_entry(t).remaining, 10);
    timer_run_ticks(9);
    EXPECT_EQ(fired(t), 0);
    timer_run_ticks(1);
    EXPECT_EQ(fired(t), 1);
    EXPECT_EQ(firing_of(t).remaining, 0);
    timer_run_ticks(30);
    EXPECT_EQ(fired(t), 1);  // not again until the next start
}

// Restart, stop, negative, unknown and refused starts, each counted in ticks.
TEST(TimerFiring, RestartStopAndRefusedStarts)
{
    int stopped = timer_register(record_firing);
    int negative = timer_register(record_firing);
    int restarted = timer_register(record_firing);
    int refused = timer_register(record_firing);

    EXPECT_EQ(timer_start(stopped, 1), 1);
    EXPECT_EQ(timer_start(restarted, 2), 1);
    EXPECT_EQ(timer_start(negative, -3), 1);
    EXPECT_EQ(timer_get_entry(negative).remaining, 0);
    EXPECT_EQ(timer_start(9999, 1), RESULT_INVALID_PARAM);  // no such timer
    int from_5 = 0;
    run_in_module_5([&] { from_5 = timer_start(refused, 1); });
    EXPECT_EQ(from_5, MESSAGE_SYNC_REJECTED);  // not a sender the Timer task accepts
    EXPECT_EQ(timer_get_entry(refused).remaining, 0);

    timer_run_ticks(5);
    EXPECT_EQ(timer_start(stopped, 0), 1);
    EXPECT_EQ(timer_start(restarted, 3), 1);  // replaces the countdown in progress
    EXPECT_EQ(timer_get_entry(restarted).remaining, 30);
    timer_run_ticks(29);
    EXPECT_EQ(fired(restarted), 0);
    timer_run_ticks(1);
    EXPECT_EQ(fired(restarted), 1);
    timer_run_ticks(30);
    EXPECT_EQ(fired(stopped), 0);
    EXPECT_EQ(fired(negative), 0);
    EXPECT_EQ(fired(refused), 0);
    EXPECT_EQ(fired(restarted), 1);
}

// With its own ticks the Timer task fires the callback in its thread.
// Last in the program: the task keeps ticking from here on.
TEST(TimerTicks, TheTimerTaskTicksAndFiresInItsThread)
{
    timer_set_tick_us(1000);
    int t = timer_register(record_firing);
    ASSERT_EQ(timer_start(t, 1), 1);  // also wakes the task into its ticks
    std::unique_lock<std::mutex> guard(g_lock);
    ASSERT_TRUE(g_fired.wait_for(guard, std::chrono::seconds(60),
                                 [&] { return g_firings[t].count > 0; }));
    EXPECT_EQ(g_firings[t].module, MOD_ID_TIMER);
    EXPECT_EQ(g_firings[t].count, 1);
}

}  // namespace
