// The simulated board's amplitude path as far as the registers show it:
// the frequency-response table of each channel (the words written to its
// table register since the last address reset), the 74HC4051 in front of
// the feedback ADC, and the coarse stages and DC path of the relay word by
// name.
#pragma once

#include <stdint.h>

#include <vector>

// Test API (any thread).
std::vector<uint16_t> sim_freq_resp_table(int ch);
int sim_hc4051_input();     // the selected input, 0 ... 7
bool sim_hc4051_enabled();  // false until the first selection after a reset
// The coarse stages of a channel in a relay word of a series (0 larger,
// 1 smaller): bit k set when stage k + 1 is in.
int sim_relay_stages(uint16_t relay_word, int series, int ch);
bool sim_relay_dc_path(uint16_t relay_word, int series, int ch);
// The smaller series' output path of a channel in a relay word: "sine",
// "square", "both" or "none"; "" on the larger series, which has none.
const char* sim_relay_path(uint16_t relay_word, int series, int ch);
// The smaller series' square comparator level of a channel (V) as
// register 49 / 51 sets it; 0 on the larger series.
double sim_square_level(const uint16_t* regs, int series, int ch);

// The series whose amplitude path the board has (0 larger, 1 smaller; the
// smaller until the drivers name one).
void sim_amp_set_series(int series);
int sim_amp_series();

// A channel's level as the board makes it, from the registers, the relay
// word and the wave DAC's full-scale registers, with the hardware's
// nominal gains (the calibration data's defaults): V peak-to-peak of a
// full-scale wave and V of offset, at the connector without load. The
// source level (the multiplier on the smaller series, the DAC's full scale
// on the larger) passes the path without stages, the coarse stages in the
// relay word and the extra digital attenuation (register 158 bit 2 / 3
// with its word 47 / 79). The offset adder (132 / 134) follows its line
// with the amplifier stage, or without it. On the DC path the wave path is
// out: no amplitude, the offset on the adder's own line.
struct sim_amp_level_t {
    double amplitude;
    double offset;
};
sim_amp_level_t sim_amp_level(const uint16_t* regs, uint16_t relay_word, int ch);

// Hooks of the simulated FPGA, called under its lock: after a register
// write, and at its reset.
void sim_amp_on_write(int reg, uint16_t value);
void sim_amp_reset();
