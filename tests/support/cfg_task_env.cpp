/*
 * Builds a module table of tasks inside the test process, with the Config task over a simulated
 * FPGA, and lets tests run closures in two of those tasks. start_config_task prepares the folder,
 * the product id and the options first, because the tasks start running at mod_if_start_groups.
 * run_in_module then puts a job in a worker's queue, worker_body takes it out, and the caller
 * sleeps until it has run. The start must come first: without a worker nobody empties the queue.
 */
#include "tests/support/cfg_task_env.h"

#include <condition_variable>
#include <deque>
#include <mutex>

#include <gtest/gtest.h>

#include "cfg/task/cfg_assistant.h"
#include "cfg/task/cfg_task.h"
#include "core/module.h"
#include "core/timer_main.h"
#include "dev/dev_if.h"
#include "platform/plat.h"
#include "platform/sim/sim_fpga.h"
#include "remote/gpib.h"
#include "remote/scpi_main.h"
#include "tests/support/app_dir.h"

namespace vek_test {

namespace {

// The lock guards jobs; changed is notified after a push, and the worker rechecks the queue on
// each wake-up.
struct worker_t {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
};

// Each id other than MOD_ID_UI gets the second slot, the queue of the MOD_ID_KEY worker.
worker_t& worker(int module_id)
{
    static worker_t* workers = new worker_t[2];  // waited on until the end
    return workers[module_id == MOD_ID_UI ? 0 : 1];
}

template <int Module>
void* worker_body(void*)
{
    worker_t& w = worker(Module);
    for (;;) {
        std::function<void()> job;
        {
            // The job is moved out under the lock but run after its release, so other threads can
            // queue more work meanwhile.
            std::unique_lock<std::mutex> guard(w.lock);
            w.changed.wait(guard, [&] { return !w.jobs.empty(); });
            job = std::move(w.jobs.front());
            w.jobs.pop_front();
        }
        job();
    }
    return nullptr;
}

}  // namespace

const std::string& start_config_task(const cfg_env_options& options)
{
    static const temp_app_dir* dir = nullptr;
    static std::string path;
    // A set dir marks the start as done: later calls get the same path and their options have no
    // effect.
    if (dir != nullptr) {
        return path;
    }
    dir = &program_app_dir(true);
    path = dir->path();
    if (options.product_id != nullptr) {
        const std::string info = path + "firmdata0/VEK_system_info.xml";
        std::string text = read_file(info);
        size_t open = text.find("<Product_Id>");
        size_t close = text.find("</Product_Id>");
        if (open != std::string::npos && close != std::string::npos) {
            // Skips the 12 characters of "<Product_Id>": with the tag at 100 and a two-character
            // id, open becomes 112, close is 114, and just those two characters are replaced.
            open += 12;
            text.replace(open, close - open, options.product_id);
            write_file(info, text);
        }
    }
    plat_set_app_dir(path);
    sim_fpga().reset();
    sim_fpga().set_version(static_cast<uint16_t>(options.fpga_version));
    cfg_task_set_extra_registrar(options.registrar);
    if (options.with_assistant) {
        cfg_assistant_set_wait(options.assistant_wait);
    }
    mod_if_clear_table();
    mod_if_init_main_record();
    dev_if_add_message_registrar(gpib_register_messages);  // as main.cpp does
    // The SCPI task takes the command registrations that start-up sends; without it
    // each registration would wait out its id before giving up.
    mod_if_register(MOD_ID_SCPI, 1, 1, "SCPI", scpi_module_init, scpi_task_main, 0);
    mod_if_register(MOD_ID_DEV, 1, 3, "dev_thread", dev_module_init, dev_thread_entry, 0);
    mod_if_register(MOD_ID_KEY, 1, 1, "key", nullptr, worker_body<MOD_ID_KEY>, 0);
    mod_if_register(MOD_ID_CONFIG, 2, 2, "Config", nullptr, config_task_main, 0);
    // With a ui_task of the test's own, nothing empties the first queue, so
    // run_in_module(MOD_ID_UI) would block for good.
    mod_if_register(MOD_ID_UI, 4, 1, "ui_task", nullptr,
                    options.ui_task != nullptr ? options.ui_task : worker_body<MOD_ID_UI>, 0);
    if (options.with_assistant) {
        mod_if_register(MOD_ID_CONFIG_ASSISTANT, 4, 1, "Config assistant", nullptr,
                        config_assistant_task_main, 0);
    }
    if (options.with_timer) {
        mod_if_register(MOD_ID_TIMER, 4, 1, "Timer", nullptr, timer_task_thread, 0);
    }
    if (options.with_watcher) {
        mod_if_register(MOD_ID_DEV_INTERPRETER, 4, 1, "DEV_INTERPRETER", nullptr, dev_interpreter_task_main, 0);
    }
    mod_if_create_ipc();
    message_set_id_wait_step_ms(5);  // the tasks register at once
    mod_if_start_groups();
    // A timeout marks the test as failed, yet the path is still returned.
    EXPECT_TRUE(scpi_if_wait_startup_done(20000)) << "the Config task did not finish its start-up";
    return path;
}

// Not to be called from a job of the same module: that worker would wait for itself.
void run_in_module(int module_id, const std::function<void()>& job)
{
    std::mutex done_lock;
    std::condition_variable done_changed;
    bool done = false;
    worker_t& w = worker(module_id);
    {
        std::lock_guard<std::mutex> guard(w.lock);
        w.jobs.push_back([&] {
            job();
            // Notifying with done_lock held keeps the caller from returning, and so destroying
            // these locals, before notify_all is through.
            std::lock_guard<std::mutex> g(done_lock);
            done = true;
            done_changed.notify_all();
        });
    }
    w.changed.notify_all();
    std::unique_lock<std::mutex> guard(done_lock);
    done_changed.wait(guard, [&] { return done; });
}

}  // namespace vek_test
