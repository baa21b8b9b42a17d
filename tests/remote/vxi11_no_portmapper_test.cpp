// Without a port mapper the instrument runs on without VXI-11. The built
// instrument runs in network and mount namespaces of its own, where no port
// mapper can be reached (loopback down, /run empty); the machine's port
// mapper is not touched.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/app_dir.h"

namespace {

// Exit status with which the child tells the parent that the namespaces or mounts were refused; it
// differs from the 127 used when setup or exec fails, so only this case skips the test.
constexpr int kNoNamespaces = 77;

// Rereads the whole file every 20 ms until the text turns up. A file that is not there yet reads
// as empty and so counts as not found; a timeout of 0 returns false without reading.
bool wait_for(const std::string& path, const std::string& text, int timeout_ms)
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
        if (vek_test::read_file(path).find(text) != std::string::npos) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

TEST(Vxi11WithoutPortMapper, InstrumentRunsOnWithoutVxi11)
{
    vek_test::temp_app_dir dir(true);
    const std::string exe = dir.file("vek_awg");
    ASSERT_EQ(link((std::string(VEK_APP_DIR) + "/vek_awg").c_str(), exe.c_str()), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int out = open(dir.file("stdout.txt").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        int err = open(dir.file("stderr.txt").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        if (out < 0 || err < 0 || chdir(dir.path().c_str()) != 0) {
            _exit(127);
        }
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // The order matters: the private remount keeps the tmpfs on /run from propagating back to
        // the machine's mounts, and it must come after the child has left the shared mount
        // namespace.
        if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/run", "tmpfs", 0, nullptr) != 0) {
            _exit(kNoNamespaces);
        }
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }

    const std::string err = dir.file("stderr.txt");
    int status = 0;
    bool ended = false;
    bool refused = false;
    // Up to 1000 rounds of 20 ms, so about 20 s at least, cut short by the message or by the
    // child's end.
    for (int i = 0; i < 1000 && !ended && !refused; ++i) {
        ended = waitpid(pid, &status, WNOHANG) == pid;
        refused = vek_test::read_file(err).find("VXI-11 is not available") != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // A child already reaped in the loop must not be waited for again, so the second waitpid runs
    // only if ended is false; either call leaves its result in status.
    if (ended || waitpid(pid, &status, WNOHANG) == pid) {
        if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespaces) {
            GTEST_SKIP() << "no permission for network and mount namespaces";
        }
        FAIL() << "the instrument ended: " << vek_test::read_file(err);
    }
    EXPECT_TRUE(refused) << vek_test::read_file(err);
    EXPECT_NE(vek_test::read_file(err).find("unable to register (DEVICE_ASYNC, DEVICE_ASYNC_VERSION, udp)."),
              std::string::npos);

    // The rest runs on: still alive, and an orderly stop cleans up.
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0);
    kill(pid, SIGTERM);
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A death by the signal itself would fail here: the instrument has to handle SIGTERM and exit
    // with 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(wait_for(dir.file("stdout.txt"), "Clean Up Over!", 1000));
}

}  // namespace
