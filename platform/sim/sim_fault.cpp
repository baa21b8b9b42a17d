// The fault points of a PC: a stop armed from the simulation's settings or
// by a test, and the record of where it cut (sim_fault.h).
#include "platform/sim/sim_fault.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "platform/plat.h"
#include "platform/sim/sim_plat.h"

// Ends the process at a chosen pass of a named step, after leaving a record on disk. The first
// plat_fault_point with a step name reads the settings file, unless sim_fault_stop_at has armed a
// stop already; later calls go by the state so decided. The stop and its pass count are shared by
// all threads and belong to g_lock, while g_state is atomic so that a disarmed point returns
// without the lock.
const char* const SIM_FAULT_STOP_AT_FILE = "sim/faults/stop_at.txt";
const char* const SIM_FAULT_RECORD_FILE = "sim/faults/stopped.txt";

namespace {

enum : int { kUnread, kDisarmed, kArmed };

struct stop_t {
    std::string step;
    int pass = 1;
    std::string file;
};

std::mutex g_lock;
// Disarmed, a fault point costs one load.
std::atomic<int> g_state{kUnread};
stop_t g_stop;
int g_passes = 0;

// An empty tail matches every string, so a stop without a file also counts passes that name none.
// The size test comes first because the subtraction would wrap for a shorter s.
bool ends_with(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The stop of the settings file; false when it names no step.
bool read_settings(stop_t* out)
{
    for (const auto& setting : plat_sim_settings_file(plat_app_path(SIM_FAULT_STOP_AT_FILE))) {
        const std::string& key = setting.first;
        const std::string& value = setting.second;
        if (key == "step") {
            out->step = value;
        } else if (key == "pass") {
            out->pass = std::atoi(value.c_str());
        } else if (key == "file") {
            out->file = value;
        }
    }
    return !out->step.empty();
}

[[noreturn]] void stop_here(const std::string& file)
{
    const std::string text = sim_fault_stop_text(g_stop.step, g_stop.pass, g_stop.file) + "cut=" + file + "\n";
    // The record goes first, since nothing runs after SIGKILL; if it can't be written, the process
    // is killed all the same.
    if (plat_make_dirs(plat_sim_root() + "faults")) {
        const std::string path = plat_app_path(SIM_FAULT_RECORD_FILE);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0) {
            plat_write_all(fd, text.data(), text.size());
            ::close(fd);
        }
    }
    const std::string line = "fault point: stop at " + g_stop.step + " pass " + std::to_string(g_stop.pass) +
                             (file.empty() ? "" : " of " + file) + "\n";
    plat_write_all(STDERR_FILENO, line.data(), line.size());
    ::kill(::getpid(), SIGKILL);
    for (;;) {
        ::pause();  // the lock stays held: no other step passes meanwhile
    }
}

}  // namespace

void plat_fault_point(const char* step, const char* file)
{
    if (g_state.load(std::memory_order_acquire) == kDisarmed || step == nullptr) {
        return;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    // Looked at again under the lock: several threads may have seen kUnread above, and only the
    // first may read the file.
    if (g_state.load() == kUnread) {
        stop_t from_file;
        const bool armed = read_settings(&from_file);
        if (armed) {
            g_stop = from_file;
            g_passes = 0;
        }
        g_state.store(armed ? kArmed : kDisarmed, std::memory_order_release);
    }
    const std::string path = file == nullptr ? "" : plat_product_path(file);
    if (g_state.load() != kArmed || g_stop.step != step || !ends_with(path, g_stop.file)) {
        return;
    }
    // Only passes matching both step and file get here. With pass 3 two return and the third
    // stops; 1 or less stops at the first.
    if (++g_passes >= g_stop.pass) {
        stop_here(path);
    }
}

void sim_fault_stop_at(const std::string& step, int pass, const std::string& file)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_stop = stop_t{step, pass, file};
    g_passes = 0;
    g_state.store(kArmed, std::memory_order_release);
}

std::string sim_fault_stop_text(const std::string& step, int pass, const std::string& file)
{
    return "step=" + step + "\npass=" + std::to_string(pass) + "\nfile=" + file + "\n";
}
