// A host-side simulator program (tools/usbtmc_host, tools/gpib_host) run as
// a child process and driven line by line: each command line written to it
// gives one answer line.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace vek_test {

class sim_host_process {
public:
    // Starts tools/<tool> of the build tree on the node's socket path and
    // returns its first line ("LISTENING ..." or "READY ...").
    std::string start(const std::string& tool, const std::string& socket_path)
    {
        std::string exe = std::string(VEK_BINARY_DIR) + "/tools/" + tool;
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) {
            return "";
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<char*> argv = {const_cast<char*>(exe.c_str()),
                                   const_cast<char*>(socket_path.c_str()), nullptr};
        int rc = posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        to_ = in[1];
        from_ = out[0];
        if (rc != 0) {
            pid_ = -1;
            return "";
        }
        return read_line(5000);
    }

    ~sim_host_process()
    {
        if (to_ >= 0) {
            close(to_);  // end of input: the program quits
        }
        if (pid_ > 0) {
            int st;
            for (int i = 0; i < 200 && waitpid(pid_, &st, WNOHANG) == 0; ++i) {
                usleep(10 * 1000);
                if (i == 100) {
                    kill(pid_, SIGKILL);
                }
            }
        }
        if (from_ >= 0) {
            close(from_);
        }
    }

    // Sends one command line and returns its answer line ("" when none came
    // within the time).
    std::string command(const std::string& line, int timeout_ms = 20000)
    {
        std::string text = line + "\n";
        if (write(to_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            return "";
        }
        return read_line(timeout_ms);
    }

private:
    std::string read_line(int timeout_ms)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        for (;;) {
            size_t nl = buffer_.find('\n');
            if (nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd p{from_, POLLIN, 0};
            if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                return "";
            }
            char chunk[4096];
            ssize_t n = read(from_, chunk, sizeof(chunk));
            if (n <= 0) {
                return "";
            }
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }

    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    std::string buffer_;
};

}  // namespace vek_test
