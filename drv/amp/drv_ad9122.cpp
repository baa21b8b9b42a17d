// The wave DAC's reset over the FPGA's serial port.
#include "drv/amp/drv_ad9122.h"

#include <glog/logging.h>

#include "core/result.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/fpga_regs.h"
#include "platform/board_io.h"

namespace {

constexpr int kAlignTries = 100;

}  // namespace

// The data byte is put in place before the command word that names the register. The command goes
// without the read flag, which makes it a write.
void ad9122_t::write_reg(int reg, uint8_t value)
{
    drv_fpga_t* fpga = drv_get_fpga();
    fpga->reg_write(DRV_REG_DAC_SPI_DATA, value);
    fpga->reg_write(DRV_REG_DAC_SPI_CMD, static_cast<uint16_t>(reg & DRV_DAC_SPI_ADDR_MASK));
}

uint8_t ad9122_t::read_reg(int reg)
{
    drv_fpga_t* fpga = drv_get_fpga();
    fpga->reg_write(DRV_REG_DAC_SPI_CMD, static_cast<uint16_t>(DRV_DAC_SPI_READ | (reg & DRV_DAC_SPI_ADDR_MASK)));
    return static_cast<uint8_t>(fpga->reg_read(DRV_REG_DAC_SPI_READ) & 0xFF);
}

void ad9122_t::reset()
{
    write_reg(AD9122_REG_COMM, AD9122_SOFT_RESET);
    drv_delay_ms(10);
    write_reg(AD9122_REG_COMM, 0x00);
    write_reg(0x03, 0x80);
    write_reg(0x1E, 0x01);
    write_reg(0x0D, 0xD3);
    write_reg(0x0A, 0xCF);
    write_reg(0x0A, 0xA0);
    // The FIFO is aligned when a soft-align request leaves it half full.
    fifo_aligned_ = 0;
    // Each try sets the align request, clears it and then reads the level, and the first match
    // ends the reset. Success on the third try thus takes six chip writes and three reads.
    for (int i = 0; i < kAlignTries; ++i) {
        write_reg(AD9122_REG_FIFO_STATUS1, AD9122_FIFO_SOFT_ALIGN);
        write_reg(AD9122_REG_FIFO_STATUS1, 0x00);
        if (read_reg(AD9122_REG_FIFO_LEVEL) == AD9122_FIFO_ALIGNED) {
            fifo_aligned_ = 1;
            return;
        }
    }
    LOG(ERROR) << "AD9122: FIFO not aligned after " << kAlignTries << " tries";
}

ad9122_t& ad9122_get_instance()
{
    static ad9122_t dac;
    return dac;
}

// The result does not carry the alignment; a caller that needs it asks fifo_aligned().
int drv_if_t::reset_wave_dac()
{
    ad9122_get_instance().reset();
    return RESULT_OK;
}
