// The simulated FPGA's sweep: the FM path's rate and deviation words, the
// carrier word as the centre, the trigger source, edge and output bits, the
// manual-trigger strobes and each channel's profile table, read as the
// board reads them.
#include <cmath>
#include <ostream>

#include "platform/sim/sim_fpga.h"

namespace {

// The board's own reading of the words (not the drivers' scaling).
constexpr double kClockHz = 150.0e6;
// The FM path clocks the 45-bit modulating accumulator at a quarter of it.
constexpr double kRateClockHz = kClockHz / 4;
constexpr int kRateBits = 45;
// Carrier and deviation words: the 48-bit carrier DDS.
constexpr int kCarrierBits = 48;

uint64_t word_of(const uint16_t* regs, const int* at, int count)
{
    uint64_t w = 0;
    for (int i = 0; i < count; ++i) {
        w |= uint64_t(regs[at[i]]) << (16 * i);
    }
    return w;
}

const char* source_name(uint16_t ctrl)
{
    switch ((ctrl & DRV_CH_CTRL_TRIGGER_SOURCE_MASK) >> DRV_TRIGGER_SOURCE_SHIFT) {
    case DRV_TRIGGER_CODE_EXT: return "EXT";
    case DRV_TRIGGER_CODE_MAN: return "MAN";
    case DRV_TRIGGER_CODE_INT: return "INT";
    default: return "?";
    }
}

}  // namespace

void sim_fpga_t::sweep_on_write_locked(int reg, uint16_t old, uint16_t value)
{
    if (reg == DRV_REG_MANUAL_TRIGGER) {
        // A strobe is 0, then the code: bit 0 reaches channel 1, bit 1
        // channel 2. The count serves the sweep's and the burst's state.
        if (old == 0 && value != 0) {
            for (int ch = 0; ch < 2; ++ch) {
                if (value & (1u << ch)) {
                    ++manual_triggers_[ch];
                }
            }
            ++state_changes_;
        }
        return;
    }
    if ((reg == DRV_REG_ROUTING || reg == drv_ch_regs(0).ctrl || reg == drv_ch_regs(1).ctrl) && old != value) {
        ++state_changes_;  // state.txt shows the trigger bits
    }
}

sim_sweep_state_t sim_fpga_t::decode_sweep_locked(int ch, bool with_samples) const
{
    sim_sweep_state_t s;
    const uint16_t mod_ctrl = regs_[DRV_REG_MOD_CTRL[ch]];
    const uint16_t ctrl = regs_[drv_ch_regs(ch).ctrl];
    const uint16_t routing = regs_[DRV_REG_ROUTING];
    s.on = (mod_ctrl & DRV_MOD_CTRL_TYPE_MASK) == DRV_MOD_TYPE_CODE_FM && !(mod_ctrl & DRV_MOD_CTRL_ASK);
    s.rate = word_of(regs_, DRV_REG_MOD_FRQ[ch], 3) * kRateClockHz / std::ldexp(1.0, kRateBits);
    s.centre = word_of(regs_, drv_ch_regs(ch).dds_word, 3) * kClockHz / std::ldexp(1.0, kCarrierBits);
    s.span = 2.0 * word_of(regs_, DRV_REG_MOD_DEPTH[ch], 3) * kClockHz / std::ldexp(1.0, kCarrierBits);
    s.source = source_name(ctrl);
    s.trigger_enable = (ctrl & DRV_CH_CTRL_TRIGGER_ENABLE) != 0;
    s.edge = (ctrl & DRV_CH_CTRL_EDGE) ? "RISE" : "FALL";
    s.trig_out_enabled = !(routing & DRV_ROUTING_TRIG_OUT_OFF);
    s.trig_out_ch = (routing & DRV_ROUTING_TRIG_OUT_CH) ? 1 : 0;
    s.ext_input_path = (routing & DRV_ROUTING_EXT_INPUT_PATH) != 0;
    s.manual_triggers = manual_triggers_[ch];
    const memory_t& m = memories_[ch][2];
    s.profile_loads = m.loads;
    if (with_samples) {
        s.profile.assign(m.samples->begin(), m.samples->end());
    }
    return s;
}

sim_sweep_state_t sim_fpga_t::sweep_state(int ch) const
{
    std::unique_lock<std::mutex> guard = enter();
    return ch == 0 || ch == 1 ? decode_sweep_locked(ch, true) : sim_sweep_state_t();
}

void sim_fpga_t::dump_sweep_locked(const std::string& dir, std::ostream& st)
{
    for (int ch = 0; ch < 2; ++ch) {
        const std::string p = "ch" + std::to_string(ch) + ".sweep.";
        sim_sweep_state_t s = decode_sweep_locked(ch, false);
        st << p << "on=" << (s.on ? 1 : 0) << "\n"
           << p << "rate=" << s.rate << "\n"
           << p << "centre=" << s.centre << "\n"
           << p << "span=" << s.span << "\n"
           << p << "source=" << s.source << "\n"
           << p << "trigger_enable=" << (s.trigger_enable ? 1 : 0) << "\n"
           << p << "edge=" << s.edge << "\n"
           << p << "trig_out_enabled=" << (s.trig_out_enabled ? 1 : 0) << "\n"
           << p << "trig_out_ch=" << s.trig_out_ch << "\n"
           << p << "ext_input_path=" << (s.ext_input_path ? 1 : 0) << "\n"
           << p << "manual_triggers=" << s.manual_triggers << "\n"
           << p << "profile_loads=" << s.profile_loads << "\n"
           << p << "profile_points=" << memories_[ch][2].samples->size() << "\n";
        const std::string path = dir + "ch" + std::to_string(ch) + "_sweep_profile.bin";
        if (profile_dirty_[ch] || profile_files_[ch].path != path) {
            const samples_t& mem = *memories_[ch][2].samples;
            if (profile_files_[ch].write_in_place(path, mem.data(), mem.size() * 2)) {
                profile_dirty_[ch] = false;
            }
        }
    }
}
