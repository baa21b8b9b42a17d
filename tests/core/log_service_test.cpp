#include "core/nlog_lib.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/module.h"
#include "core/vek_os.h"
#include "tests/support/app_dir.h"

namespace {

int g_init_count = 0;

int init_log_module(int id)
{
    g_init_count = nlog_init(id);
    return 0;
}

// The log task runs once per test program (module 22), as a build that
// registers it would run it.
class log_environment : public ::testing::Environment {
public:
    void SetUp() override
    {
        message_set_id_wait_step_ms(1);
        mod_if_clear_table();
        mod_if_init_main_record();
        mod_if_register(NLOG_MODULE_ID, 4, 1, "nlog", init_log_module, nlog_task_main,
                        MOD_POLICY_OTHER);
        mod_if_create_ipc();
        mod_if_start_groups();
    }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new log_environment);

bool eventually(const std::function<bool()>& done)
{
    for (int i = 0; i < 5000; ++i) {
        if (done()) {
            return true;
        }
        gos_usleep(1000);
    }
    return done();
}

// Returns once the log task has handled every request posted before: it
// handles them in order, and the console added and removed here (category 4,
// standard error) shows when it got that far.
void sync_with_log_task()
{
    ASSERT_EQ(nlog_add_output(4, NLOG_KIND_CONSOLE, NLOG_STDERR), 0);
    ASSERT_TRUE(eventually([] { return nlog_get_output_enabled(4, NLOG_KIND_CONSOLE, NLOG_STDERR) == 1; }));
    ASSERT_EQ(nlog_remove_output(4, NLOG_KIND_CONSOLE, NLOG_STDERR), 0);
    ASSERT_TRUE(eventually([] { return nlog_get_output_enabled(4, NLOG_KIND_CONSOLE, NLOG_STDERR) == 0; }));
}

// Posts one log record to the category, as the log task receives them.
void post_record(int category, const std::string& message, const char* a = "a",
                 const char* b = "b", int number = 7)
{
    auto* r = new nlog_request_t();
    r->type = NLOG_REQ_RECORD;
    r->category = category;
    r->text_a = a;
    r->text_b = b;
    r->number = number;
    snprintf(r->message, sizeof(r->message), "%s", message.c_str());
    message_send_t to_log(NLOG_MODULE_ID);
    ASSERT_EQ(to_log.send_async(message_wait_for_id(&nlog_lib_msg_t::id_holder), &r, sizeof(r)), 0);
}

// Every record line is 1000 bytes: the 21-byte head "[b],[a]:<><><7>:<><>\n"
// and a 979-byte message that starts with its number. Six lines fill the
// 6144-byte buffer; the seventh sends them out.
const size_t kLine = 1000;

std::string message_of(int n)
{
    char head[16];
    snprintf(head, sizeof(head), "line %05d ", n);
    std::string m = head;
    m.resize(kLine - 21, 'x');
    return m;
}

std::string lines(int first, int count)
{
    std::string text;
    for (int n = first; n < first + count; ++n) {
        text += "[b],[a]:<><><7>:<><>\n" + message_of(n);
    }
    return text;
}

void post_lines(int category, int first, int count)
{
    for (int n = first; n < first + count; ++n) {
        post_record(category, message_of(n));
    }
}

std::string file(const std::string& dir, int n)
{
    return vek_test::read_file(dir + "app" + std::to_string(n) + ".log");
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(LogService, InitSwitchesEveryRegisteredModule)
{
    EXPECT_EQ(g_init_count, 2);  // the main thread and the log task
    EXPECT_EQ(nlog_get_module_enabled(MOD_ID_MAIN), 0);
    EXPECT_EQ(nlog_get_module_enabled(MOD_ID_CONFIG), 0);  // not registered
    // Every category starts with an enabled console on standard output.
    for (int c = 0; c < NLOG_CATEGORIES; ++c) {
        EXPECT_EQ(nlog_get_output_enabled(c, NLOG_KIND_CONSOLE, NLOG_STDOUT), 1) << c;
    }
}

TEST(LogService, PrintOnlyForSwitchedOnModules)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(nlog_print("", "", 0, "", "", "", "off %d", 1), 0);
    nlog_set_module_enabled(MOD_ID_MAIN, true);
    EXPECT_EQ(nlog_print("", "", 0, "", "", "", "on %d", 2), 4);
    nlog_set_module_enabled(MOD_ID_CONFIG, true);  // no switch: ignored
    EXPECT_EQ(nlog_get_module_enabled(MOD_ID_CONFIG), 0);
    nlog_set_module_enabled(MOD_ID_MAIN, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "on 2\n");
}

TEST(LogService, RecordLineOnTheConsole)
{
    testing::internal::CaptureStdout();
    auto* r = new nlog_request_t();
    r->type = NLOG_REQ_RECORD;
    r->category = 3;
    r->text_a = "file.cpp";
    r->text_b = "WARN";
    r->number = 42;
    strcpy(r->text_c, "C");
    strcpy(r->text_d, "D");
    strcpy(r->text_e, "E");
    memset(r->text_f, 'F', sizeof(r->text_f));  // no terminator: cut at the field
    strcpy(r->message, "hello");
    ASSERT_EQ(message_send_t(NLOG_MODULE_ID)
                  .send_async(message_wait_for_id(&nlog_lib_msg_t::id_holder), &r, sizeof(r)),
              0);
    sync_with_log_task();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[WARN],[file.cpp]:<C><D><42>:<E><" + std::string(100, 'F') + ">\nhello");
}

// Ten files of at most 61440 bytes; when the tenth is full, the next text
// empties and rewrites file 1 while files 2 to 10 keep theirs.
TEST(LogService, FilesRotateWithinTenFiles)
{
    vek_test::temp_app_dir app(false);
    std::string dir = app.path() + "usr/log/ring";  // missing: made by the service
    ASSERT_EQ(nlog_set_output_enabled(0, false, NLOG_KIND_CONSOLE, NLOG_STDOUT), 0);
    ASSERT_EQ(nlog_add_output(0, NLOG_KIND_FILE, dir.c_str(), "app.log"), 0);
    dir += "/";
    sync_with_log_task();
    ASSERT_TRUE(exists(dir));

    // Six lines stay in the buffer; the seventh sends them to file 1.
    post_lines(0, 0, 6);
    sync_with_log_task();
    EXPECT_TRUE(vek_test::list_dir(dir).empty());
    post_lines(0, 6, 1);
    sync_with_log_task();
    EXPECT_EQ(file(dir, 1), lines(0, 6));

    // Each file takes ten writes of six lines (60000 bytes); the eleventh
    // would pass 61440 and goes to the next file.
    post_lines(0, 7, 606 - 7);
    sync_with_log_task();
    std::vector<std::string> before;
    for (int f = 1; f <= 10; ++f) {
        before.push_back(file(dir, f));
        EXPECT_EQ(before.back(), lines(60 * (f - 1), 60)) << f;
    }

    post_lines(0, 606, 1);
    sync_with_log_task();
    EXPECT_EQ(file(dir, 1), lines(600, 6));
    for (int f = 2; f <= 10; ++f) {
        EXPECT_EQ(file(dir, f), before[static_cast<size_t>(f - 1)]) << f;
    }
    EXPECT_EQ(vek_test::list_dir(dir).size(), 10u);  // no file 11 left behind

    ASSERT_EQ(nlog_remove_output(0, NLOG_KIND_FILE, dir.c_str()), 0);
    ASSERT_EQ(nlog_set_output_enabled(0, true, NLOG_KIND_CONSOLE, NLOG_STDOUT), 0);
    sync_with_log_task();
}

// A flush writes the buffer once a file exists; a file that cannot be made
// or written keeps the gathered text for the next attempt.
TEST(LogService, FlushAndFailedWrites)
{
    vek_test::temp_app_dir app(false);
    std::string dir = app.path();
    ASSERT_EQ(nlog_set_output_enabled(1, false, NLOG_KIND_CONSOLE, NLOG_STDOUT), 0);
    ASSERT_EQ(nlog_add_output(1, NLOG_KIND_FILE, dir.c_str(), "app.log"), 0);
    ASSERT_EQ(mkdir((dir + "app1.log").c_str(), 0755), 0);  // file 1 cannot be created

    post_lines(1, 0, 6);
    ASSERT_EQ(nlog_flush(1), 0);  // no file yet: nothing to do
    post_lines(1, 6, 1);          // the write fails: the six lines stay
    sync_with_log_task();
    EXPECT_EQ(vek_test::list_dir(dir).size(), 1u);

    ASSERT_EQ(rmdir((dir + "app1.log").c_str()), 0);
    post_lines(1, 7, 1);  // the next overflow writes them
    sync_with_log_task();
    EXPECT_EQ(file(dir, 1), lines(0, 6));

    ASSERT_EQ(nlog_flush(1), 0);
    sync_with_log_task();
    EXPECT_EQ(file(dir, 1), lines(0, 6) + lines(7, 1));

    ASSERT_EQ(nlog_remove_output(1, NLOG_KIND_FILE, dir.c_str()), 0);
    ASSERT_EQ(nlog_set_output_enabled(1, true, NLOG_KIND_CONSOLE, NLOG_STDOUT), 0);
    sync_with_log_task();
}

// One file set per directory and category; outputs are switched and removed
// by name.
TEST(LogService, OutputsByCategoryAndName)
{
    vek_test::temp_app_dir app(false);
    std::string dir = app.path() + "set";
    ASSERT_EQ(nlog_add_output(2, NLOG_KIND_FILE, dir.c_str(), "app.log"), 0);
    ASSERT_EQ(nlog_add_output(2, NLOG_KIND_FILE, (dir + "/").c_str(), "other.log"), 0);
    ASSERT_EQ(nlog_add_output(3, NLOG_KIND_FILE, dir.c_str(), "app.log"), 0);
    ASSERT_EQ(nlog_add_output(2, NLOG_KIND_CONSOLE, NLOG_STDOUT), 0);  // already there
    sync_with_log_task();

    EXPECT_EQ(nlog_get_output_enabled(2, NLOG_KIND_FILE, dir.c_str()), 1);
    EXPECT_EQ(nlog_set_output_enabled(2, false, NLOG_KIND_FILE, dir.c_str()), 0);
    EXPECT_EQ(nlog_get_output_enabled(2, NLOG_KIND_FILE, dir.c_str()), 0);
    EXPECT_EQ(nlog_get_output_enabled(3, NLOG_KIND_FILE, dir.c_str()), 1);  // independent
    EXPECT_NE(nlog_set_output_enabled(2, true, NLOG_KIND_FILE, (dir + "x").c_str()), 0);
    EXPECT_EQ(nlog_get_output_enabled(1, NLOG_KIND_FILE, dir.c_str()), 0);

    // One removal leaves no file set behind in category 2; the same for the
    // console, which was not added twice.
    ASSERT_EQ(nlog_remove_output(2, NLOG_KIND_FILE, dir.c_str()), 0);
    ASSERT_EQ(nlog_remove_output(2, NLOG_KIND_CONSOLE, NLOG_STDOUT), 0);
    sync_with_log_task();
    EXPECT_NE(nlog_set_output_enabled(2, true, NLOG_KIND_FILE, dir.c_str()), 0);
    EXPECT_EQ(nlog_get_output_enabled(2, NLOG_KIND_CONSOLE, NLOG_STDOUT), 0);
    EXPECT_EQ(nlog_get_output_enabled(3, NLOG_KIND_FILE, dir.c_str()), 1);

    ASSERT_EQ(nlog_add_output(2, NLOG_KIND_CONSOLE, NLOG_STDOUT), 0);
    ASSERT_EQ(nlog_remove_output(3, NLOG_KIND_FILE, dir.c_str()), 0);
    sync_with_log_task();
    EXPECT_EQ(nlog_get_output_enabled(2, NLOG_KIND_CONSOLE, NLOG_STDOUT), 1);
}

// A request that could not be sent answers below 0 and changes nothing.
TEST(LogService, RequestThatWasNotSentAnswersFailure)
{
    ASSERT_EQ(nlog_get_output_enabled(4, NLOG_KIND_CONSOLE, NLOG_STDOUT), 1);
    gos_msgsnd_fail_next(1);
    EXPECT_LT(nlog_remove_output(4, NLOG_KIND_CONSOLE, NLOG_STDOUT), 0);
    gos_msgsnd_fail_next(0);
    sync_with_log_task();  // after anything that was queued
    EXPECT_EQ(nlog_get_output_enabled(4, NLOG_KIND_CONSOLE, NLOG_STDOUT), 1);
}

TEST(LogService, OutOfBoundsRequestsAreRefused)
{
    std::string long_dir(99, 'd');
    EXPECT_EQ(nlog_add_output(5, NLOG_KIND_CONSOLE, NLOG_STDOUT), -13);
    EXPECT_EQ(nlog_add_output(-1, NLOG_KIND_CONSOLE, NLOG_STDOUT), -13);
    EXPECT_EQ(nlog_add_output(0, 2, NLOG_STDOUT), -13);
    EXPECT_EQ(nlog_add_output(0, NLOG_KIND_CONSOLE, 2), -13);
    EXPECT_EQ(nlog_add_output(0, NLOG_KIND_FILE, "", "app.log"), -13);
    EXPECT_EQ(nlog_add_output(0, NLOG_KIND_FILE, long_dir.c_str(), "app.log"), -13);
    EXPECT_EQ(nlog_add_output(0, NLOG_KIND_FILE, "/tmp/x", "a.b.log"), -13);
    EXPECT_EQ(nlog_add_output(0, NLOG_KIND_FILE, "/tmp/x", std::string(100, 'n').c_str()), -13);
    EXPECT_EQ(nlog_flush(NLOG_CATEGORIES), -13);
    EXPECT_EQ(nlog_remove_output(0, NLOG_KIND_FILE, nullptr), -13);
}

}  // namespace
