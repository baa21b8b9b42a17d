// Test support: the device task running in the test process, and worker
// tasks (modules the device task accepts) that run jobs handed to them.
#pragma once

#include <functional>
#include <string>

namespace vek_test {

// Starts, once per test program, the "dev_thread" task in a temporary
// application directory holding the shipped files, and four worker tasks (modules 13, 15, 16, 17).
// Returns the application directory.
const std::string& start_device_task();

// Runs the job in worker task n (0 to 3) and returns at once.
void run_in_worker(int n, std::function<void()> job);
// Waits until every job handed to the workers has finished.
void wait_for_workers();

}  // namespace vek_test
