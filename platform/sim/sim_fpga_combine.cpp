// The simulated FPGA's sync routing (register 82) and wave combine
// (registers 86 and 88).
#include <cmath>
#include <sstream>

#include "platform/sim/sim_fpga.h"

namespace {

uint16_t combine_bit(int ch) { return ch == 0 ? DRV_COMBINE_CH1 : DRV_COMBINE_CH2; }

// Register 88 weighs channel 1's samples by its word over the full 16-bit
// range: 0xFFFF takes channel 1 alone.
constexpr double kSimCombineScaleFull = 65535.0;

// 0x8000 gives about 0.500008, a near even mix.
double combine_weight(uint16_t word) { return word / kSimCombineScaleFull; }

}  // namespace

bool sim_fpga_t::sync_combine_reg(int reg)
{
    return reg == DRV_REG_ROUTING || reg == DRV_REG_WAVE_COMBINE || reg == DRV_REG_COMBINE_SCALE;
}

// Replaces out.samples with the mix of both channels' stored samples. With the channel's combine
// bit clear, it returns early and leaves out.samples as the caller set it.
void sim_fpga_t::combine_locked(int ch, latched_t& out) const
{
    out.state.combine = (regs_[DRV_REG_WAVE_COMBINE] & combine_bit(ch)) != 0;
    if (!out.state.combine) {
        return;
    }
    const samples_t& own = *memories_[ch][0].samples;
    const samples_t& other = *memories_[ch == 0 ? 1 : 0][0].samples;
    const samples_t& ch1 = ch == 0 ? own : other;
    const samples_t& ch2 = ch == 0 ? other : own;
    // The result has the length of the channel's own wave, or of the other's when its own is
    // empty. With both empty it is an empty wave.
    const size_t n = own.empty() ? other.size() : own.size();
    const double w1 = combine_weight(regs_[DRV_REG_COMBINE_SCALE]);
    auto at = [n](const samples_t& m, size_t i) -> double {
        // A wave of another length is stretched by index, without interpolation: with 8192 samples
        // against n = 16384, i = 5 reads sample 2. An empty wave counts as silence.
        return m.empty() ? 0.0 : m[m.size() == n ? i : i * m.size() / n];
    };
    auto sum = std::make_shared<samples_t>(n);
    for (size_t i = 0; i < n; ++i) {
        // The weights add up to 1, so channel 2 gets what channel 1 leaves: a word of 0 passes
        // channel 2 alone. The mix is rounded before it is limited to 16 bits.
        double v = std::lround(w1 * at(ch1, i) + (1.0 - w1) * at(ch2, i));
        (*sum)[i] = static_cast<int16_t>(v > 32767 ? 32767 : (v < -32768 ? -32768 : v));
    }
    // The mix is a new buffer, so the stored waves stay as they are.
    out.samples = sum;
}

std::string sim_fpga_t::sync_combine_text_locked() const
{
    const uint16_t routing = regs_[DRV_REG_ROUTING];
    std::ostringstream st;
    st.precision(17);
    // The register bit disables the output, so it is inverted for the text.
    st << "sync_enabled=" << ((routing & DRV_ROUTING_SYNC_DISABLED) ? 0 : 1) << "\n";
    st << "sync_ch=" << ((routing & DRV_ROUTING_SYNC_CH) ? 1 : 0) << "\n";
    for (int ch = 0; ch < 2; ++ch) {
        st << "ch" << ch << ".combine=" << ((regs_[DRV_REG_WAVE_COMBINE] & combine_bit(ch)) ? 1 : 0) << "\n";
    }
    st << "combine_scale=" << combine_weight(regs_[DRV_REG_COMBINE_SCALE]) << "\n";
    return st.str();
}

sim_sync_output_t sim_fpga_t::sync_output() const
{
    // Both fields come from one read of the register under the lock, so they belong together.
    std::unique_lock<std::mutex> guard = enter();
    const uint16_t routing = regs_[DRV_REG_ROUTING];
    sim_sync_output_t out;
    out.enabled = (routing & DRV_ROUTING_SYNC_DISABLED) == 0;
    out.channel = (routing & DRV_ROUTING_SYNC_CH) ? 1 : 0;
    return out;
}

double sim_fpga_t::combine_scale() const
{
    std::unique_lock<std::mutex> guard = enter();
    return combine_weight(regs_[DRV_REG_COMBINE_SCALE]);
}
