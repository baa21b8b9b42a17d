/*
 * Exercises start-up of the module table and the pruning of log files. Init functions and thread
 * bodies append to one event list under a lock, and the first test reads that list back once all
 * threads are joined, to see in which order the groups started. Refused registrations end the
 * process, so they run in child processes and are judged by exit status and output. The pruning
 * tests fill a temporary log directory with files whose names sort by age, then look at which
 * names are left.
 */
#include "core/module.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <thread>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/err_lib_error.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"
#include "tests/support/app_dir.h"

namespace {

std::mutex g_lock;
std::vector<std::string> g_events;
std::atomic<int> g_threads_ran{0};

void record(const std::string& event)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_events.push_back(event);
}

// An init function checks that every module started before it already has
// its thread: groups start in order, ids ascending within a group.
int checking_init(int id)
{
    // Each row is an id and the one predecessor whose thread must already exist; 0 means none. Id
    // 9 looks for 6, which has no init function and so leaves no init event of its own. Ids
    // without a row, such as 4, are recorded unchecked.
    static const int before[][2] = {{11, 0}, {13, 11}, {18, 13}, {9, 6}};
    for (const auto& b : before) {
        if (b[0] == id && b[1] != 0 && !mod_if_thread_created(b[1])) {
            record("thread " + std::to_string(b[1]) + " missing at init " + std::to_string(id));
        }
    }
    record("init " + std::to_string(id));
    return 0;
}

// Takes its name from the calling thread's id, so the event shows that the table already knows
// this thread when its body runs.
void* quick_body(void*)
{
    record(std::string("body ") + mod_if_get_name(mod_if_current_id()));
    ++g_threads_ran;
    return nullptr;
}

class ModuleTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared without the lock: the one test whose threads write here joins them before it
        // ends.
        g_events.clear();
        g_threads_ran = 0;
        mod_if_clear_table();
        mod_if_init_main_record();
    }
};

TEST_F(ModuleTable, StartsByGroupThenIdAndJoinsEveryThread)
{
    // Registered out of order, as main does.
    mod_if_register(13, 1, 1, "SCPI", checking_init, quick_body, MOD_POLICY_OTHER);
    mod_if_register(18, 1, 3, "dev_thread", checking_init, quick_body, MOD_POLICY_OTHER);
    mod_if_register(9, 4, 1, "ui_task", checking_init, quick_body, MOD_POLICY_OTHER);
    // The highest priority of the group, yet 11 comes first because of its id; the priority plays
    // no part in the expected order.
    mod_if_register(11, 1, 90, "key", checking_init, quick_body, MOD_POLICY_FIFO);
    mod_if_register(4, 2, 2, "Config", checking_init, quick_body, MOD_POLICY_OTHER);
    mod_if_register(6, 4, 1, "Config_assistant_voltage_overload", nullptr, quick_body,
                    MOD_POLICY_OTHER);
    mod_if_register(20, 5, 1, "never", checking_init, quick_body, MOD_POLICY_OTHER);

    mod_if_create_ipc();
    mod_if_start_groups();
    // After the join no module thread can still append, so g_events is read below without the
    // lock.
    mod_if_join_all();

    std::vector<std::string> inits;
    for (const auto& e : g_events) {
        // Body events are left out because threads run in no fixed order. A "thread N missing"
        // complaint is kept, so that it breaks the comparison below.
        if (e.rfind("init", 0) == 0 || e.rfind("thread", 0) == 0) {
            inits.push_back(e);
        }
    }
    // Group 1 gives 11, 13, 18, group 2 gives 4 and group 4 gives 9; 6 has a null init function
    // and is absent.
    EXPECT_EQ(inits, (std::vector<std::string>{"init 11", "init 13", "init 18", "init 4", "init 9"}));
    EXPECT_EQ(g_threads_ran, 6);  // group 5 never starts
    EXPECT_FALSE(mod_if_thread_created(20));
    // The name has 33 characters, more than the 15 a Linux thread name can hold, so it has to come
    // back uncut.
    EXPECT_EQ(std::count(g_events.begin(), g_events.end(),
                         std::string("body Config_assistant_voltage_overload")),
              1);

    int ids[MOD_TABLE_SIZE];
    int n = mod_if_get_registered_ids(ids);
    // Ids come back ascending, whatever the order of registration. Id 1 is the main record from
    // SetUp, and 20 is listed though its thread was never created.
    EXPECT_EQ(std::vector<int>(ids, ids + n), (std::vector<int>{1, 4, 6, 9, 11, 13, 18, 20}));
    for (int id = 1; id <= MOD_ID_MAX; ++id) {
        EXPECT_GT(mod_if_get_msgq(id), 0) << id;  // every id has a queue
    }
}

// A thread the table did not start gets the text "null" as its name, not a null pointer, and id 0
// gives the same.
TEST_F(ModuleTable, MainThreadAndOutsiders)
{
    EXPECT_EQ(mod_if_current_id(), MOD_ID_MAIN);
    EXPECT_STREQ(err_lib_current_module_name(), "Main Thread");
    std::string outside;
    std::thread t([&] { outside = mod_if_get_name(mod_if_current_id()); });
    t.join();
    EXPECT_EQ(outside, "null");
    EXPECT_STREQ(mod_if_get_name(0), "null");
}

using ModuleTableDeathTest = ModuleTable;

TEST_F(ModuleTableDeathTest, RefusedRegistrationsStopStartUp)
{
    // This style runs the child from a fresh start of the test program instead of a bare fork,
    // which matters once a process has had threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(mod_if_register(23, 1, 1, "x", nullptr, quick_body, 0), ::testing::ExitedWithCode(1),
                "Main Thread module error:23");
    EXPECT_EXIT(mod_if_register(-1, 1, 1, "x", nullptr, quick_body, 0), ::testing::ExitedWithCode(1),
                "Main Thread module error:-1");
    // 0 and 100 lie just outside the accepted range of 1 to 99. The pattern is empty because it is
    // matched against stderr, while these refusals print to stdout.
    for (int priority : {0, 100, -1}) {
        EXPECT_EXIT(
            {
                testing::internal::CaptureStdout();
                mod_if_register(13, 1, priority, "SCPI", nullptr, quick_body, 0);
            },
            ::testing::ExitedWithCode(1), "")
            << priority;
    }
    EXPECT_EXIT(
        {
            mod_if_register(13, 1, 1, "SCPI", nullptr, quick_body, 0);
            mod_if_register(13, 1, 1, "SCPI", nullptr, quick_body, 0);
        },
        ::testing::ExitedWithCode(1), "");
}

TEST(ModuleStdout, RefusalLinesAreWrittenOnce)
{
    // The lines go to stdout; a child process shows them exactly.
    const std::pair<int, const char*> cases[] = {
        {0, "The value of task priority should between 1 and 99!\n"},
        {100, "The value of task priority should between 1 and 99!\n"},
        {-1, "Registered module ID!\n"},  // -1: register id 13 twice
    };
    for (const auto& c : cases) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            mod_if_clear_table();
            // A negative first member selects the duplicate-id case; otherwise it is the priority
            // to register with.
            if (c.first < 0) {
                mod_if_register(13, 1, 1, "SCPI", nullptr, quick_body, 0);
                mod_if_register(13, 1, 1, "SCPI", nullptr, quick_body, 0);
            } else {
                mod_if_register(13, 1, c.first, "SCPI", nullptr, quick_body, 0);
            }
            // Reached when no registration was refused; status 0 then fails the parent's check,
            // and the child never goes on into the remaining tests.
            _exit(0);
        }
        // The parent must drop its own write end, or the read loop would never see end of file
        // after the child exits.
        close(fds[1]);
        std::string out;
        char buf[256];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof(buf))) > 0) {
            out.append(buf, static_cast<size_t>(n));
        }
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_EQ(out, c.second);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    }
}

class LogPruning : public ::testing::Test {
protected:
    // The index goes into the date and the suffix, so names sort in the order they are made: 4
    // files run from 20261200-101010.100 to 20261203-101010.103. The date has room for one digit,
    // so keep count at 10 or below.
    void make(const std::string& prefix, int count)
    {
        for (int i = 0; i < count; ++i) {
            char name[64];
            snprintf(name, sizeof(name), "%s2026120%d-101010.%d", prefix.c_str(), i, 100 + i);
            vek_test::write_file(dir.file("usr/log/") + name, "x");
        }
    }
    // Keeps the order list_dir returns; the callers take the front as the oldest name and so
    // depend on ascending order.
    std::vector<std::string> with_prefix(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const auto& n : vek_test::list_dir(dir.file("usr/log"))) {
            if (n.rfind(prefix, 0) == 0) {
                out.push_back(n);
            }
        }
        return out;
    }
    vek_test::temp_app_dir dir{false};
};

TEST_F(LogPruning, KeepsTheNewestOfEachSeverity)
{
    plat_set_app_dir(dir.path());
    make("Info_", 4);
    make("Warning_", 7);
    make("Error_", 3);
    vek_test::write_file(dir.file("usr/log/Other.log"), "x");
    mod_if_prune_all_logs();
    EXPECT_EQ(with_prefix("Info_"), (std::vector<std::string>{"Info_20261201-101010.101",
                                                              "Info_20261202-101010.102",
                                                              "Info_20261203-101010.103"}));
    // Of seven warnings the two oldest, .100 and .101, go, which leaves .102 in front. The three
    // error files are all kept.
    EXPECT_EQ(with_prefix("Warning_").size(), 5u);
    EXPECT_EQ(with_prefix("Warning_").front(), "Warning_20261202-101010.102");
    EXPECT_EQ(with_prefix("Error_").size(), 3u);
    EXPECT_EQ(with_prefix("Other").size(), 1u);
    plat_set_app_dir("");
}

TEST_F(LogPruning, FatalFilesStayUpToFifty)
{
    // Makes Fatal_1000 to Fatal_1050, one more than the limit, so just Fatal_1000 has to go. Four
    // digits throughout keep name order equal to number order.
    for (int i = 0; i < 51; ++i) {
        vek_test::write_file(dir.file("usr/log/Fatal_") + std::to_string(1000 + i), "x");
    }
    mod_if_prune_logs(dir.file("usr/log/Fatal_"), 50);
    std::vector<std::string> left = with_prefix("Fatal_");
    ASSERT_EQ(left.size(), 50u);
    EXPECT_EQ(left.front(), "Fatal_1001");
}

}  // namespace
