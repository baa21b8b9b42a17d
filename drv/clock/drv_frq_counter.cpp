// The frequency counter's operations of the driver facade: restart, ready
// bits, the gate and reciprocal results, the positive width and the
// trigger-level DAC, and the counter input's relays.
#include <cmath>
#include <cstdint>

#include "core/result.h"
#include "drv/drv_cali_if.h"
#include "drv/amp/drv_hc595.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/drv_op_scope.h"
#include "platform/fpga_regs.h"

using drv_trace::args_t;
using drv_trace::op_scope_t;

namespace {

// One tick of the 150 MHz FPGA clock, in nanoseconds.
constexpr double kTickNs = 6.666666666666667;

// High half read first.
uint32_t read_u32(drv_fpga_t* fpga, int low, int high)
{
    // The value comes from two separate reads, so the order of these two lines is part of how the
    // pair is read and should stay.
    uint32_t hi = fpga->reg_read(high);
    uint32_t lo = fpga->reg_read(low);
    // The high half is already in 32 unsigned bits when it is shifted, so its top bit survives;
    // halves 0x0001 and 0x86A0 give 65536 + 34464 = 100000.
    return (hi << 16) | lo;
}

// Ticks c over the periods counted, in seconds; 0 when none was counted.
int ticks_per_period(int ticks_low, int ticks_high, double* out)
{
    drv_fpga_t* fpga = drv_get_fpga();
    // The mask is applied to the joined 32-bit word, so bits outside the period count cannot make
    // an empty count look non-zero.
    uint32_t n = read_u32(fpga, DRV_REG_COUNTER_PERIODS_LOW, DRV_REG_COUNTER_PERIODS_HIGH) & DRV_COUNTER_PERIODS_MASK;
    // Guards the division below. *out keeps its old value here, so a caller has to look at the
    // result before using it.
    if (n == 0) {
        return RESULT_FAIL;
    }
    // With 150000 ticks over 10 periods the next line gives 150000 x 6.667 ns = 1000000 ns, over
    // 10 is 100000 ns, or 0.0001 s.
    auto c = static_cast<int32_t>(read_u32(fpga, ticks_low, ticks_high));
    *out = c * kTickNs / n / 1000000000.0;
    return RESULT_OK;
}

// The DAC code of a line's value, truncated and held inside 16 bits.
uint16_t dac_code(double x)
{
    // Truncation is towards zero, so 24028.87 becomes 24028 and -1.5 becomes -1.
    double t = std::trunc(x);
    // The test is written as a negation because a comparison with NaN is false; NaN therefore
    // lands on the lowest code instead of reaching the cast, where an out-of-range value has no
    // defined result.
    if (!(t >= INT16_MIN)) {  // also NaN
        t = INT16_MIN;
    } else if (t > INT16_MAX) {
        t = INT16_MAX;
    }
    // Keeps the bit pattern of the signed code: -1 is written as 0xFFFF and -32768 as 0x8000.
    return static_cast<uint16_t>(static_cast<int16_t>(t));
}

}  // namespace

int drv_if_t::restart_freq_counter()
{
    op_scope_t scope("restart_freq_counter", -1);
    drv_fpga_t* fpga = drv_get_fpga();
    // The zero comes first because the previous restart left the register at 1; without it the
    // second write would bring no change from 0 to 1.
    fpga->reg_write(DRV_REG_COUNTER_RESTART, 0);
    fpga->reg_write(DRV_REG_COUNTER_RESTART, 1);
    return RESULT_OK;
}

int drv_if_t::is_freq_counter_gate_ready()
{
    return (drv_get_fpga()->reg_read(DRV_REG_COUNTER_READY) & DRV_COUNTER_GATE_READY) ? 1 : 0;
}

int drv_if_t::is_freq_counter_period_ready()
{
    return (drv_get_fpga()->reg_read(DRV_REG_COUNTER_READY) & DRV_COUNTER_PERIOD_READY) ? 1 : 0;
}

// The joined word is handed over as it is, read as a signed 32-bit number, with no scaling by tick
// or gate time.
int drv_if_t::get_freq_counter_gate_frequency(double* out)
{
    if (out == nullptr) {
        return RESULT_FAIL;
    }
    *out = static_cast<int32_t>(read_u32(drv_get_fpga(), DRV_REG_COUNTER_GATE_LOW, DRV_REG_COUNTER_GATE_HIGH));
    return RESULT_OK;
}

int drv_if_t::get_freq_counter_period(double* out)
{
    return out ? ticks_per_period(DRV_REG_COUNTER_TICKS_LOW, DRV_REG_COUNTER_TICKS_HIGH, out) : RESULT_FAIL;
}

// Divides by the same period count as get_freq_counter_period, so the result is the mean width in
// seconds of the periods counted, and it fails likewise when there were none.
int drv_if_t::get_freq_counter_pwidth(double* out)
{
    return out ? ticks_per_period(DRV_REG_COUNTER_PWIDTH_LOW, DRV_REG_COUNTER_PWIDTH_HIGH, out) : RESULT_FAIL;
}

int drv_if_t::set_freq_counter_trig_level(double volts)
{
    op_scope_t scope("set_freq_counter_trig_level", -1, [&] { return args_t()("v", volts).str(); });
    double x = 0;
    // The smaller series has a fixed line: 0 V gives 13106 and 1 V gives 24028. Above about 1.8 V
    // dac_code holds the result at 32767.
    if (drv_get_series() == DRV_SERIES_MIREL) {
        x = 10922.0 * volts + 13107.0 - 1.0;
    } else {
        drv_counter_line_t line = drv_cali_get_counter_line();
        x = line.slope * volts + line.delta - 1.0;
    }
    drv_get_fpga()->reg_write(DRV_REG_COUNTER_TRIG_LEVEL, dac_code(x));
    return RESULT_OK;
}

// Takes the code as it is, past the series' line and the clamp of dac_code; just the low 16 bits
// are written, so -1 becomes 0xFFFF.
int drv_if_t::set_freq_counter_trig_register(int code)
{
    op_scope_t scope("set_freq_counter_trig_register", -1, [&] { return args_t()("code", code).str(); });
    drv_get_fpga()->reg_write(DRV_REG_COUNTER_TRIG_LEVEL, static_cast<uint16_t>(code));
    return RESULT_OK;
}

int drv_if_t::get_freq_counter_trig_register(int* out)
{
    if (out == nullptr) {
        return RESULT_FAIL;
    }
    // The smaller series reads the level back from a different register than the one it is written
    // to; the larger series uses one register for both.
    int reg = drv_get_series() == DRV_SERIES_MIREL ? DRV_REG_COUNTER_TRIG_READ_MIREL : DRV_REG_COUNTER_TRIG_LEVEL;
    *out = drv_get_fpga()->reg_read(reg);
    return RESULT_OK;
}

int drv_if_t::set_freq_counter_coupling(int dc)
{
    return drv_get_hc595()->set_counter_coupling(dc);
}

int drv_if_t::set_freq_counter_hfr(int on)
{
    return drv_get_hc595()->set_counter_hfr(on);
}
