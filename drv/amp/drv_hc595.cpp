/*
 * Keeps the relay state as a word in memory and changes it by setting or clearing bits, so relays
 * outside a change keep their state. Each setter ends in the same shift-out, and the getters
 * answer from the word without reading the hardware.
 */
#include "drv/amp/drv_hc595.h"

#include "core/result.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/fpga_regs.h"

namespace {

constexpr int kSwitches = 3;

}  // namespace

int drv_hc595_t::set_switch(int n, int value)
{
    if (n < 0 || n >= kSwitches) {
        return RESULT_INVALID_PARAM;
    }
    uint16_t bit = switch_bits_[n];
    word_ = value == 1 ? static_cast<uint16_t>(word_ | bit) : static_cast<uint16_t>(word_ & ~bit);
    shift_out();
    return RESULT_OK;
}

int drv_hc595_t::get_switch(int n) const
{
    if (n < 0 || n >= kSwitches) {
        return 0;
    }
    return (word_ & switch_bits_[n]) ? 1 : 0;
}

void drv_hc595_t::set_reference(int ext)
{
    word_ = ext == 1 ? static_cast<uint16_t>(word_ | reference_bit_) : static_cast<uint16_t>(word_ & ~reference_bit_);
    shift_out();
}

void drv_hc595_t::set_masked(uint16_t mask, uint16_t bits)
{
    // Bits outside the mask are ignored: word 0x0F, mask 0x3C and bits 0x30 give 0x33.
    word_ = static_cast<uint16_t>((word_ & ~mask) | (bits & mask));
    shift_out();
}

void drv_hc595_t::shift_out()
{
    drv_fpga_t* fpga = drv_get_fpga();
    fpga->reg_write(DRV_REG_RELAY_WORD, word_);
    // The 74HC595 takes its outputs over on a rising latch edge, so the latch goes low, then high,
    // after the word is written.
    fpga->reg_set_bits(DRV_REG_RELAY_LATCH, DRV_RELAY_LATCH, false);
    fpga->reg_set_bits(DRV_REG_RELAY_LATCH, DRV_RELAY_LATCH, true);
}

drv_hc595_t* drv_get_hc595()
{
    // Each series' object holds its own word.
    static drv_hc595_t mirel(DRV_RELAY_MIREL_SWITCH, DRV_RELAY_MIREL_REFERENCE, DRV_RELAY_MIREL_PATHS);
    static drv_hc595_t tovan(DRV_RELAY_TOVAN_SWITCH, DRV_RELAY_TOVAN_REFERENCE);
    return drv_get_series() == DRV_SERIES_TOVAN ? &tovan : &mirel;
}
