// The simulated wave DAC (AD9122) behind the FPGA's serial port: a map of
// 128 byte registers with a write log. A write to the serial command
// register (DRV_REG_DAC_SPI_CMD) runs one transfer: a write stores the data
// register's low byte in the chip register, a read leaves the chip
// register's byte in the read register. The FIFO level (0x19) reads 0x0F,
// aligned, after a soft-align request (0x18 bit 1) that follows a software
// reset (0x00 bit 5), unless a test makes the alignment fail; otherwise it
// reads 0x07.
//
// Every write is appended to "<sim root>chips/ad9122.log" as one line
// "<register> <value>" (two hex digits each, "0x" before them), so tests of
// the whole process read what the drivers sent.
#pragma once

#include <stdint.h>

#include <utility>
#include <vector>

// Test API (any thread).
uint8_t sim_ad9122_reg(int reg);
std::vector<std::pair<int, uint8_t>> sim_ad9122_write_log();  // register, value; oldest first
void sim_ad9122_set_fifo_fail(bool fail);

// Hooks of the simulated FPGA, called under its lock: after a register
// write, and at its reset.
void sim_ad9122_on_write(uint16_t* regs, int reg);
void sim_ad9122_reset();
