// The burst drivers of the facade: the channel's run mode and trigger
// fields, the burst rate, start addresses, cycle count and delay words, the
// unit's trigger output and the manual trigger strobe.
#include <climits>
#include <cmath>
#include <string>

#include <glog/logging.h>

#include "core/err_lib_error.h"
#include "core/result.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/amp/drv_hc595.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/drv_op_scope.h"
#include "platform/fpga_regs.h"
#include "drv/fpga/drv_scaling.h"

using drv_trace::args_t;
using drv_trace::op_scope_t;

namespace {

const char kBurstSineFile[] = "0_sine_ram.bin";
// The smaller series starts a pulse just before the end of its turn.
constexpr double kMirelPulseStartPhase = 359.999999;

// Looked up at each use, so register accesses go to the object of the series currently chosen.
drv_fpga_t* fpga() { return drv_get_fpga(); }

// -13 with the operation's name for a channel other than 0 or 1, else 0.
int check_channel(const char* op, int ch)
{
    if (ch == 0 || ch == 1) {
        return 0;
    }
    std::string name = op;
    err_lib_invalid_parameter_int(name, ch);
    return RESULT_INVALID_PARAM;
}

// Does no range check of its own; callers run check_channel first.
int ctrl(int ch) { return drv_ch_regs(ch).ctrl; }

// The run-mode field, latched by a 0-1-0 strobe of bit 8.
void write_run_mode(int ch, uint16_t mode)
{
    // Bits outside the run-mode field and its latch are kept as read. The latch is cleared in this
    // base word, so the three writes show it low, high and low while the mode bits stay steady.
    const uint16_t base = static_cast<uint16_t>(
        (fpga()->reg_read(ctrl(ch)) & ~(DRV_CH_CTRL_RUN_MODE_MASK | DRV_CH_CTRL_RUN_MODE_LATCH)) |
        ((mode << DRV_BURST_RUN_MODE_SHIFT) & DRV_CH_CTRL_RUN_MODE_MASK));
    fpga()->reg_write(ctrl(ch), base);
    fpga()->reg_write(ctrl(ch), static_cast<uint16_t>(base | DRV_CH_CTRL_RUN_MODE_LATCH));
    fpga()->reg_write(ctrl(ch), base);
}

// Low half first: 100000 (0x186A0) writes 0x86A0 to low_high[0] and 1 to low_high[1].
void write_pair(const int* low_high, uint32_t word)
{
    fpga()->reg_write(low_high[0], static_cast<uint16_t>(word & 0xFFFF));
    fpga()->reg_write(low_high[1], static_cast<uint16_t>(word >> 16));
}

// The modulating DDS word (45 bits at the FPGA clock) of the burst rate.
uint64_t rate_word(double hz)
{
    const double full = std::ldexp(1.0, DRV_MOD_FRQ_WORD_BITS);
    const double w = std::nearbyint(hz / DRV_FPGA_CLOCK_HZ * full);
    // Written as a negation so that NaN gives 0 as well, along with negative rates and those that
    // round down to 0.
    if (!(w > 0)) {
        return 0;
    }
    return w >= full ? (uint64_t(1) << DRV_MOD_FRQ_WORD_BITS) - 1 : static_cast<uint64_t>(w);
}

// Seconds as ticks of the FPGA clock, truncated toward zero and held inside
// the signed 32-bit register.
int32_t delay_ticks(double s)
{
    // 1 us gives 150 ticks; 10 ns is 1.5 ticks and gives 1, and -10 ns gives -1. The register's
    // limits are reached at about 14.3 s either way.
    const double t = std::trunc(s * DRV_FPGA_CLOCK_HZ);
    if (std::isnan(t)) {
        return 0;
    }
    // The limits are compared as doubles before the cast, because converting an out-of-range
    // double to int32_t is undefined.
    if (t >= static_cast<double>(INT32_MAX)) {
        return INT32_MAX;
    }
    if (t <= static_cast<double>(INT32_MIN)) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(t);
}

// The result depends on the channel's pulse mode bit at the time of the call: on the smaller
// series a pulse ignores the phase asked for. After switching to or from pulse there, the start
// phase has to be written again.
uint16_t start_address(int ch, double phase)
{
    const bool pulse = (fpga()->reg_read(drv_ch_regs(ch).pulse_ctrl) & DRV_PULSE_CTRL_MODE) != 0;
    if (drv_get_series() == DRV_SERIES_MIREL && pulse) {
        phase = kMirelPulseStartPhase;
    }
    if (!std::isfinite(phase)) {
        phase = 0.0;
    }
    // One turn is added, so -90 becomes 270 and lands at three quarters of DRV_BURST_START_POINTS
    // before masking.
    if (phase < 0) {
        phase += 360.0;
    }
    return static_cast<uint16_t>(static_cast<int>(DRV_BURST_START_POINTS * phase / 360.0) & DRV_BURST_START_ADDR_MASK);
}

void manual_strobe(uint16_t code)
{
    // The code stays in the register after a trigger, so the zero comes first: without it, a
    // second trigger with the same code would not change the register's value.
    fpga()->reg_write(DRV_REG_MANUAL_TRIGGER, 0);
    fpga()->reg_write(DRV_REG_MANUAL_TRIGGER, code);
}

}  // namespace

// Off puts the run mode back to continuous. On only loads the sine into the modulating memory; the
// run mode itself comes from set_burst_ncycles_gated or set_burst_cycles. Other values of on
// change nothing and still answer RESULT_OK.
int drv_if_t::set_burst_state(int ch, int on)
{
    op_scope_t op("set_burst_state", ch, [&] { return args_t()("on", on).str(); });
    if (int rc = check_channel("drv_if_t::set_burst_state", ch)) {
        return rc;
    }
    if (on == 0) {
        write_run_mode(ch, DRV_BURST_RUN_CONTINUOUS);
    } else if (on == 1) {
        return load_mod_wave(ch, kBurstSineFile);
    }
    return RESULT_OK;
}

int drv_if_t::set_burst_period(int ch, double period_s, double carrier_hz)
{
    op_scope_t op("set_burst_period", ch,
                  [&] { return args_t()("period", period_s)("carrier", carrier_hz).str(); });
    if (int rc = check_channel("drv_if_t::set_burst_period", ch)) {
        return rc;
    }
    // Tested before the first write, so a refused call leaves both rate and carrier as they were.
    // A zero or negative carrier passes and becomes carrier word 0.
    if (!(period_s > 0) || !std::isfinite(period_s) || !std::isfinite(carrier_hz)) {
        LOG(WARNING) << "drv_if_t::set_burst_period: period " << period_s << " s, carrier " << carrier_hz
                     << " Hz: nothing written";
        return RESULT_INVALID_PARAM;
    }
    // A period of 1 ms is 1 kHz, which at 45 bits is the word 234562481. The loop writes it low
    // part first as 9137, 3579 and 0.
    const uint64_t w = rate_word(1.0 / period_s);
    for (int i = 0; i < 3; ++i) {
        fpga()->reg_write(DRV_REG_MOD_FRQ[ch][i], static_cast<uint16_t>((w >> (16 * i)) & 0xFFFF));
    }
    fpga()->fpga_set_carrier_word(ch, drv_dds_word(carrier_hz));
    return RESULT_OK;
}

// Writes both channels on each call, so a caller changing one phase must pass the other's current
// value too.
int drv_if_t::set_burst_start_phase(double phase_ch0, double phase_ch1)
{
    op_scope_t op("set_burst_start_phase", -1,
                  [&] { return args_t()("phase0", phase_ch0)("phase1", phase_ch1).str(); });
    const double phases[2] = {phase_ch0, phase_ch1};
    for (int ch = 0; ch < 2; ++ch) {
        // The address goes in before the zero to the clear register, and channel 0 gets both
        // writes before channel 1 begins.
        fpga()->reg_write(DRV_REG_BURST_START_ADDR[ch], start_address(ch, phases[ch]));
        fpga()->reg_write(DRV_REG_BURST_START_CLEAR[ch], 0);
    }
    return RESULT_OK;
}

// Replaces whatever run mode was set, including the infinite one of set_burst_cycles, so an
// infinite burst needs set_burst_cycles(ch, -1) after this call.
int drv_if_t::set_burst_ncycles_gated(int ch, int gated)
{
    op_scope_t op("set_burst_ncycles_gated", ch, [&] { return args_t()("gated", gated).str(); });
    if (int rc = check_channel("drv_if_t::set_burst_ncycles_gated", ch)) {
        return rc;
    }
    if (gated != 0) {
        write_run_mode(ch, DRV_BURST_RUN_GATED);
    } else {
        write_run_mode(ch, DRV_BURST_RUN_NCYCLE);
        // This edge bit is shared with set_burst_polarity, set_burst_edge and set_burst_trig_out,
        // and the last call wins. Gated mode leaves it as it was.
        fpga()->reg_set_bits(ctrl(ch), DRV_CH_CTRL_EDGE, true);
    }
    return RESULT_OK;
}

int drv_if_t::set_burst_trigger_source(int ch, int source)
{
    op_scope_t op("set_burst_trigger_source", ch, [&] { return args_t()("source", source).str(); });
    if (int rc = check_channel("drv_if_t::set_burst_trigger_source", ch)) {
        return rc;
    }
    static const uint16_t codes[3] = {DRV_TRIGGER_CODE_INT, DRV_TRIGGER_CODE_EXT,
                                      DRV_TRIGGER_CODE_MAN};
    // Tested before any register is touched, since source indexes the table above: 0 internal, 1
    // external, 2 manual.
    if (source < 0 || source > 2) {
        return RESULT_INVALID_PARAM;
    }
    const uint16_t v = fpga()->reg_read(ctrl(ch));
    fpga()->reg_write(ctrl(ch), static_cast<uint16_t>((v & ~DRV_CH_CTRL_TRIGGER_SOURCE_MASK) |
                                                      (codes[source] << DRV_TRIGGER_SOURCE_SHIFT)));
    // The manual source leaves the external input path bit as it finds it; the other two clear it.
    if (source != 2) {
        fpga()->reg_set_bits(DRV_REG_ROUTING, DRV_ROUTING_EXT_INPUT_PATH, false);
    }
    if (source == 1) {
        drv_get_hc595()->set_switch(0, 0);  // the shared input to the digital trigger path
    }
    // Cleared for all three sources. It is the bit set_mod_source sets for an external source, so
    // that choice does not survive this call.
    fpga()->reg_set_bits(DRV_REG_MOD_CTRL[ch], DRV_MOD_CTRL_EXTERNAL, false);
    return RESULT_OK;
}

int drv_if_t::set_burst_trig_out(int ch, int mode)
{
    op_scope_t op("set_burst_trig_out", ch, [&] { return args_t()("mode", mode).str(); });
    if (int rc = check_channel("drv_if_t::set_burst_trig_out", ch)) {
        return rc;
    }
    // An unknown mode is ignored without an error, unlike an unknown trigger source.
    if (mode < 0 || mode > 2) {
        return RESULT_OK;
    }
    uint16_t routing = fpga()->reg_read(DRV_REG_ROUTING);
    // The unit has one trigger output, and its channel bit names the user: set for channel 1,
    // clear for channel 0. The comparison is true when that is ch.
    const bool owned = ((routing & DRV_ROUTING_TRIG_OUT_CH) != 0) == (ch == 1);
    // Modes 0 and 1 switch the output on and take it over, even from the other channel. Mode 2
    // switches it off only for its user: if channel 1 has it on, a call for channel 0 leaves the
    // routing alone.
    if (mode != 2) {
        routing = static_cast<uint16_t>(routing & ~DRV_ROUTING_TRIG_OUT_OFF);
        routing = ch == 1 ? static_cast<uint16_t>(routing | DRV_ROUTING_TRIG_OUT_CH)
                          : static_cast<uint16_t>(routing & ~DRV_ROUTING_TRIG_OUT_CH);
        fpga()->reg_write(DRV_REG_ROUTING, routing);
    } else if (owned || (routing & DRV_ROUTING_TRIG_OUT_OFF)) {
        // The other channel's output stays as it is.
        fpga()->reg_write(DRV_REG_ROUTING, static_cast<uint16_t>(routing | DRV_ROUTING_TRIG_OUT_OFF));
    }
    // Modes 0 and 2 set the edge bit and mode 1 clears it, even when the routing was left alone.
    fpga()->reg_set_bits(ctrl(ch), DRV_CH_CTRL_EDGE, mode != 1);
    return RESULT_OK;
}

int drv_if_t::set_burst_delay(int ch, double delay_s)
{
    op_scope_t op("set_burst_delay", ch, [&] { return args_t()("delay", delay_s).str(); });
    if (int rc = check_channel("drv_if_t::set_burst_delay", ch)) {
        return rc;
    }
    // A negative delay goes out in two's complement: -1 us is -150 ticks, written as 0xFF6A and
    // then 0xFFFF.
    write_pair(DRV_REG_BURST_DELAY[ch], static_cast<uint32_t>(delay_ticks(delay_s)));
    return RESULT_OK;
}

int drv_if_t::set_burst_cycles(int ch, int cycles)
{
    op_scope_t op("set_burst_cycles", ch, [&] { return args_t()("cycles", cycles).str(); });
    if (int rc = check_channel("drv_if_t::set_burst_cycles", ch)) {
        return rc;
    }
    // -1 changes the run mode and leaves the count registers alone. Any other value writes only
    // the count, so going from infinite back to a counted burst also needs
    // set_burst_ncycles_gated.
    if (cycles == -1) {
        write_run_mode(ch, DRV_BURST_RUN_INFINITE);
    } else {
        write_pair(DRV_REG_BURST_CYCLES[ch], static_cast<uint32_t>(cycles));
    }
    return RESULT_OK;
}

int drv_if_t::set_burst_polarity(int ch, int polarity)
{
    op_scope_t op("set_burst_polarity", ch, [&] { return args_t()("polarity", polarity).str(); });
    if (int rc = check_channel("drv_if_t::set_burst_polarity", ch)) {
        return rc;
    }
    // Values other than 0 and 1 are ignored and answer RESULT_OK.
    if (polarity == 0 || polarity == 1) {
        fpga()->reg_set_bits(ctrl(ch), DRV_CH_CTRL_EDGE, polarity == 1);
    }
    return RESULT_OK;
}

int drv_if_t::set_burst_edge(int ch, int edge)
{
    op_scope_t op("set_burst_edge", ch, [&] { return args_t()("edge", edge).str(); });
    if (int rc = check_channel("drv_if_t::set_burst_edge", ch)) {
        return rc;
    }
    if (edge == 0 || edge == 1) {
        // Opposite sense to set_burst_polarity: here 0 sets the bit and 1 clears it.
        fpga()->reg_set_bits(ctrl(ch), DRV_CH_CTRL_EDGE, edge == 0);
    }
    return RESULT_OK;
}

int drv_if_t::burst_manual_trigger(int ch)
{
    op_scope_t op("burst_manual_trigger", ch);
    // The smaller series uses the first channel's code for whatever ch is given. On the larger
    // one, a channel other than 0 or 1 gives code 0, so the strobe writes only zeros.
    uint16_t code = DRV_MANUAL_TRIGGER_CH1;
    if (drv_get_series() != DRV_SERIES_MIREL) {
        code = ch == 0 ? DRV_MANUAL_TRIGGER_CH1 : (ch == 1 ? DRV_MANUAL_TRIGGER_CH2 : 0);
    }
    manual_strobe(code);
    return RESULT_OK;
}

int drv_if_t::burst_manual_trigger_both()
{
    op_scope_t op("burst_manual_trigger_both", -1);
    // Both codes go out in one register write, so neither channel is triggered ahead of the other
    // by a separate access.
    manual_strobe(DRV_MANUAL_TRIGGER_CH1 | DRV_MANUAL_TRIGGER_CH2);
    return RESULT_OK;
}

int drv_ch_wave_state_set_burst_frq(drv_ch_wave_state_t* table, int ch, const double* rate)
{
    // Only the caller's table changes here, no register. It must have an entry for each channel,
    // as ch may be 1.
    if (!table || !rate) {
        return err_lib_pointer_error("drv_ch_wave_state_set_burst_frq");
    }
    if (int rc = check_channel("drv_ch_wave_state_set_burst_frq", ch)) {
        return rc;
    }
    table[ch].burst_rate = *rate;
    return RESULT_OK;
}
