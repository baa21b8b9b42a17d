/*
 * Starts the device task and four worker tasks in the test process and runs jobs inside those
 * workers. run_in_worker queues a job and counts it, the worker with that index takes it and runs
 * it, and wait_for_workers sleeps until the count is back at zero. The queues, the count and one
 * condition variable share a single lock. Jobs are taken once start_device_task has started the
 * workers.
 */
#include "tests/support/task_env.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "core/message.h"
#include "core/module.h"
#include "dev/dev_if.h"
#include "platform/plat.h"
#include "remote/gpib.h"
#include "tests/support/app_dir.h"

namespace vek_test {

namespace {

const int kWorkerIds[4] = {MOD_ID_SCPI, MOD_ID_USBTMC, MOD_ID_GPIB, MOD_ID_VXI11};
const int kGpibWorker = 2;

struct worker_state {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs[4];
    // Jobs queued plus jobs running, over all four workers: two handed over make 2, and it drops
    // to 1 when one has returned, not when it leaves its queue.
    int busy = 0;
};

worker_state& state()
{
    static worker_state* s = new worker_state;  // workers wait on it until the end
    return *s;
}

template <int N>
void* worker_body(void*)
{
    worker_state& s = state();
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock<std::mutex> guard(s.lock);
            if (N == kGpibWorker) {
                // As the GPIB task: between jobs it serves what other tasks
                // hand it (the address for the adapter).
                while (!s.changed.wait_for(guard, std::chrono::milliseconds(10),
                                           [&] { return !s.jobs[N].empty(); })) {
                    // The wait gave false, so 10 ms passed without a job. The lock is dropped
                    // while messages are served so that other threads can go on queueing.
                    guard.unlock();
                    gpib_serve_messages();
                    guard.lock();
                }
            } else {
                s.changed.wait(guard, [&] { return !s.jobs[N].empty(); });
            }
            job = std::move(s.jobs[N].front());
            s.jobs[N].pop_front();
        }
        // Run without the lock, so a job may itself call run_in_worker. A job that called
        // wait_for_workers would wait for itself, as it is still counted in busy.
        job();
        {
            std::lock_guard<std::mutex> guard(s.lock);
            --s.busy;
        }
        s.changed.notify_all();
    }
    return nullptr;
}

}  // namespace

const std::string& start_device_task()
{
    static const temp_app_dir* dir = nullptr;
    static std::string path;
    if (dir == nullptr) {
        dir = &program_app_dir(true);
        path = dir->path();
        plat_set_app_dir(path);
        mod_if_clear_table();
        mod_if_init_main_record();
        dev_if_add_message_registrar(gpib_register_messages);  // as main.cpp does
        mod_if_register(MOD_ID_DEV, 1, 3, "dev_thread", dev_module_init, dev_thread_entry, 0);
        // The template argument must equal the index into kWorkerIds, since it picks the queue
        // that run_in_worker(n) fills.
        mod_if_register(kWorkerIds[0], 1, 1, "SCPI", nullptr, worker_body<0>, 0);
        mod_if_register(kWorkerIds[1], 4, 1, "USBTMC", nullptr, worker_body<1>, 0);
        mod_if_register(kWorkerIds[2], 4, 1, "GPIB", nullptr, worker_body<2>, 0);
        mod_if_register(kWorkerIds[3], 4, 1, "VXI_11", nullptr, worker_body<3>, 0);
        mod_if_create_ipc();
        message_set_id_wait_step_ms(5);  // the device task registers at once
        mod_if_start_groups();
    }
    return path;
}

void run_in_worker(int n, std::function<void()> job)
{
    worker_state& s = state();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.jobs[n].push_back(std::move(job));
        ++s.busy;
    }
    // Workers and wait_for_workers sleep on the same condition, so waking just one thread could
    // pick one whose predicate is still false and leave the job lying.
    s.changed.notify_all();
}

void wait_for_workers()
{
    worker_state& s = state();
    std::unique_lock<std::mutex> guard(s.lock);
    s.changed.wait(guard, [&] { return s.busy == 0; });
}

}  // namespace vek_test
