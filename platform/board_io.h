// The board-I/O seam: everything the drivers do to the signal board passes
// through one object of this interface. On the instrument it opens the SPI
// devices of the FPGA; on a PC the simulated FPGA (platform/sim/sim_fpga.h)
// stands behind it, so the register arithmetic above it is the product's own
// code in both cases.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

class board_io_t {
public:
    virtual ~board_io_t() = default;

    // FPGA configuration port: begin clears the device and readies it for a
    // bitstream, write sends a piece of it, end answers 1 when the device
    // reports the design loaded and running. Negative answers are failures.
    virtual int fpga_config_begin() = 0;
    virtual int fpga_config_write(const uint8_t* data, size_t size) = 0;
    virtual int fpga_config_end() = 0;

    // FPGA register port.
    virtual uint16_t fpga_reg_read(int reg) = 0;
    virtual int fpga_reg_write(int reg, uint16_t value) = 0;
    // One DMA transfer of at most DRV_DMA_TRANSFER_BYTES bytes into the wave
    // memory whose load was strobed last: 1, or negative on failure.
    virtual int fpga_block_write(const uint8_t* data, size_t size) = 0;
    // Around a stream of transfers: from begin to end the data given to
    // fpga_block_write stay valid, so the board may take them any time until
    // end, which returns once every transfer is in the memory.
    virtual void fpga_block_stream_begin() {}
    virtual void fpga_block_stream_end() {}

    // The drivers name the series they drive (1 smaller, 0 larger) once
    // they have chosen it; a simulated board models that series' hardware.
    virtual void board_series(int series) { (void)series; }

    // Every driver wait goes through here.
    virtual void delay_ms(double ms) = 0;

    // Trace of the driver facade's operations, in call order. Nested calls
    // are part of the outermost one. The driver calls op_begin and op_end,
    // and formats their arguments, only while traces() answers true; the
    // instrument's board keeps no trace.
    virtual bool traces() const { return false; }
    virtual void op_begin(const char* name, int ch, const std::string& args)
    {
        (void)name;
        (void)ch;
        (void)args;
    }
    virtual void op_end() {}
};

// The board of this process: the one installed, else the platform's default.
board_io_t& board_io();
// Installs another board (nullptr goes back to the default).
void board_io_install(board_io_t* io);

// The platform's default board. Defined by the board's own code: on a PC the
// simulation's (the simulated FPGA, platform/sim/), on the instrument the
// driver of its SPI devices.
board_io_t& board_io_default();

// Sleeps through the board, so a simulation can keep time virtual.
void drv_delay_ms(double ms);
void drv_delay_s(int seconds);
