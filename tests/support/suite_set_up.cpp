/*
 * Runs a set-up with its GoogleTest results diverted into an array, keeps those that failed, and
 * raises them again in each test that asks for them.
 */
#include "tests/support/suite_set_up.h"

#include <gtest/gtest-spi.h>

namespace vek_test {

void suite_set_up::run(void (*set_up)())
{
    failures_.clear();
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter keep(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        // Failures raised on this thread are diverted; one raised on another thread still goes to
        // the usual reporter.
        set_up();
    }
    for (int i = 0; i < results.size(); ++i) {
        if (results.GetTestPartResult(i).failed()) {
            failures_.push_back(results.GetTestPartResult(i));
        }
    }
}

void suite_set_up::report(const std::string& log) const
{
    for (const ::testing::TestPartResult& failure : failures_) {
        ADD_FAILURE_AT(failure.file_name() != nullptr ? failure.file_name() : "", failure.line_number())
            << "in the suite's set-up: " << failure.message();
    }
    if (!failures_.empty()) {
        // FAIL is fatal, so a caller that wraps report() in ASSERT_NO_FATAL_FAILURE returns here.
        FAIL() << "the suite's set-up failed; the log:\n" << log;
    }
}

}  // namespace vek_test
