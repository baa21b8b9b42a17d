// The wave DAC (AD9122), reached through the FPGA's serial port to it.
#pragma once

#include <stdint.h>

class ad9122_t {
public:
    // Software reset: register 0x00 bit 5 set, 10 ms, cleared; the fixed
    // set-up (0x03 = 0x80, 0x1E = 0x01, 0x0D = 0xD3, 0x0A = 0xCF, then
    // 0x0A = 0xA0); then the FIFO level alignment, at most 100 tries.
    void reset();

    // One serial write and read of a chip register.
    void write_reg(int reg, uint8_t value);
    uint8_t read_reg(int reg);

    // 1 when the last reset found the FIFO aligned, else 0.
    int fifo_aligned() const { return fifo_aligned_; }

private:
    int fifo_aligned_ = 0;
};

// The one AD9122 object, built on first use.
ad9122_t& ad9122_get_instance();
