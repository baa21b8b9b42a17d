// Test support: the "SCPI" task running in the test process, and sender
// tasks in the module table that run jobs handed to them, as the transports,
// the Config task and the UI task reach the SCPI task.
#pragma once

#include <functional>

namespace vek_test {

// Starts, once per test program, the SCPI task (module 13, initialised as at
// start-up) and sender tasks for the modules 4 (Config), 9 (UI), 10 (touch,
// not an allowed sender), 15 (USBTMC) and 17 (VXI_11).
void start_scpi_task();

// Runs the job in the sender task of that module and waits until it has
// finished.
void run_in_task(int module_id, std::function<void()> job);
// Runs the job in that sender task and returns at once; wait_for_tasks
// waits until every job handed out has finished.
void post_to_task(int module_id, std::function<void()> job);
void wait_for_tasks();

}  // namespace vek_test
