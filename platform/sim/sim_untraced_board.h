// The platform's default board without its trace, as the instrument's: every
// call goes on to the default board. A benchmark or test derives from it to
// watch the calls it cares about on the way.
#pragma once

#include "platform/board_io.h"

class sim_untraced_board_t : public board_io_t {
public:
    int fpga_config_begin() override { return io().fpga_config_begin(); }
    int fpga_config_write(const uint8_t* data, size_t size) override { return io().fpga_config_write(data, size); }
    int fpga_config_end() override { return io().fpga_config_end(); }
    uint16_t fpga_reg_read(int reg) override { return io().fpga_reg_read(reg); }
    int fpga_reg_write(int reg, uint16_t value) override { return io().fpga_reg_write(reg, value); }
    int fpga_block_write(const uint8_t* data, size_t size) override { return io().fpga_block_write(data, size); }
    void fpga_block_stream_begin() override { io().fpga_block_stream_begin(); }
    void fpga_block_stream_end() override { io().fpga_block_stream_end(); }
    void delay_ms(double ms) override { io().delay_ms(ms); }

protected:
    static board_io_t& io() { return board_io_default(); }
};
