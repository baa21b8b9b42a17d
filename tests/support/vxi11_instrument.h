// Test support: a fixture base for tests of the built instrument over
// VXI-11. The suite holds the port-mapper lock; start() runs the instrument
// in its folder (made on first use) until VXI-11 serves, up to 5 attempts,
// and opens a link; stop() closes it and expects a clean exit.
#pragma once

#include <netinet/in.h>
#include <rpc/pmap_clnt.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "remote/vxi11_main.h"
#include "tests/support/app_dir.h"
#include "tests/support/instrument_files.h"
#include "tests/support/vxi11_client.h"

namespace vek_test {

template <class Base = ::testing::Test>
class vxi11_instrument_test : public Base {
protected:
    static void SetUpTestSuite()
    {
        lock_fd = lock_port_mapper();
        ASSERT_GE(lock_fd, 0);
        pmap_set(VXI11_DEVICE_CORE, VXI11_VERSION, IPPROTO_TCP, 1);
    }
    static void TearDownTestSuite() { release_port_mapper(lock_fd); }

    void start()
    {
        if (!dir) {
            dir = std::make_unique<temp_app_dir>(true);
        }
        for (int attempt = 0; attempt < 5 && port == 0; ++attempt) {
            // The output of an earlier start must not answer the waits.
            std::remove(dir->file("stdout.txt").c_str());
            std::remove(dir->file("stderr.txt").c_str());
            proc = std::make_unique<instrument_process>(*dir);
            port = start_serving(*proc);
            if (port == 0) {
                proc->stop(SIGTERM);
            }
        }
        ASSERT_NE(port, 0) << proc->stderr_text();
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

    // The menu-code updates the instrument has printed so far: the update
    // hook stays unregistered until the front panel exists.
    size_t menu_updates()
    {
        return count_of(proc->stdout_text() + proc->stderr_text(), "Please register SCPI update window function!");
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

    std::unique_ptr<temp_app_dir> dir;
    std::unique_ptr<instrument_process> proc;
    int port = 0;
    vxi11_client_t client;
    static inline int lock_fd = -1;
};

}  // namespace vek_test
