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

// Hooks of the simulated FPGA, called under its lock: after a register
// write, and at its reset.
void sim_amp_on_write(int reg, uint16_t value);
void sim_amp_reset();
