// The simulated FPGA's modulation: each channel's modulation control
// register, its modulating-frequency, depth, FSK hop and PSK phase words and
// its modulating wave memory, read as the board reads them.
#include <cmath>
#include <ostream>

#include "platform/sim/sim_fpga.h"

namespace {

// The board's own reading of the words (not the drivers' scaling).

// The modulating DDS: a 45-bit accumulator clocked at 150 MHz; the FM path
// clocks it at a quarter of that.
constexpr double kClockHz = 150.0e6;
constexpr int kModAccumulatorBits = 45;
constexpr double kFmClockHz = kClockHz / 4;
// Carrier-type words (FM deviation, FSK hop): the 48-bit carrier DDS.
constexpr int kCarrierAccumulatorBits = 48;
// AM multiplier: 0x8000 is 100 % depth.
constexpr double kAmFull = 0x8000;
// Phase words: 0x10000 is a full turn.
constexpr double kTurn = 0x10000;
// PWM: the width deviation counts 1/256 ticks of the 150 MHz clock.
constexpr double kPwmUnitsPerSecond = kClockHz * 256;

uint64_t word_of(const uint16_t* regs, const int* at, int count)
{
    uint64_t w = 0;
    for (int i = 0; i < count; ++i) {
        w |= uint64_t(regs[at[i]]) << (16 * i);
    }
    return w;
}

const char* type_name(uint16_t ctrl)
{
    if (ctrl & DRV_MOD_CTRL_ASK) {
        return "ASK";
    }
    switch (ctrl & DRV_MOD_CTRL_TYPE_MASK) {
    case 1: return "DSB_AM";
    case 2: return "AM";
    case 4: return "FM";
    case 8: return (ctrl & DRV_MOD_CTRL_PSK_PATH) ? "PSK" : "PM";
    case 16: return "FSK";
    case 32: return "PWM";
    default: return "off";
    }
}

}  // namespace

bool sim_fpga_t::is_mod_register(int reg)
{
    for (int ch = 0; ch < 2; ++ch) {
        if (reg == DRV_REG_MOD_CTRL[ch]) {
            return true;
        }
        for (int i = 0; i < 3; ++i) {
            if (reg == DRV_REG_MOD_FRQ[ch][i] || reg == DRV_REG_MOD_DEPTH[ch][i] || reg == DRV_REG_MOD_HOP[ch][i]) {
                return true;
            }
        }
        if (reg == DRV_REG_MOD_PSK_PHASE[ch][0] || reg == DRV_REG_MOD_PSK_PHASE[ch][1]) {
            return true;
        }
    }
    return false;
}

sim_mod_state_t sim_fpga_t::decode_mod_locked(int ch, bool with_samples) const
{
    sim_mod_state_t s;
    const uint16_t ctrl = regs_[DRV_REG_MOD_CTRL[ch]];
    s.type = type_name(ctrl);
    s.external = (ctrl & DRV_MOD_CTRL_EXTERNAL) != 0;
    s.routing = (ctrl & DRV_MOD_CTRL_ROUTING_MASK) >> DRV_MOD_CTRL_ROUTING_SHIFT;
    s.ask_key_source = (ctrl & DRV_MOD_CTRL_ASK_KEY_SOURCE_MASK) >> DRV_MOD_CTRL_ASK_KEY_SOURCE_SHIFT;
    s.psk_polarity = (ctrl & DRV_MOD_CTRL_PSK_POLARITY) ? 1 : 0;
    const double mod_clock = s.type == "FM" ? kFmClockHz : kClockHz;
    s.frequency = word_of(regs_, DRV_REG_MOD_FRQ[ch], 3) * mod_clock / std::ldexp(1.0, kModAccumulatorBits);
    const double depth = static_cast<double>(word_of(regs_, DRV_REG_MOD_DEPTH[ch], 3));
    if (s.type == "AM" || s.type == "DSB_AM") {
        s.depth = depth * 100.0 / kAmFull;
    } else if (s.type == "FM") {
        s.depth = depth * kClockHz / std::ldexp(1.0, kCarrierAccumulatorBits);
    } else if (s.type == "PM") {
        s.depth = depth * 360.0 / kTurn;
    } else if (s.type == "PWM") {
        s.depth = depth / kPwmUnitsPerSecond;
    }
    s.hop_frequency =
        word_of(regs_, DRV_REG_MOD_HOP[ch], 3) * kClockHz / std::ldexp(1.0, kCarrierAccumulatorBits);
    // The word holds the swing to either side of the carrier's phase.
    s.psk_phase = 2.0 * word_of(regs_, DRV_REG_MOD_PSK_PHASE[ch], 2) * 360.0 / kTurn;
    const memory_t& m = memories_[ch][1];
    s.wave_loads = m.loads;
    if (with_samples) {
        s.samples.assign(m.samples->begin(), m.samples->end());
    }
    return s;
}

sim_mod_state_t sim_fpga_t::mod_state(int ch) const
{
    std::unique_lock<std::mutex> guard = enter();
    return ch == 0 || ch == 1 ? decode_mod_locked(ch, true) : sim_mod_state_t();
}

void sim_fpga_t::dump_mod_locked(const std::string& dir, std::ostream& st)
{
    for (int ch = 0; ch < 2; ++ch) {
        const std::string p = "ch" + std::to_string(ch) + ".mod.";
        sim_mod_state_t s = decode_mod_locked(ch, false);
        st << p << "type=" << s.type << "\n"
           << p << "source=" << (s.external ? "external" : "internal") << "\n"
           << p << "routing=" << s.routing << "\n"
           << p << "ask_key_source=" << s.ask_key_source << "\n"
           << p << "frequency=" << s.frequency << "\n"
           << p << "depth=" << s.depth << "\n"
           << p << "hop_frequency=" << s.hop_frequency << "\n"
           << p << "psk_phase=" << s.psk_phase << "\n"
           << p << "psk_polarity=" << s.psk_polarity << "\n"
           << p << "wave_loads=" << s.wave_loads << "\n"
           << p << "points=" << memories_[ch][1].samples->size() << "\n";
        const std::string path = dir + "ch" + std::to_string(ch) + "_mod_wave.bin";
        if (mod_wave_dirty_[ch] || mod_wave_files_[ch].path != path) {
            const samples_t& mem = *memories_[ch][1].samples;
            if (mod_wave_files_[ch].write_in_place(path, mem.data(), mem.size() * 2)) {
                mod_wave_dirty_[ch] = false;
            }
        }
    }
}
