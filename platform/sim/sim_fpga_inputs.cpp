/*
 * Simulates what reaches the board from outside by filling the counter's result registers and the
 * PLL's lock bit. A counter restart only arms a measurement; the first read in the result range
 * then follows the files and measures, so an input set between the two still counts. A clock read
 * follows the files too and works out the lock bit afresh. g_lock guards the signal, lock table,
 * armed flag and file texts shared by the hooks and the test calls.
 */
#include "platform/sim/sim_fpga_inputs.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "platform/fpga_regs.h"
#include "platform/plat.h"
#include "platform/sim/sim_plat.h"

namespace {

// The board's own reading: a 150 MHz clock counts the ticks, a 1 s gate the
// gate result's periods.
constexpr double kClockHz = 150.0e6;
constexpr double kGateSeconds = 1.0;

std::mutex g_lock;
bool g_signal = false;
double g_frequency = 0;
double g_duty = 50;
bool g_locks[2] = {true, false};
// -1 matches no source, so the clock reads unlocked until a PLL reset, whatever the lock table
// says.
int g_lock_source = -1;  // the reference of the last PLL reset
bool g_measuring = false;  // restarted, the results not yet looked at
std::string g_counter_text;  // the files as last applied
std::string g_clock_text;

// The file's content, "" when it is missing.
std::string read_text(const char* rel)
{
    std::ifstream in(plat_sim_root() + rel);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// "key=value" of a file's text; false when the key is missing.
bool field(const std::string& text, const std::string& key, std::string& value)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // The "=" is part of the match, so "int" does not match a line "internal=1". The first
        // matching line wins, and spaces are not trimmed.
        if (line.compare(0, key.size() + 1, key + "=") == 0) {
            value = line.substr(key.size() + 1);
            return true;
        }
    }
    return false;
}

void follow_files_locked()
{
    std::string text = read_text("input/counter.txt");
    if (!text.empty() && text != g_counter_text) {
        g_counter_text = text;
        std::string v;
        g_signal = field(text, "frequency", v) && v != "none";
        if (g_signal) {
            // Text that is not a number gives 0, which the measurement treats as no signal.
            g_frequency = std::strtod(v.c_str(), nullptr);
        }
        g_duty = field(text, "duty", v) ? std::strtod(v.c_str(), nullptr) : 50.0;
    }
    text = read_text("input/clock.txt");
    if (!text.empty() && text != g_clock_text) {
        g_clock_text = text;
        std::string v;
        // A missing key keeps that source's lock setting, whereas a missing duty goes back to 50.
        if (field(text, "int", v)) {
            g_locks[0] = v == "1";
        }
        if (field(text, "ext", v)) {
            g_locks[1] = v == "1";
        }
    }
}

// Splits the value over two registers: 0x00012345 puts 0x2345 in low and 0x0001 in high.
void put_u32(uint16_t* regs, int low, int high, uint32_t v)
{
    regs[low] = static_cast<uint16_t>(v & 0xFFFF);
    regs[high] = static_cast<uint16_t>(v >> 16);
}

void measure_locked(uint16_t* regs)
{
    regs[DRV_REG_COUNTER_READY] = 0;
    // Written as a negated comparison so that NaN is caught too. The ready bits stay clear and the
    // result registers keep their old values.
    if (!g_signal || !(g_frequency > 0)) {
        return;
    }
    double gate = std::floor(g_frequency * kGateSeconds);
    // The clamp comes before the cast, because converting a double beyond the integer's range is
    // undefined.
    put_u32(regs, DRV_REG_COUNTER_GATE_LOW, DRV_REG_COUNTER_GATE_HIGH,
            static_cast<uint32_t>(gate > INT32_MAX ? INT32_MAX : gate));
    uint16_t ready = DRV_COUNTER_GATE_READY;
    // Below 1 Hz the gate holds no whole period, yet one is still timed: 0.5 Hz gives gate 0, n =
    // 1 and 300,000,000 ticks, of which 75,000,000 are high at 25 % duty.
    double n = std::fmax(1.0, std::fmin(gate, static_cast<double>(DRV_COUNTER_PERIODS_MASK)));
    double ticks = std::round(n / g_frequency * kClockHz);
    // INT32_MAX ticks last about 14.3 s. At 0.05 Hz a period takes 3,000,000,000 ticks, so only
    // the gate result becomes ready.
    if (ticks <= INT32_MAX) {
        double high = std::round(ticks * g_duty / 100.0);
        put_u32(regs, DRV_REG_COUNTER_PERIODS_LOW, DRV_REG_COUNTER_PERIODS_HIGH, static_cast<uint32_t>(n));
        put_u32(regs, DRV_REG_COUNTER_TICKS_LOW, DRV_REG_COUNTER_TICKS_HIGH, static_cast<uint32_t>(ticks));
        put_u32(regs, DRV_REG_COUNTER_PWIDTH_LOW, DRV_REG_COUNTER_PWIDTH_HIGH, static_cast<uint32_t>(high));
        ready |= DRV_COUNTER_PERIOD_READY;
    }
    regs[DRV_REG_COUNTER_READY] = ready;
}

int selected(uint16_t relay_word)
{
    return (relay_word & (DRV_RELAY_MIREL_REFERENCE | DRV_RELAY_TOVAN_REFERENCE)) ? 1 : 0;
}

}  // namespace

// Takes effect at the next measurement, where a counter file that has changed since it was last
// applied replaces these values.
void sim_counter_set_input(double frequency_hz, double duty_percent)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_signal = true;
    g_frequency = frequency_hz;
    g_duty = duty_percent;
}

void sim_counter_set_no_signal()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_signal = false;
}

void sim_clock_set_lock(int source, bool locks)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_locks[source == 1 ? 1 : 0] = locks;
}

void sim_inputs_on_write(uint16_t* regs, int reg, uint16_t old, uint16_t relay_word)
{
    if (reg != DRV_REG_COUNTER_RESTART && reg != DRV_REG_CLOCK) {
        return;  // every other register passes without the inputs' lock
    }
    std::lock_guard<std::mutex> guard(g_lock);
    // The register already holds the new value, so old is needed to see the edge.
    const uint16_t now = regs[reg];
    // Only a change from 0 to 1 restarts; writing 1 over 1 does nothing.
    if (reg == DRV_REG_COUNTER_RESTART && !(old & 1u) && (now & 1u)) {
        regs[DRV_REG_COUNTER_READY] = 0;
        g_measuring = true;
    }
    if (reg == DRV_REG_CLOCK && !(old & DRV_CLOCK_PLL_RESET) && (now & DRV_CLOCK_PLL_RESET)) {
        // Keeps the reference selected at the moment of the reset. Switching the relay later reads
        // unlocked until another PLL reset or a switch back.
        g_lock_source = selected(relay_word);
    }
}

uint16_t sim_inputs_read(uint16_t* regs, int reg, uint16_t relay_word)
{
    const uint16_t value = regs[reg];
    if (reg >= DRV_REG_COUNTER_PERIODS_LOW && reg <= DRV_REG_COUNTER_PWIDTH_HIGH) {
        std::lock_guard<std::mutex> guard(g_lock);
        if (g_measuring) {
            // Disarming first means later reads return the same stored results until the next
            // restart.
            g_measuring = false;
            follow_files_locked();
            measure_locked(regs);
        }
        // Read again, since the value taken at the top is from before the measurement.
        return regs[reg];
    }
    if (reg != DRV_REG_CLOCK) {
        return value;
    }
    std::lock_guard<std::mutex> guard(g_lock);
    follow_files_locked();
    int source = selected(relay_word);
    bool locked = g_lock_source == source && g_locks[source];
    // The lock bit is set only in the returned value; the stored register stays as written.
    return static_cast<uint16_t>(locked ? (value | DRV_CLOCK_LOCKED) : (value & ~DRV_CLOCK_LOCKED));
}

void sim_inputs_reset()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_signal = false;
    g_frequency = 0;
    g_duty = 50;
    g_locks[0] = true;
    g_locks[1] = false;
    g_lock_source = -1;
    g_measuring = false;
    // Clearing the texts makes unchanged files apply again at the next followed read, over the
    // defaults set here.
    g_counter_text.clear();
    g_clock_text.clear();
}
