// Test support: temporary application directories and the built instrument
// run as a child process inside one.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace vek_test {

// A fresh temporary folder under the build tree, removed when the object
// goes, unless the test has failed: then it stays and is named on stderr.
// With_app_files, the shipped application files are copied into it.
class temp_app_dir {
public:
    explicit temp_app_dir(bool with_app_files = true);
    ~temp_app_dir();
    temp_app_dir(const temp_app_dir&) = delete;
    temp_app_dir& operator=(const temp_app_dir&) = delete;

    // The folder with a trailing '/'.
    const std::string& path() const { return path_; }
    std::string file(const std::string& rel) const { return path_ + rel; }

private:
    std::string path_;
};

// A fresh temporary folder as temp_app_dir makes it, for tasks that run
// until the test program ends: kept until then (remove_at_end_if_passed).
const temp_app_dir& program_app_dir(bool with_app_files);
// Keeps a folder until the test program ends, then removes it when every
// test passed; after a failure it stays, to be read.
void remove_at_end_if_passed(const std::string& folder);
// The end of the test program: when every test passed, the kept folders go
// once the program has ended (its tasks may write into them until then);
// otherwise each is named on stderr.
void remove_kept_folders(bool passed);

// The built instrument, copied into an application directory and started
// there with stdout and stderr captured to files.
class instrument_process {
public:
    explicit instrument_process(const temp_app_dir& dir);
    ~instrument_process();  // kills the process if it still runs

    bool start();
    // Sends a signal and waits for the end; returns the wait status.
    int stop(int sig);
    // Waits up to the given time for the process to end by itself; returns
    // the wait status or -1 when it still runs.
    int wait_exit(int timeout_ms);
    bool running();
    pid_t pid() const { return pid_; }

    std::string stdout_text() const;
    std::string stderr_text() const;
    // Waits until stderr or stdout contains the text (the two together that
    // many times); false when it has not come by the time or the process
    // ended without it.
    bool wait_for_output(const std::string& text, int timeout_ms);
    bool wait_for_output(const std::string& text, size_t times, int timeout_ms);

private:
    const temp_app_dir& dir_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// How often what stands in text (without overlaps).
size_t count_of(const std::string& text, const std::string& what);
std::string read_file(const std::string& path);
// Reads path until ready(content) holds or timeout_ms have passed; the last
// content read. For files the instrument writes behind its answer.
std::string read_file_when(const std::string& path, const std::function<bool(const std::string&)>& ready,
                           int timeout_ms = 10000);
void write_file(const std::string& path, const std::string& content);
std::vector<std::string> list_dir(const std::string& dir);
std::vector<std::string> split_lines(const std::string& text);

}  // namespace vek_test
