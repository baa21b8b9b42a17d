/*
 * Models GPIO edge inputs, chip self checks and overloads, with their shared state behind one
 * lock. Opening a line queues an event, sim_edge_input_raise() adds more, and
 * plat_edge_input_wait() takes them one by one, woken through a condition variable that all lines
 * share. An overload sets the FPGA status register before it raises its edge, so the woken task
 * finds the status in place. Waits work from the counters, not from the value files, which are
 * written only at open.
 */
#include "platform/sim/sim_board_lines.h"

#include <stdint.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

#include "platform/fpga_regs.h"
#include "platform/board_lines.h"
#include "platform/plat.h"
#include "platform/sim/sim_fpga.h"
#include "platform/sim/sim_plat.h"

namespace {

struct line_t {
    bool open = false;
    int pending = 0;
    uint64_t generation = 0;  // changes at every open and close
};

// Never destroyed: a task may still wait on a line while the process ends.
struct lines_t {
    std::mutex lock;
    std::condition_variable changed;
    std::map<int, line_t> lines;
    std::map<std::string, std::string> chip_faults;
    int overloads = 0;
    int masked = 0;
};

lines_t& state()
{
    static lines_t* s = new lines_t;
    return *s;
}

std::string gpio_dir(int gpio)
{
    return plat_sim_root() + "sys/class/gpio/gpio" + std::to_string(gpio) + "/";
}

void write_text(const std::string& path, const std::string& text)
{
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f != nullptr) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

}  // namespace

int plat_edge_input_open(int gpio)
{
    std::string dir = gpio_dir(gpio);
    // Only a missing folder makes the open fail; write_text() ignores a file it cannot open.
    if (!plat_make_dirs(dir)) {
        return 0;
    }
    write_text(dir + "direction", "in\n");
    write_text(dir + "edge", "rising\n");
    write_text(dir + "value", "0\n");
    lines_t& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    line_t& line = s.lines[gpio];
    line.open = true;
    line.pending = 1;  // a sysfs value file reports once right after it is opened
    // Reopening an open line changes the generation as well, so a task waiting since the earlier
    // open returns 0 instead of taking the new event.
    ++line.generation;
    s.changed.notify_all();
    return 1;
}

bool plat_edge_input_is_open(int gpio)
{
    lines_t& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    auto it = s.lines.find(gpio);
    return it != s.lines.end() && it->second.open;
}

int plat_edge_input_wait(int gpio, uint32_t* value)
{
    lines_t& s = state();
    std::unique_lock<std::mutex> guard(s.lock);
    // The reference stays valid while the lock is released in the wait: std::map does not move its
    // elements on insertion, and no line is ever erased.
    line_t& line = s.lines[gpio];
    if (!line.open) {
        return 0;
    }
    uint64_t generation = line.generation;
    // The generation tells a reopened line from the one first waited on. If it was 3, a close and
    // an open make it 5; the line is open with an event pending, yet this wait answers 0.
    s.changed.wait(guard, [&] { return line.pending > 0 || line.generation != generation; });
    if (line.generation != generation || !line.open) {
        return 0;
    }
    --line.pending;
    if (value != nullptr) {
        *value = 0x0A31;  // "1\n" as the value file's first bytes
    }
    return 1;
}

void sim_edge_input_raise(int gpio)
{
    lines_t& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    line_t& line = s.lines[gpio];
    if (line.open) {
        ++line.pending;
        // All waiters are woken because they share one condition variable; waking a single one
        // could pick a task on another line, and this event would go unnoticed.
        s.changed.notify_all();
    }
}

void sim_edge_input_close(int gpio)
{
    lines_t& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    line_t& line = s.lines[gpio];
    line.open = false;
    // Events not yet taken are discarded with the close.
    line.pending = 0;
    ++line.generation;
    s.changed.notify_all();
}

int sim_edge_input_pending(int gpio)
{
    lines_t& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    // find() is used so that a query does not create an entry for an unknown line.
    auto it = s.lines.find(gpio);
    return it == s.lines.end() ? 0 : it->second.pending;
}

int plat_chip_self_check(const std::string& chip, std::string* info)
{
    std::string text;
    bool failed = false;
    {
        lines_t& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        // A fault set in process wins over a ".fail" file, which is looked for only when none is
        // set.
        auto it = s.chip_faults.find(chip);
        if (it != s.chip_faults.end()) {
            failed = true;
            text = it->second;
        }
    }
    if (!failed) {
        std::ifstream file(plat_sim_root() + "chips/" + chip + ".fail");
        if (file) {
            failed = true;
            std::ostringstream all;
            all << file.rdbuf();
            text = all.str();
            // Strips the line ends an editor or echo leaves, so "bad id\n" gives the same text as
            // "bad id" set in process.
            while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) {
                text.pop_back();
            }
        }
    }
    if (failed && info != nullptr) {
        *info = text;
    }
    return failed ? 0 : 1;
}

void sim_chip_set_fail(const std::string& chip, const std::string& info)
{
    lines_t& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.chip_faults[chip] = info;
}

void sim_chip_clear_faults()
{
    lines_t& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    s.chip_faults.clear();
}

bool sim_overload_raise(int ch)
{
    // Channel 0 gives 0x10, channel 1 gives 0x04 and any other value 0; the last still counts as
    // an overload and can raise the edge.
    uint16_t status = ch == 0 ? 1u << 4 : (ch == 1 ? 1u << 2 : 0);
    sim_fpga().poke(DRV_REG_OVERLOAD_STATUS, status);
    bool armed = (sim_fpga().reg(DRV_REG_OUTPUT_CTRL) & DRV_OUTPUT_CTRL_OVERLOAD_MASKED) == 0;
    {
        // The lock is released before sim_edge_input_raise(), which takes the same non-recursive
        // mutex and would deadlock otherwise. Counting first also lets the woken task see the new
        // total.
        lines_t& s = state();
        std::lock_guard<std::mutex> guard(s.lock);
        ++s.overloads;
        if (!armed) {
            ++s.masked;
        }
    }
    if (armed) {
        sim_edge_input_raise(SIM_OVERLOAD_GPIO);
    }
    // Reports the arming alone: with the line closed the edge is dropped, but the answer is still
    // true.
    return armed;
}

int sim_overload_count()
{
    lines_t& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.overloads;
}

int sim_overload_masked_count()
{
    lines_t& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.masked;
}
