/*
 * Turns register words and relay bits into the voltage and offset at a channel's connector, and
 * keeps what was written to the response tables and the multiplexer. Writes arrive through
 * sim_amp_on_write, which stores them under g_lock, and the table and multiplexer queries read
 * them back under the same lock. The level calculation instead works on the registers and relay
 * word its caller passes in, plus the wave DAC's registers. The series chosen with
 * sim_amp_set_series decides which constants and source formula it uses.
 */
#include "platform/sim/sim_fpga_amp.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <sstream>

#include "platform/fpga_regs.h"
#include "platform/sim/sim_ad9122.h"

namespace {

// Guards the tables, their load counts and the multiplexer word. The series is atomic instead, so
// sim_amp_level never takes this lock.
std::mutex g_lock;
std::vector<uint16_t> g_table[2];
int g_table_loads[2] = {0, 0};
uint16_t g_hc4051 = 0;
std::atomic<int> g_series{1};

// The hardware's nominal path: gains in dB of the path without stages and
// of each coarse stage (stage 1 first, the amplifier last), and the offset
// adder's lines (code = delta + slope x volts), without and with the
// amplifier.
struct nominal_path_t {
    double base_db;
    double stage_db[DRV_TOVAN_STAGES];
    double adder_delta, adder_slope;
    double amplifier_delta, amplifier_slope;
};

// The base gain comes to 2.4 - 6.02 = -3.62 dB. The adder slopes are negative here: 1 V without
// the amplifier needs code 120 - 10750 = -10630.
const nominal_path_t kMirelPath = {2.4 + 20 * std::log10(0.5), {-10.0, -20.0, 20.0, 0.0}, 120.0, -10750.0, 100.0,
                                   -1115.0};
const nominal_path_t kTovanPath = {-2.14, {-7.96, -15.91, -23.87, 15.91}, 61.0, 10740.690318, 66.680166,
                                   1728.045334};

// Smaller series: the multiplier's output for its control voltage (register
// 37 / 39 holds volts x 32767 / 3), steeper on the square path.
double mirel_source_level(const uint16_t* regs, uint16_t relay_word, int ch)
{
    // The cast keeps the register's sign, so -32767 reads as -3 V. At 0 V the sine path gives 1.5
    // x 1.53 = 2.295 V and the square path 2.601 V.
    const double ctrl = static_cast<int16_t>(regs[DRV_REG_MULTIPLIER[ch]]) * 3.0 / 32767.0;
    const bool square = (relay_word & DRV_RELAY_MIREL_PATHS[2 * ch + 1]) != 0;
    return (square ? 1.7 : 1.5) * (0.03 + 1.5 * (ctrl + 1.0));
}

// Larger series: the wave DAC's full scale for its 10-bit code, on the
// DAC's line of 33 points (code floor(31.96875 j) gives 1.4 + 0.115625 j V).
double tovan_source_level(int ch)
{
    const int low = ch == 0 ? 0x44 : 0x40;
    // The code is split over two registers, low byte first, and the mask keeps its ten bits.
    const int code = (sim_ad9122_reg(low) | (sim_ad9122_reg(low + 1) << 8)) & 0x3FF;
    int j = 0;
    // Stopping at 31 keeps a point to the right of the segment, so the top code 1023 still
    // interpolates, from 991 to 1023, and gives 5.1 V.
    while (j < 31 && std::floor((j + 1) * 31.96875) <= code) {
        ++j;
    }
    const double c0 = std::floor(j * 31.96875);
    const double c1 = std::floor((j + 1) * 31.96875);
    const double v0 = 1.4 + 0.115625 * j;
    // The floors make segments 31 or 32 codes wide, hence the division by the actual width. Code
    // 512 lies in segment 16 (511 to 543): 3.25 + 1 x 0.115625 / 32 = 3.2536 V.
    return v0 + (code - c0) * 0.115625 / (c1 - c0);
}

}  // namespace

void sim_amp_set_series(int series)
{
    g_series = series == 0 ? 0 : 1;
}

int sim_amp_series()
{
    return g_series.load();
}

sim_amp_level_t sim_amp_level(const uint16_t* regs, uint16_t relay_word, int ch)
{
    const int c = ch == 0 ? 0 : 1;
    const int series = g_series.load();
    const nominal_path_t& path = series == 1 ? kMirelPath : kTovanPath;
    const int n = series == 1 ? DRV_MIREL_STAGES : DRV_TOVAN_STAGES;
    const int stages = sim_relay_stages(relay_word, series, c);
    // The amplifier is the last stage of either series, so its bit is n - 1. It counts twice: as a
    // gain below and as the choice of the adder line.
    const bool amplifier = (stages & (1 << (n - 1))) != 0;
    const double code = static_cast<int16_t>(regs[DRV_REG_ADDER_DAC[c]]);
    sim_amp_level_t out{};
    // Returning here leaves the amplitude at its initial 0 and uses the line without amplifier,
    // even when the amplifier's relay bit is set.
    if (sim_relay_dc_path(relay_word, series, c)) {
        out.offset = (code - path.adder_delta) / path.adder_slope;
        return out;
    }
    out.offset = amplifier ? (code - path.amplifier_delta) / path.amplifier_slope
                           : (code - path.adder_delta) / path.adder_slope;
    // Gains add up in dB. On the larger series with stages 1 and 4 in, -2.14 - 7.96 + 15.91 = 5.81
    // dB, a factor of about 1.95 on the source level.
    double gain_db = path.base_db;
    for (int k = 0; k < n; ++k) {
        if (stages & (1 << k)) {
            gain_db += path.stage_db[k];
        }
    }
    if (regs[DRV_REG_OUTPUT_CTRL] & DRV_OUTPUT_CTRL_EXTRA_ATTEN[c]) {
        const uint16_t word = regs[DRV_REG_EXTRA_ATTEN_WORD[c]];
        // A word that is neither of the two known ones counts as 0 dB, even with the enable bit
        // set.
        gain_db += word == DRV_EXTRA_ATTEN_20DB ? -20.0 : (word == DRV_EXTRA_ATTEN_10DB ? -10.0 : 0.0);
    }
    const double level = series == 1 ? mirel_source_level(regs, relay_word, c) : tovan_source_level(c);
    out.amplitude = level * std::pow(10.0, gain_db / 20.0);
    return out;
}

std::vector<uint16_t> sim_freq_resp_table(int ch)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_table[ch == 0 ? 0 : 1];
}

namespace {

constexpr int kTableWords = 410;
constexpr int kTablePoints = 13;
constexpr double kUnity = 131072.0;  // a word's 0 dB

// The word that shows point k.
int point_word(int k)
{
    // The formula below would give word -1 for point 0.
    if (k <= 0) {
        return 0;
    }
    // Word i is work step 12 i + 11; point k is step 410 k - 1.
    const int i = static_cast<int>(std::lround((410.0 * k - 12.0) / 12.0));
    // Point 1 gives 398 / 12 = 33.17, so word 33; point 12 gives 4908 / 12 = 409, the table's last
    // word.
    return i < kTableWords ? i : kTableWords - 1;
}

// The caller holds g_lock, which is not recursive, and passes 0 or 1, since ch indexes the arrays
// directly.
sim_freq_resp_t freq_resp_locked(int ch)
{
    sim_freq_resp_t out;
    out.loads = g_table_loads[ch];
    out.words = g_table[ch];
    // Until the table is full the points keep their defaults of 0 dB and not top, so check the
    // word count before trusting them.
    if (out.words.size() >= static_cast<size_t>(kTableWords)) {
        for (int k = 0; k < kTablePoints; ++k) {
            const uint16_t w = out.words[static_cast<size_t>(point_word(k))];
            // For example 0x4000 is an eighth of unity, -18.06 dB; a word of 0 gives minus
            // infinity.
            out.point_db[k] = 20.0 * std::log10(w / kUnity);
            out.point_top[k] = w == 0xFFFF;
        }
    }
    return out;
}

}  // namespace

sim_freq_resp_t sim_freq_resp(int ch)
{
    std::lock_guard<std::mutex> guard(g_lock);
    return freq_resp_locked(ch == 0 ? 0 : 1);
}

std::string sim_freq_resp_text()
{
    // One lock spans both channels, so the text shows them at the same moment.
    std::lock_guard<std::mutex> guard(g_lock);
    std::ostringstream st;
    st.precision(17);
    for (int ch = 0; ch < 2; ++ch) {
        const sim_freq_resp_t t = freq_resp_locked(ch);
        const std::string p = "ch" + std::to_string(ch) + ".freq_resp.";
        st << p << "loads=" << t.loads << "\n" << p << "words=" << t.words.size() << "\n";
        // A short table still reports its two counts, and the other channel's lines follow as
        // usual.
        if (t.words.size() < static_cast<size_t>(kTableWords)) {
            continue;
        }
        for (int k = 0; k < kTablePoints; ++k) {
            st << p << "point" << k << "=";
            if (t.point_top[k]) {
                st << "top";
            } else {
                st << t.point_db[k];
            }
            st << "\n";
        }
    }
    return st.str();
}

int sim_hc4051_input()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_hc4051 & DRV_HC4051_INPUT_MASK;
}

bool sim_hc4051_enabled()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return (g_hc4051 & DRV_HC4051_ENABLE) != 0;
}

int sim_relay_stages(uint16_t relay_word, int series, int ch)
{
    const int c = ch == 0 ? 0 : 1;
    const uint16_t* bits = series == 1 ? DRV_RELAY_MIREL_STAGES[c] : DRV_RELAY_TOVAN_STAGES[c];
    const int n = series == 1 ? DRV_MIREL_STAGES : DRV_TOVAN_STAGES;
    int stages = 0;
    for (int k = 0; k < n; ++k) {
        // The relay bits of a channel can lie anywhere in the word; this packs them so that bit k
        // means stage k + 1 on both series.
        if (relay_word & bits[k]) {
            stages |= 1 << k;
        }
    }
    return stages;
}

bool sim_relay_dc_path(uint16_t relay_word, int series, int ch)
{
    const int c = ch == 0 ? 0 : 1;
    return (relay_word & (series == 1 ? DRV_RELAY_MIREL_DC_PATH[c] : DRV_RELAY_TOVAN_DC_PATH[c])) != 0;
}

const char* sim_relay_path(uint16_t relay_word, int series, int ch)
{
    if (series != 1) {
        return "";
    }
    const int c = ch == 0 ? 0 : 1;
    const bool sine = (relay_word & DRV_RELAY_MIREL_PATHS[2 * c]) != 0;
    const bool square = (relay_word & DRV_RELAY_MIREL_PATHS[2 * c + 1]) != 0;
    // The two relay bits are tested independently, so a word with both set or neither is reported
    // as such.
    return sine ? (square ? "both" : "sine") : (square ? "square" : "none");
}

double sim_square_level(const uint16_t* regs, int series, int ch)
{
    // The comparator's DAC: a signed word over +-3 V.
    return series == 1 ? static_cast<int16_t>(regs[DRV_REG_SQUARE_LEVEL[ch == 0 ? 0 : 1]]) * 3.0 / 32767.0 : 0.0;
}

bool sim_amp_on_write(int reg, uint16_t value)
{
    if (reg != DRV_REG_HC4051 && reg != DRV_REG_FREQ_RESP_ADDR_RESET[0] && reg != DRV_REG_FREQ_RESP_ADDR_RESET[1] &&
        reg != DRV_REG_FREQ_RESP_TABLE[0] && reg != DRV_REG_FREQ_RESP_TABLE[1]) {
        return false;  // every other register passes without the tables' lock
    }
    std::lock_guard<std::mutex> guard(g_lock);
    bool table = false;
    for (int ch = 0; ch < 2; ++ch) {
        if (reg == DRV_REG_FREQ_RESP_ADDR_RESET[ch]) {
            // The write itself is the reset, whatever its value. It counts as a load even when the
            // table was already empty.
            g_table[ch].clear();
            ++g_table_loads[ch];
            table = true;
        } else if (reg == DRV_REG_FREQ_RESP_TABLE[ch]) {
            // Words are kept in the order written, so a word's index is its place in the table.
            g_table[ch].push_back(value);
            table = true;
        }
    }
    if (reg == DRV_REG_HC4051) {
        g_hc4051 = value;
    }
    // A multiplexer write is stored but returns false, because it changes no table.
    return table;
}

// The series is left alone, so the choice made by sim_amp_set_series survives a reset.
void sim_amp_reset()
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_table[0].clear();
    g_table[1].clear();
    g_table_loads[0] = g_table_loads[1] = 0;
    g_hc4051 = 0;
}
