// Test support: a fixture base for tests of the built instrument over
// VXI-11. The suite may use the port mapper (lock_port_mapper); start()
// runs the instrument in its folder (made on first use) until VXI-11 serves
// (start_instrument) and opens a link, and when it does not, fails the test
// with the instrument's log and ends it (by an exception, which GoogleTest
// reports, so the test does not go on against no instrument); stop()
// closes it and expects a clean exit.
#pragma once

#include <signal.h>
#include <sys/wait.h>

#include <memory>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/app_dir.h"
#include "tests/support/instrument_files.h"
#include "tests/support/vxi11_client.h"

namespace vek_test {

template <class Base = ::testing::Test>
class vxi11_instrument_test : public Base {
protected:
    static void SetUpTestSuite() { lock_fd = lock_port_mapper(); }
    static void TearDownTestSuite() { release_port_mapper(lock_fd); }

    void start()
    {
        ASSERT_GE(lock_fd, 0);
        if (!dir) {
            dir = std::make_unique<temp_app_dir>(true);
        }
        if (port == 0) {
            port = start_instrument(*dir, proc).tcp;
        }
        if (port == 0) {
            ADD_FAILURE() << "the instrument did not start; its log:\n" << proc->stderr_text();
            proc.reset();  // it has ended: nothing for stop() to check
            throw start_failed();
        }
        ASSERT_TRUE(client.connect("tcp", port));
        ASSERT_EQ(client.open_link(), 0);
    }

    // Nothing to do when no instrument runs (never started, or stopped).
    void stop()
    {
        if (!proc) {
            return;
        }
        client.close_link();
        client.disconnect();
        int status = proc->stop(SIGTERM);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << proc->stderr_text();
        proc.reset();
        port = 0;
    }

    // The window updates the front panel has handled so far: each prints its
    // line with the update id. Counted once the front panel has started
    // (it takes the updates from then on) and has handled every update
    // sent before: the remote key is handled after them, before its
    // command answers.
    size_t menu_updates()
    {
        EXPECT_TRUE(proc->wait_for_output("$Task start:: UI", 60000)) << proc->stderr_text();
        w("$$SY_FP 0");
        EXPECT_EQ(q("*OPC?"), "1\n");
        return count_of(proc->stdout_text() + proc->stderr_text(), "update_id = ");
    }

    // Waits for an autosave that holds every change made so far: "*OPC?"
    // answers once the commands before it are done, and a save logged after
    // that writes them. The autosave runs some seconds after the start and
    // then once a minute, so when one came amid the commands this waits for
    // the next. The minute is counted in half-second rounds of the assistant
    // task, which each also wait for the Config task, and a save ends with a
    // system-wide flush: on a loaded sanitizer run one save was not seen within
    // 150 s, so the bound is five minutes.
    void wait_for_autosave()
    {
        ASSERT_EQ(q("*OPC?"), "1\n");
        const size_t saves = count_of(proc->stdout_text() + proc->stderr_text(), kSettingsSaved);
        ASSERT_TRUE(proc->wait_for_output(kSettingsSaved, saves + 1, 300000)) << proc->stderr_text();
    }

    // Restarts on the settings held now: waits for the autosave that holds
    // them, stops, sets the power-on choice to the last settings and starts.
    void restart_with_last_settings()
    {
        ASSERT_NO_FATAL_FAILURE(wait_for_autosave());
        stop();
        write_file(dir->file("usr/config/VEK_usr_system_info.xml"),
                   "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>Last"
                   "</Power_On></Device></VEK_usr_system_info>\n");
        start();
    }

    std::string q(const std::string& text) { return client.query(text); }
    void w(const std::string& text) { ASSERT_EQ(client.write(text), 0) << text; }
    // The next count queued errors have this code, and then the queue is
    // empty; what names the case in a failure.
    void expect_errors(const std::string& what, int code, int count)
    {
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(q("SYST:ERR?").rfind(std::to_string(code) + ",", 0), 0u) << what;
        }
        EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n") << what;
    }

    struct start_failed : std::runtime_error {
        start_failed() : std::runtime_error("the instrument did not start") {}
    };
    static constexpr const char* kSettingsSaved = "settings saved to";

    std::unique_ptr<temp_app_dir> dir;
    std::unique_ptr<instrument_process> proc;
    int port = 0;
    vxi11_client_t client;
    static inline int lock_fd = -1;
};

}  // namespace vek_test
