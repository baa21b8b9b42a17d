// The simulated FPGA's burst: each channel's run mode as latched by its
// strobe, its trigger fields, cycle count, delay, start address and burst
// rate, the unit's trigger output and the manual trigger strobes, read as
// the board reads them.
#include <cmath>
#include <sstream>

#include "platform/sim/sim_fpga.h"

namespace {

// The board's own reading of the words (not the drivers' scaling).
constexpr double kClockHz = 150.0e6;
constexpr int kRateAccumulatorBits = 45;
constexpr double kStartPointsPerTurn = 16384.0;

// Joins two registers into 32 bits; low_high names the low word's register first.
uint32_t pair_of(const uint16_t* regs, const int* low_high)
{
    return uint32_t(regs[low_high[0]]) | (uint32_t(regs[low_high[1]]) << 16);
}

// Names the registers whose every change alters the burst state. The control register is not among
// them, because only some of its bits matter, and burst_on_write_locked tests those itself.
bool is_burst_word(int reg)
{
    if (reg == DRV_REG_ROUTING) {
        return true;
    }
    for (int ch = 0; ch < 2; ++ch) {
        if (reg == DRV_REG_BURST_START_ADDR[ch]) {
            return true;
        }
        for (int i = 0; i < 2; ++i) {
            if (reg == DRV_REG_BURST_CYCLES[ch][i] || reg == DRV_REG_BURST_DELAY[ch][i]) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

bool sim_fpga_t::burst_on_write_locked(int reg, uint16_t old, uint16_t value)
{
    // Writing the same value again is no change for these registers.
    bool changed = old != value && is_burst_word(reg);
    for (int ch = 0; ch < 2; ++ch) {
        // The exclusive or leaves the bits that differ, so a write touching only other control
        // bits is not reported.
        if (reg == drv_ch_regs(ch).ctrl && ((old ^ value) & (DRV_CH_CTRL_TRIGGER_SOURCE_MASK | DRV_CH_CTRL_EDGE))) {
            changed = true;
        }
        // The run mode takes effect on the latch bit's fall.
        if (reg == drv_ch_regs(ch).ctrl && (old & DRV_CH_CTRL_RUN_MODE_LATCH) && !(value & DRV_CH_CTRL_RUN_MODE_LATCH)) {
            // The mode comes from the same write that drops the latch bit. Mode bits written
            // without that fall have no effect here, and a fall counts as a latch even when the
            // mode stays the same.
            burst_run_mode_[ch] = (value & DRV_CH_CTRL_RUN_MODE_MASK) >> 6;
            ++burst_latches_[ch];
            changed = true;
        }
    }
    // Manual triggers are counted with the sweep's (sim_fpga_sweep.cpp).
    return changed;
}

// Run under the caller's lock with ch 0 or 1. The run mode is the latched one, while trigger
// source, edge, cycles, delay and rate are decoded from the registers as they stand now.
sim_burst_state_t sim_fpga_t::decode_burst_locked(int ch) const
{
    sim_burst_state_t s;
    const uint16_t ctrl = regs_[drv_ch_regs(ch).ctrl];
    s.run_mode = burst_run_mode_[ch];
    s.run_latches = burst_latches_[ch];
    switch ((ctrl & DRV_CH_CTRL_TRIGGER_SOURCE_MASK) >> DRV_TRIGGER_SOURCE_SHIFT) {
    case DRV_TRIGGER_CODE_EXT: s.trigger_source = "EXT"; break;
    case DRV_TRIGGER_CODE_MAN: s.trigger_source = "MAN"; break;
    case DRV_TRIGGER_CODE_INT: s.trigger_source = "INT"; break;
    default: s.trigger_source = "none"; break;
    }
    s.edge_bit = (ctrl & DRV_CH_CTRL_EDGE) != 0;
    s.cycles = pair_of(regs_, DRV_REG_BURST_CYCLES[ch]);
    // The pair is read as signed, so 0xFFFFFFFF is -1 tick; 150 ticks make 1 microsecond.
    s.delay_ticks = static_cast<int32_t>(pair_of(regs_, DRV_REG_BURST_DELAY[ch]));
    s.delay = s.delay_ticks / kClockHz;
    s.start_address = regs_[DRV_REG_BURST_START_ADDR[ch]];
    // Start address 4096 is a quarter turn, 90 degrees.
    s.start_phase = s.start_address * 360.0 / kStartPointsPerTurn;
    uint64_t rate_word = 0;
    // Three 16-bit registers form a 48-bit word, lowest first; widening before the shift keeps the
    // upper bits.
    for (int i = 0; i < 3; ++i) {
        rate_word |= uint64_t(regs_[DRV_REG_MOD_FRQ[ch][i]]) << (16 * i);
    }
    // One count of the word is 150 MHz / 2^45, about 4.26 microhertz.
    s.rate = rate_word * kClockHz / std::ldexp(1.0, kRateAccumulatorBits);
    const uint16_t routing = regs_[DRV_REG_ROUTING];
    // The unit has one trigger output, so at most one channel shows it: the off bit must be clear
    // and the channel bit must match ch.
    s.trig_out = !(routing & DRV_ROUTING_TRIG_OUT_OFF) && ((routing & DRV_ROUTING_TRIG_OUT_CH) != 0) == (ch == 1);
    s.manual_triggers = manual_triggers_[ch];
    return s;
}

sim_burst_state_t sim_fpga_t::burst_state(int ch) const
{
    std::unique_lock<std::mutex> guard = enter();
    // Another channel number gets a default state instead of indexing past the arrays.
    return ch == 0 || ch == 1 ? decode_burst_locked(ch) : sim_burst_state_t();
}

std::string sim_fpga_t::burst_text_locked() const
{
    std::ostringstream st;
    st.precision(17);
    for (int ch = 0; ch < 2; ++ch) {
        const std::string p = "ch" + std::to_string(ch) + ".burst.";
        const sim_burst_state_t s = decode_burst_locked(ch);
        st << p << "run_mode=" << s.run_mode << "\n"
           << p << "run_latches=" << s.run_latches << "\n"
           << p << "trigger_source=" << s.trigger_source << "\n"
           << p << "edge_bit=" << (s.edge_bit ? 1 : 0) << "\n"
           << p << "cycles=" << s.cycles << "\n"
           << p << "delay_ticks=" << s.delay_ticks << "\n"
           << p << "delay=" << s.delay << "\n"
           << p << "start_address=" << s.start_address << "\n"
           << p << "start_phase=" << s.start_phase << "\n"
           << p << "rate=" << s.rate << "\n"
           << p << "trig_out=" << (s.trig_out ? 1 : 0) << "\n"
           << p << "manual_triggers=" << s.manual_triggers << "\n";
    }
    return st.str();
}
