/*
 * Turns the sync output and wave combine settings into FPGA register writes, each function
 * standing alone and keeping no state.
 */
#include "drv/modes/drv_sync_combine.h"

#include <cmath>

#include <glog/logging.h>

#include "core/result.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/amp/drv_hc595.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/fpga_regs.h"

int drv_write_sync_output(int ch, int state)
{
    if (state != 0 && state != 1) {
        return RESULT_OK;
    }
    drv_fpga_t* fpga = drv_get_fpga();
    // Both bits are worked out on one read value and written once, so channel and enable change
    // together and the other routing bits stay.
    uint16_t v = fpga->reg_read(DRV_REG_ROUTING);
    v = static_cast<uint16_t>(ch == 1 ? (v | DRV_ROUTING_SYNC_CH) : (v & ~DRV_ROUTING_SYNC_CH));
    v = static_cast<uint16_t>(state == 1 ? (v & ~DRV_ROUTING_SYNC_DISABLED) : (v | DRV_ROUTING_SYNC_DISABLED));
    fpga->reg_write(DRV_REG_ROUTING, v);
    if (state == 1) {
        drv_get_hc595()->set_switch(0, 0);
    }
    return RESULT_OK;
}

int drv_write_wave_combine(int ch, int on)
{
    const uint16_t bit = ch == 0 ? DRV_COMBINE_CH1 : DRV_COMBINE_CH2;
    drv_get_fpga()->reg_set_bits(DRV_REG_WAVE_COMBINE, bit, on == 1);
    return RESULT_OK;
}

int drv_write_wave_combine_ratio(double scale)
{
    // NaN fails both comparisons of the clamp and would reach the integer cast, so it is refused
    // first. A scale of 0.5 is stored as 32767.
    if (std::isnan(scale)) {
        LOG(WARNING) << "combine scale is not a number; register " << DRV_REG_COMBINE_SCALE << " kept";
        return RESULT_INVALID_PARAM;
    }
    double s = scale < 0.0 ? 0.0 : (scale > 1.0 ? 1.0 : scale);
    drv_get_fpga()->reg_write(DRV_REG_COMBINE_SCALE, static_cast<uint16_t>(s * DRV_COMBINE_SCALE_FULL));
    return RESULT_OK;
}
