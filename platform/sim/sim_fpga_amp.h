// The simulated board's amplitude path as far as the registers show it:
// the frequency-response table of each channel (the words written to its
// table register since the last address reset), the 74HC4051 in front of
// the feedback ADC, and the coarse stages and DC path of the relay word by
// name.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

// Test API (any thread).
std::vector<uint16_t> sim_freq_resp_table(int ch);

// A channel's frequency-response table as the board reads it. Each word is
// the gain of its slice of the band, 2^17 for 0 dB, so the register's top
// (0xFFFF) stands for -6.02 dB or more. The 13 points of a calibration
// sheet lie along the table: point 0 at its start, where the table is flat,
// and point k (1 ... 12) at work step 410 k - 1 of 4920, each word being
// every twelfth step (the last of its twelve); the word nearest a point
// shows the point's compensation relative to the sheet's largest.
struct sim_freq_resp_t {
    int loads = 0;                     // address resets since the reset
    std::vector<uint16_t> words;       // written since the last of them
    // Per point: its word's gain in dB, and whether that word is the top,
    // which hides how far above -6.02 dB the compensation lies.
    double point_db[13] = {};
    bool point_top[13] = {};
};
sim_freq_resp_t sim_freq_resp(int ch);
// state.txt's lines of both channels' tables: "ch<n>.freq_resp.loads",
// "ch<n>.freq_resp.words" (the count) and "ch<n>.freq_resp.point<k>" (dB,
// "top" for the register's top; none while the table holds fewer words).
std::string sim_freq_resp_text();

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
// write (true when it changed a table, which state.txt shows), and at its
// reset.
bool sim_amp_on_write(int reg, uint16_t value);
void sim_amp_reset();
