// Test support: the Config task running in the test process over the
// device task and the simulated FPGA, with worker tasks whose module ids the
// Config task accepts.
#pragma once

#include <functional>
#include <string>

#include "core/message.h"

namespace vek_test {

struct cfg_env_options {
    // Run after the configuration's own message groups, in the Config task.
    void (*registrar)(message_receive_t& receiver) = nullptr;
    // The FPGA's version register after configuration.
    unsigned fpga_version = 0x1234;
    // Also start the "Config assistant", waiting with this function.
    bool with_assistant = false;
    void (*assistant_wait)(unsigned ms) = nullptr;
    // The unit's product id (it chooses the series); null keeps the shipped one.
    const char* product_id = nullptr;
    // Also start the "Timer" task (14).
    bool with_timer = false;
    // Also start the USB-stick and LAN watcher "DEV_INTERPRETER" (19).
    bool with_watcher = false;
    // Module 9 runs this task in place of the worker; run_in_module(9) is
    // then not served.
    void* (*ui_task)(void*) = nullptr;
};

// Starts, once per test program, in a temporary application directory with
// the shipped files: "dev_thread" (18), "Config" (4), the workers "ui_task"
// (9) and "key" (11), and the assistant (5), the Timer (14) and the watcher
// (19) when asked. Returns once the Config task has finished its start-up.
// The test's main thread is module 1.
const std::string& start_config_task(const cfg_env_options& options);

// Runs the job in the task of that module (9 or 11) and waits for it.
void run_in_module(int module_id, const std::function<void()>& job);

}  // namespace vek_test
