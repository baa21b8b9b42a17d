// The reference clock: register 4, the lock test, the series' switch of
// the reference behind the facade's set_clock_source and the register's
// bit of the stored source.
#include <cstdio>

#include "core/console_line.h"
#include "core/result.h"
#include "drv/amp/drv_ad9122.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/amp/drv_hc595.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/drv_op_scope.h"
#include "platform/fpga_regs.h"
#include "platform/board_io.h"

using drv_trace::args_t;
using drv_trace::op_scope_t;

namespace {

constexpr int kNotLocked = -50;
constexpr double kSettleMs = 20;

using done_fn = void (*)(int);

// The reference switch of one series.
class drv_clock_source_t {
public:
    virtual ~drv_clock_source_t() = default;
    virtual int switch_source(int source, done_fn done) = 0;

protected:
    // The PLL restarted on the new reference, then the lock test after the
    // settling time.
    static int relock()
    {
        drv_fpga_t* fpga = drv_get_fpga();
        fpga->reg_set_bits(DRV_REG_CLOCK, DRV_CLOCK_PLL_RESET, true);
        fpga->reg_set_bits(DRV_REG_CLOCK, DRV_CLOCK_PLL_RESET, false);
        drv_delay_ms(kSettleMs);
        return fpga->fpga_is_clock_source_stable() == 1 ? RESULT_OK : kNotLocked;
    }
    static void report(done_fn done, int result)
    {
        if (done != nullptr) {
            done(result);
        }
    }
};

// The smaller series: the relay and the FPGA's reference select.
class drv_clock_source_mirel_t : public drv_clock_source_t {
public:
    int switch_source(int source, done_fn done) override
    {
        drv_get_hc595()->set_reference(source);
        drv_get_fpga()->reg_set_bits(DRV_REG_CLOCK, DRV_CLOCK_REF_SELECT, source == 1);
        int result = relock();
        report(done, result);
        return result;
    }
};

// The larger series: the outputs are opened while the reference changes
// and get their states back after the callback.
class drv_clock_source_tovan_t : public drv_clock_source_t {
public:
    int switch_source(int source, done_fn done) override
    {
        drv_fpga_t* fpga = drv_get_fpga();
        uint16_t outputs = fpga->reg_read(DRV_REG_OUTPUT_CTRL) & DRV_OUTPUT_CTRL_SWITCHES;
        fpga->reg_set_bits(DRV_REG_OUTPUT_CTRL, DRV_OUTPUT_CTRL_SWITCHES, false);
        drv_get_hc595()->set_reference(source);
        int result = relock();
        if (result == RESULT_OK) {
            // The DAC's clock came back on the new reference: its FIFO is
            // realigned before the outputs return.
            ad9122_get_instance().reset();
        }
        report(done, result);
        fpga->reg_set_bits(DRV_REG_OUTPUT_CTRL, outputs, true);
        return result;
    }
};

drv_clock_source_t* series_switch()
{
    static drv_clock_source_mirel_t mirel;
    static drv_clock_source_tovan_t tovan;
    return drv_get_series() == DRV_SERIES_TOVAN ? static_cast<drv_clock_source_t*>(&tovan) : &mirel;
}

// The source last asked for; -1 until the first switch.
int g_last_source = -1;

}  // namespace

void drv_clock_source_reset_state()
{
    g_last_source = -1;
}

uint16_t drv_fpga_t::fpga_get_clock_reg()
{
    return reg_read(DRV_REG_CLOCK);
}

void drv_fpga_t::fpga_set_clock_reg(uint16_t value)
{
    op_scope_t scope("fpga_set_clock_reg", -1, [&] { return args_t()("value", value).str(); });
    reg_write(DRV_REG_CLOCK, value);
}

int drv_fpga_t::fpga_is_clock_source_stable()
{
    uint16_t value = fpga_get_clock_reg();
    if (value & DRV_CLOCK_LOCKED) {
        return 1;
    }
    console_line("drv_fpga_t::fpga_is_clock_source_stable  clk_reg.value=%u\n", value);
    return 0;
}

int drv_if_t::set_clock_source(int source, void (*done)(int result))
{
    op_scope_t scope("set_clock_source", -1, [&] { return args_t()("source", source).str(); });
    if (source != 0 && source != 1) {
        return RESULT_INVALID_PARAM;
    }
    if (source == g_last_source) {
        return RESULT_OK;
    }
    g_last_source = source;
    return series_switch()->switch_source(source, done);
}

int drv_if_t::is_clock_source_stable()
{
    return drv_get_fpga()->fpga_is_clock_source_stable();
}

void drv_if_t::set_clock_ext_selected(int ext)
{
    drv_fpga_t* fpga = drv_get_fpga();
    uint16_t reg = fpga->fpga_get_clock_reg();
    uint16_t want = ext ? static_cast<uint16_t>(reg | DRV_CLOCK_EXT_SELECTED)
                        : static_cast<uint16_t>(reg & ~DRV_CLOCK_EXT_SELECTED);
    if (want != reg) {
        fpga->fpga_set_clock_reg(want);
    }
}
