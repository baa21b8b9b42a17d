/*
 * Runs the SCPI task beside a set of sender tasks, so that a test can call into it from a chosen
 * module. post_to_task queues a job for one sender, whose sender_body takes and runs it;
 * run_in_task adds a wait for that one job, and wait_for_tasks waits for the jobs of all senders
 * together. The queues, the busy count and one condition variable share a single lock.
 * start_scpi_task must have run, or posted jobs stay queued.
 */
#include "tests/support/scpi_task_env.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/message.h"
#include "core/module.h"
#include "platform/plat.h"
#include "remote/scpi_main.h"
#include "tests/support/app_dir.h"

namespace vek_test {

namespace {

struct sender_t {
    int id;
    const char* name;
};
// An entry's position is its slot: it selects the queue and the body in kBodies, so a new sender
// needs a further sender_body there too.
const sender_t kSenders[] = {{MOD_ID_CONFIG, "Config"},  {MOD_ID_UI, "ui_task"},
                             {MOD_ID_TOUCH, "touch_task"}, {MOD_ID_USBTMC, "USBTMC"},
                             {MOD_ID_VXI11, "VXI_11"}};
constexpr int kSenderCount = sizeof(kSenders) / sizeof(kSenders[0]);

// busy counts jobs queued or still running, over all senders. Since senders and wait_for_tasks
// sleep on the same condition variable, wake-ups use notify_all.
struct jobs_t {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> queues[kSenderCount];
    int busy = 0;
};

jobs_t& jobs()
{
    static jobs_t* s = new jobs_t;  // the senders wait on it until the end
    return *s;
}

int slot_of(int module_id)
{
    for (int i = 0; i < kSenderCount; ++i) {
        if (kSenders[i].id == module_id) {
            return i;
        }
    }
    return -1;
}

// The slot is a template argument, which gives each sender a thread function of its own with its
// queue built in.
template <int N>
void* sender_body(void*)
{
    jobs_t& s = jobs();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> guard(s.lock);
            s.changed.wait(guard, [&] { return !s.queues[N].empty(); });
            job = std::move(s.queues[N].front());
            s.queues[N].pop_front();
        }
        job();
        {
            std::lock_guard<std::mutex> guard(s.lock);
            // Counted down after the job has returned, so wait_for_tasks covers running jobs as
            // well as queued ones.
            --s.busy;
        }
        s.changed.notify_all();
    }
    return nullptr;
}

const mod_thread_fn kBodies[kSenderCount] = {sender_body<0>, sender_body<1>, sender_body<2>,
                                             sender_body<3>, sender_body<4>};

}  // namespace

void start_scpi_task()
{
    static bool started = false;
    if (started) {
        return;
    }
    started = true;
    static const temp_app_dir& dir = program_app_dir(false);
    plat_set_app_dir(dir.path());
    mod_if_clear_table();
    mod_if_init_main_record();
    mod_if_register(MOD_ID_SCPI, 1, 1, "SCPI", scpi_module_init, scpi_task_main, MOD_POLICY_OTHER);
    for (int i = 0; i < kSenderCount; ++i) {
        mod_if_register(kSenders[i].id, 4, 1, kSenders[i].name, nullptr, kBodies[i], MOD_POLICY_OTHER);
    }
    mod_if_create_ipc();
    message_set_id_wait_step_ms(5);  // the SCPI task registers its messages at once
    mod_if_start_groups();
}

// A job for a module outside kSenders is dropped without being counted.
void post_to_task(int module_id, std::function<void()> job)
{
    int n = slot_of(module_id);
    if (n < 0) {
        return;
    }
    jobs_t& s = jobs();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.queues[n].push_back(std::move(job));
        // Raised under the same lock as the push, so no waiter can see zero while this job is
        // queued.
        ++s.busy;
    }
    s.changed.notify_all();
}

// Not for use inside a job, which is itself counted in busy and would wait for its own end.
void wait_for_tasks()
{
    jobs_t& s = jobs();
    std::unique_lock<std::mutex> guard(s.lock);
    s.changed.wait(guard, [&] { return s.busy == 0; });
}

// The module must be in kSenders, since a dropped job never sets done. Nor may a job call this for
// its own module, whose only thread would be waiting here.
void run_in_task(int module_id, std::function<void()> job)
{
    std::mutex lock;
    std::condition_variable done_cv;
    bool done = false;
    post_to_task(module_id, [&] {
        job();
        // The lock is held through notify_all, so the caller cannot leave and destroy these locals
        // too early.
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        done_cv.notify_all();
    });
    std::unique_lock<std::mutex> guard(lock);
    done_cv.wait(guard, [&] { return done; });
}

}  // namespace vek_test
