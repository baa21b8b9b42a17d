// The hardware the calibration reaches: the feedback ADC, the wave-DAC
// offset correction, the square comparator level and the sine and square
// path relays of the smaller series, and the reference-oscillator trim of
// the larger series.
#include "drv/amp/drv_cali_paths.h"

#include <glog/logging.h>

#include "core/result.h"
#include "drv/drv_cali_if.h"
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

// The converter's longest conversion, polled in steps of 1 ms.
constexpr int kFbAdcTimeoutMs = 100;

}  // namespace

// Polls until the ready flag appears, testing it before the time limit, so a result that is ready
// on the last read still counts. With a limit of 100 that makes up to 101 reads and 100 delays of
// 1 ms, then -1, which no masked result can equal.
int drv_fpga_t::read_fb_adc()
{
    // The mask keeps the low result bits and drops the flag; a width of 12, for instance, gives
    // 0x0FFF.
    const uint16_t mask = static_cast<uint16_t>((1u << get_fb_adc_bits()) - 1);
    for (int waited = 0;; ++waited) {
        uint16_t v = reg_read(DRV_REG_FB_ADC);
        if (v & DRV_FB_ADC_READY) {
            return v & mask;
        }
        if (waited >= kFbAdcTimeoutMs) {
            LOG(WARNING) << "feedback ADC not ready after " << kFbAdcTimeoutMs << " ms";
            return -1;
        }
        drv_delay_ms(1);
    }
}

void drv_fpga_t::set_square_duty_level(int, double) {}

void drv_fpga_mirel_t::set_square_duty_level(int ch, double level)
{
    // The product is cut toward zero, then stored as 16-bit two's complement: 1.0 gives 10922,
    // -1.0 gives 0xD556. Going through int matters, because converting a negative double straight
    // to an unsigned type is undefined. Levels from -3.0 to 3.0 stay within the signed 16-bit
    // range.
    reg_write(DRV_REG_SQUARE_LEVEL[ch == 0 ? 0 : 1], static_cast<uint16_t>(static_cast<int>(level * 10922)));
}

void drv_fpga_t::set_time_base_dac(int) {}

void drv_fpga_tovan_t::set_time_base_dac(int code)
{
    reg_write(DRV_REG_TIME_BASE_DAC, static_cast<uint16_t>(code));
}

void drv_set_ch_dac_delta(drv_fpga_t* fpga, int ch, int delta)
{
    // A negative correction goes out as two's complement, so -1 is written as 0xFFFF.
    fpga->reg_write(DRV_REG_DAC_DELTA[ch == 0 ? 0 : 1], static_cast<uint16_t>(delta));
}

void drv_hc595_t::set_path(int index, int on)
{
    // Without path relays the word stays as it is and nothing is shifted out.
    if (path_bits_ != nullptr) {
        uint16_t bit = path_bits_[index];
        word_ = on == 1 ? static_cast<uint16_t>(word_ | bit) : static_cast<uint16_t>(word_ & ~bit);
        shift_out();
    }
}

int drv_hc595_t::get_path(int index) const
{
    return path_bits_ != nullptr && (word_ & path_bits_[index]) ? 1 : 0;
}

// The index follows the order of path_bits_: 0 and 1 for channel 0, 2 and 3 for any other channel.
void drv_hc595_t::set_sine_path(int ch, int on) { set_path(ch == 0 ? 0 : 2, on); }
void drv_hc595_t::get_sine_path(int ch, int& out) const { out = get_path(ch == 0 ? 0 : 2); }
void drv_hc595_t::set_square_path(int ch, int on) { set_path(ch == 0 ? 1 : 3, on); }
void drv_hc595_t::get_square_path(int ch, int& out) const { out = get_path(ch == 0 ? 1 : 3); }

int drv_if_t::write_time_base_dac(int code)
{
    op_scope_t scope("write_time_base_dac", -1, [&] { return args_t()("code", code).str(); });
    // On a series that keeps the empty base method this writes nothing, and the answer is still
    // RESULT_OK.
    drv_get_fpga()->set_time_base_dac(code);
    return RESULT_OK;
}

int drv_if_t::save_time_base_dac_code(int code)
{
    return drv_cali_save_time_base_dac_code(code);
}

int drv_if_t::load_time_base_dac_code(int* code)
{
    return drv_cali_load_time_base_dac_code(code);
}
