// Calibration access to the hardware that has no family of its own: the
// channel's wave-DAC offset correction.
#pragma once

class drv_fpga_t;

// Writes the channel's wave-DAC offset correction (44 / 76).
void drv_set_ch_dac_delta(drv_fpga_t* fpga, int ch, int delta);
