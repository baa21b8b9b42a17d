/*
 * Checks the text that error reports print to stdout, along with their return values and the names
 * they extend. The prefix of a report depends on the calling thread, so most tests first clear the
 * shared module table and register the main record; one test reports from a thread outside the
 * table instead. Stdout is captured around the call and compared whole, so a changed space or
 * newline fails too. The fatal report runs in a death test, because it ends the process.
 */
#include "core/err_lib_error.h"

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/module.h"
#include "core/vek_os.h"

namespace {

// Runs a report inside a task thread named "SCPI" and returns its stdout.
std::string in_scpi_task(void (*report)())
{
    // The task entry is a plain function pointer, so its lambda can't capture report; a static
    // local is reachable without a capture. It must be set before the groups start.
    static void (*pending)() = nullptr;
    pending = report;
    mod_if_clear_table();
    mod_if_init_main_record();
    mod_if_register(MOD_ID_SCPI, 1, 1, "SCPI", nullptr,
                    [](void*) -> void* {
                        pending();
                        return nullptr;
                    },
                    MOD_POLICY_OTHER);
    // Capturing spans start to join, so the whole report is written before the text is fetched.
    testing::internal::CaptureStdout();
    mod_if_start_groups();
    mod_if_join_all();
    return testing::internal::GetCapturedStdout();
}

TEST(ErrLib, ReportsNameTheCallingTask)
{
    EXPECT_EQ(in_scpi_task([] { EXPECT_EQ(err_lib_pointer_error("p"), -14); }),
              "SCPI module error:pointer-type:p\n");
    EXPECT_EQ(in_scpi_task([] { EXPECT_EQ(err_lib_invalid_parameter("bad"), -13); }),
              "SCPI module error:invalid parameter-type:bad\n");
    EXPECT_EQ(in_scpi_task([] {
                  std::string name = "freq";
                  err_lib_invalid_parameter_int(name, 7);
                  EXPECT_EQ(name, "freq:7");
              }),
              "SCPI module error:invalid parameter-type:freq:7\n");
}

TEST(ErrLib, NamingVariantsAppendToTheCallersName)
{
    mod_if_clear_table();
    mod_if_init_main_record();
    testing::internal::CaptureStdout();
    std::string name = "ch";
    err_lib_invalid_parameter_int(name, -100);
    // The name is both input and output: the first call left "ch:-100", so this one appends to
    // that and gives "ch:-100:-100".
    err_lib_invalid_parameter_int(name, -100);
    std::string file = "path";
    err_lib_invalid_parameter_text(file, "a.bin");
    err_lib_print_error("plain");
    err_lib_report("custom", "x");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Main Thread module error:invalid parameter-type:ch:-100\n"
              "Main Thread module error:invalid parameter-type:ch:-100:-100\n"
              "Main Thread module error:invalid parameter-type:path:a.bin\n"
              "Main Thread module error:plain\n"
              "Main Thread module error:custom-type:x\n");
    EXPECT_EQ(name, "ch:-100:-100");
}

TEST(ErrLib, OutsideTheTableTheNameIsNull)
{
    std::string out;
    // This thread never gets a record in the table, which is what makes the prefix "null". Joining
    // before the comparison makes out complete and visible here.
    std::thread t([&] {
        testing::internal::CaptureStdout();
        err_lib_mode_error("m");
        out = testing::internal::GetCapturedStdout();
    });
    t.join();
    EXPECT_EQ(out, "null module error:mode-type:m\n");
}

TEST(ErrLib, TimeStampInMilliseconds)
{
    gos_monotonic_time_t before;
    gos_get_monotonic_time(&before);
    testing::internal::CaptureStdout();
    err_lib_print_time_ms("mod_mount_new_datafs--");
    std::string out = testing::internal::GetCapturedStdout();
    gos_monotonic_time_t after;
    gos_get_monotonic_time(&after);
    const std::string head = "mod_mount_new_datafs-- = ";
    // Asserted, because the substr and stoll below would throw on text that is too short or has no
    // number.
    ASSERT_EQ(out.rfind(head, 0), 0u) << out;
    long long ms = std::stoll(out.substr(head.size()));
    // Both bounds drop the part below a millisecond: 5 s and 1999 us give 5001. That is why
    // equality is allowed at either end.
    long long expected = before.seconds * 1000 + before.microseconds / 1000;
    EXPECT_GE(ms, expected);
    EXPECT_LE(ms, after.seconds * 1000 + after.microseconds / 1000);  // the same clock
    EXPECT_EQ(out.back(), '\n');
}

TEST(ErrLib, KindTable)
{
    EXPECT_STREQ(err_lib_kind_name(0), "pointer");
    EXPECT_STREQ(err_lib_kind_name(1), "invalid parameter");
    EXPECT_STREQ(err_lib_kind_name(2), "mode");
    EXPECT_STREQ(err_lib_kind_name(3), "");
    EXPECT_TRUE(err_lib_is_null(nullptr));
}

TEST(ErrLibDeathTest, ModuleFatalReportsOnceAndStops)
{
    // In this style the child process runs the test from its beginning, so it sets up its own
    // table and inherits no threads from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    mod_if_clear_table();
    mod_if_init_main_record();
    EXPECT_EXIT(err_lib_module_fatal(7), ::testing::ExitedWithCode(1), "Main Thread module error:7");
}

}  // namespace
