// The fixed console lines: each comes out byte for byte as formatted, with
// the colour codes of its kind, on the stream it belongs to.
#include "core/console_line.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace {

// The call is wrapped in a function because console_line takes a variable number of arguments,
// which a table row could not hold as plain data.
struct line_case_t {
    const char* what;
    std::function<void()> print;
    std::string expected;
};

TEST(ConsoleLine, FixedLinesComeOutByteForByteWithTheirColours)
{
    // The kind macros are string literals joined in front of the format, so the first arguments
    // fill the prefix: in the first row the function name and 225 go there, and only 40 is left
    // for the percent.
    const line_case_t cases[] = {
        {"information line",
         [] { console_line(CONSOLE_INFO "percent = %d\n", "cali_change_calibrate_progress_percent", 225, 40); },
         "\33[34m[INFO]:\33[0mcali_change_calibrate_progress_percent():line=225:percent = 40\n"},
        {"warning line", [] { console_line(CONSOLE_WARN "state=%d!\n", "deal_get_message", 173, 7); },
         "\33[33m[WARNNING]:\33[0mdeal_get_message():line=173:state=7!\n"},
        {"red error line, five-digit line number",
         [] { console_line(CONSOLE_ERROR " wave=%d error!\n", "Config", "deal_message", 122, 2); },
         "\33[31mError[module:\33[0mConfig\33[31m func:\33[0mdeal_message\33[31m line:\33[0m00122\33[31m]:: \33[0m "
         "wave=2 error!\n"},
        {"red error head with the caller's own tail",
         [] {
             // This head leaves the line number and the closing bracket to the caller, so 263 is
             // printed as it is, while CONSOLE_ERROR pads 122 to 00122.
             console_line(CONSOLE_ERROR_HEAD "%d\33[31m]\33[0m%s\n", "SCPI", "scpi_lib_update_window", 263,
                          "Please register SCPI update window function!");
         },
         "\33[31mError[module:\33[0mSCPI\33[31m func:\33[0mscpi_lib_update_window\33[31m line:\33[0m263\33[31m]"
         "\33[0mPlease register SCPI update window function!\n"},
        {"plain line without a line break", [] { console_line("path:%s stat is error!", "/no/such"); },
         "path:/no/such stat is error!"},
        {"line longer than the short buffer",
         [] { console_line("cmd_parameters = %s\n", std::string(3000, 'A').c_str()); },
         "cmd_parameters = " + std::string(3000, 'A') + "\n"},
    };
    for (const line_case_t& c : cases) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        c.print();
        // Both captures are running while the line is printed, so text on the wrong stream is
        // caught too. Standard error is collected first, before any check can report a failure.
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.expected) << c.what;
        EXPECT_EQ(err, "") << c.what;
    }
}

// The counterpart of the test above: the text must appear on standard error without colour codes,
// and standard output must stay empty.
TEST(ConsoleLine, StderrLinesGoToStandardErrorOnly)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    console_line_stderr("**ERROR: %d, \"%s\"\n", -113, "Undefined header");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(err, "**ERROR: -113, \"Undefined header\"\n");
}

}  // namespace
