// Test support: a suite set-up whose failures fail the suite's tests.
// GoogleTest skips every test of a suite whose SetUpTestSuite failed; a
// suite that starts the instrument there runs that start through run(),
// which keeps the failures, and each test's SetUp calls
// ASSERT_NO_FATAL_FAILURE(report(log)), which repeats them with the log
// (the instrument's stderr) and fails the test.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vek_test {

class suite_set_up {
public:
    void run(void (*set_up)());
    void report(const std::string& log) const;

private:
    std::vector<::testing::TestPartResult> failures_;
};

}  // namespace vek_test
