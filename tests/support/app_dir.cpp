#include "tests/support/app_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace vek_test {

namespace {

// A ThreadSanitizer report of the instrument fails the test that ran it,
// whatever the test checks of its exit.
void expect_no_race_report(const std::string& err)
{
    for (const char* mark : {"WARNING: ThreadSanitizer:", "ERROR: ThreadSanitizer:"}) {
        size_t at = err.find(mark);
        if (at != std::string::npos) {
            ADD_FAILURE() << "the instrument reported:\n" << err.substr(at, 6000);
            return;
        }
    }
}

// The folders the program's end removes after a pass (the test's thread
// alone names and removes them).
std::vector<std::string>& kept_folders()
{
    static std::vector<std::string>* kept = new std::vector<std::string>;  // used at the program's end
    return *kept;
}

}  // namespace

temp_app_dir::temp_app_dir(bool with_app_files)
{
    std::string base = std::string(VEK_BINARY_DIR) + "/test_tmp";
    fs::create_directories(base);
    std::string tmpl = base + "/app_XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    char* made = mkdtemp(buf.data());
    path_ = std::string(made ? made : tmpl.c_str()) + "/";
    if (with_app_files) {
        fs::copy(std::string(VEK_SOURCE_DIR) + "/app_files", path_,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
}

temp_app_dir::~temp_app_dir()
{
    // A failed test's folder (its logs, settings and simulation state) stays
    // to be read.
    if (::testing::Test::HasFailure()) {
        std::fprintf(stderr, "kept for reading: %s\n", path_.c_str());
        return;
    }
    std::error_code ec;
    fs::remove_all(path_, ec);
}

const temp_app_dir& program_app_dir(bool with_app_files)
{
    const temp_app_dir* dir = new temp_app_dir(with_app_files);  // the tasks use it until the end
    remove_at_end_if_passed(dir->path());
    return *dir;
}

void remove_at_end_if_passed(const std::string& folder) { kept_folders().push_back(folder); }

void remove_kept_folders(bool passed)
{
    std::vector<std::string>& kept = kept_folders();
    if (kept.empty()) {
        return;
    }
    if (!passed) {
        for (const std::string& path : kept) {
            std::fprintf(stderr, "kept for reading: %s\n", path.c_str());
        }
        return;
    }
    // The tasks write into the folders until this process ends, and could
    // make one again while it goes: a shell of its own removes them once
    // its input ends, which is when this process has ended.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = {"sh", "-c", "cat >/dev/null; exec rm -rf -- \"$@\"", "sh"};
    words.insert(words.end(), kept.begin(), kept.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(&word[0]);
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);  // the write end stays open until the end
    kept.clear();
}

instrument_process::instrument_process(const temp_app_dir& dir) : dir_(dir) {}

instrument_process::~instrument_process()
{
    if (pid_ > 0 && status_ == -1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        expect_no_race_report(stderr_text());
    }
}

bool instrument_process::start()
{
    std::string exe = dir_.file("vek_awg");
    std::string built = std::string(VEK_APP_DIR) + "/vek_awg";
    std::error_code ec;
    fs::remove(exe, ec);
    // /proc/self/exe resolves links, so the program must be a file of the
    // folder: a hard link where possible, a copy otherwise.
    if (link(built.c_str(), exe.c_str()) != 0) {
        fs::copy_file(built, exe, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            return false;
        }
    }
    pid_ = fork();
    if (pid_ < 0) {
        pid_ = -1;
        return false;
    }
    if (pid_ == 0) {
        if (chdir(dir_.path().c_str()) != 0) {
            _exit(127);
        }
        int out = open(dir_.file("stdout.txt").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        int err = open(dir_.file("stderr.txt").c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, STDIN_FILENO);
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    status_ = -1;
    return true;
}

int instrument_process::wait_exit(int timeout_ms)
{
    // Never started: there is no process to wait for (waitpid and kill
    // would take -1 as any child and every process).
    if (status_ != -1 || pid_ <= 0) {
        return status_;
    }
    // One look at least, so a wait of 0 tells whether it has ended.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int st = 0;
        pid_t r = waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            status_ = st;
            expect_no_race_report(stderr_text());
            return st;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int instrument_process::stop(int sig)
{
    if (status_ != -1 || pid_ <= 0) {
        return status_;
    }
    kill(pid_, sig);
    int st = wait_exit(20000);
    if (st == -1) {
        kill(pid_, SIGKILL);
        waitpid(pid_, &st, 0);
        status_ = st;
        expect_no_race_report(stderr_text());
    }
    return status_;
}

bool instrument_process::running()
{
    return pid_ > 0 && wait_exit(0) == -1;
}

std::string instrument_process::stdout_text() const { return read_file(dir_.file("stdout.txt")); }
std::string instrument_process::stderr_text() const { return read_file(dir_.file("stderr.txt")); }

bool instrument_process::wait_for_output(const std::string& text, int timeout_ms)
{
    return wait_for_output(text, 1, timeout_ms);
}

bool instrument_process::wait_for_output(const std::string& text, size_t times, int timeout_ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // Whether it has ended is asked first: its output is complete then.
        const bool ended = !running();
        if (count_of(stdout_text(), text) + count_of(stderr_text(), text) >= times) {
            return true;
        }
        if (ended || std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

size_t count_of(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++n;
    }
    return n;
}

std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string read_file_when(const std::string& path, const std::function<bool(const std::string&)>& ready,
                           int timeout_ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        std::string content = read_file(path);
        if (ready(content) || std::chrono::steady_clock::now() > end) {
            return content;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void write_file(const std::string& path, const std::string& content)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::vector<std::string> list_dir(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> split_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

}  // namespace vek_test
