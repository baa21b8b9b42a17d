// The simulated board's analogue side as the feedback ADC sees it: a linear
// plant without noise, with an optional fixed dither (below). Once a test
// turns it on, each read of register 98 gives the ADC word of the voltage
// at the 74HC4051 input selected in register 100 (the ready bit as
// sim_fpga_cali.h says, so a dead converter still keeps it clear).
//
// The voltages, per channel:
//   DAC point    = dac_offset + dac_delta_volt x (wave-DAC offset, 44 / 76)
//                  + wave_volt x sample x multiplier x full scale
//     sample     = the constant wave's value (first sample of the first wave
//                  memory) over the DAC's full scale (2^(dac_bits - 1))
//     multiplier = mult_gain x (control - mult_zero), control the volts of
//                  37 / 39 (code x 3 / 32767); 1 where the series has none
//     full scale = fsc_floor + (1 - fsc_floor) x code / 1023, the AD9122's
//                  full-scale code of the channel (0x44/0x45, 0x40/0x41);
//                  1 where the series has none
//   output point = wave_gain x DAC point + adder, the wave gain being
//                  10^((path_gain_db + the gains of the coarse stages in) / 20),
//                  times dc_path_wave while the channel's DC relay is in;
//     adder      = adder_offset + adder_volt x (adder DAC, 132 / 134), and
//                  with the amplifying stage (the last) in: that times the
//                  stage's gain, plus amp_offset
//   control DAC  = (code of the control DAC of ctl_ch - ctl_zero_code)
//                  / ctl_codes_per_volt
// The ADC word: adc_zero + adc_pos_counts x V for V >= 0, adc_neg_counts x V
// below, rounded and held to 0 ... 2^adc_bits - 1. The relays are the
// relay word last latched.
//
// With dither on, each read adds the next of SIM_FB_DITHER_PERIOD fixed
// sub-count offsets, (k + 0.5) / period - 0.5 for k = 0 ... period - 1 in a
// scrambled order, before rounding: as a real converter's noise does, it
// lets the mean of whole periods of readings (the procedures average 20 or
// 100) resolve the voltage to 1 / period of a count, where a single word
// resolves a count. The offsets sum to 0 over any period of consecutive
// reads; the sequence starts over when a plant is set and at a reset, so
// the words stay the same from run to run. The larger series' default
// plant dithers (its band is a sixth of a count); the smaller series'
// does not (its wave-DAC offset search takes single readings).
//
// Tests of the whole process turn the series' default plant on with the
// file "input/fb_adc.txt" of the simulation root: "series=<0|1>", and
// optionally "ch<n>.dac_zero=<code>" (the wave-DAC offset code that zeroes
// channel n's DAC point) and "ch<n>.adder_zero=<code>" (the adder code
// that zeroes its output); it is read again when the multiplexer is
// written and the file has changed.
#pragma once

#include <stdint.h>

// The reads of one dither period: it divides both series' average counts.
constexpr int SIM_FB_DITHER_PERIOD = 20;

// What a multiplexer input looks at.
enum sim_fb_point_t {
    SIM_FB_IDLE = 0,
    SIM_FB_DAC_POINT,     // the channel's wave-DAC (input) point
    SIM_FB_OUTPUT_POINT,  // the channel's output point
    SIM_FB_CONTROL_DAC,
};

struct sim_fb_input_t {
    sim_fb_point_t point;
    int ch;
};

struct sim_fb_channel_t {
    double dac_offset;      // V
    double dac_delta_volt;  // V per wave-DAC offset code
    double wave_volt;       // V of a full-scale sample at factors 1
    double mult_gain;
    double mult_zero;       // V of control
    double path_gain_db;    // all coarse stages out
    double stage_gain_db[4];
    double dc_path_wave;    // what of the wave passes while the DC relay is in
    double adder_offset;    // V
    double adder_volt;      // V per adder code
    double amp_offset;      // V, with the amplifying stage in
};

struct sim_fb_plant_t {
    int series;  // 0 larger, 1 smaller: the relay layout, stage count, widths
    int adc_bits;
    int dac_bits;
    bool multiplier;  // the series has the multiplier in the wave path
    bool full_scale;  // the wave DAC's full scale counts
    double fsc_floor;
    double adc_zero;
    double adc_pos_counts;  // counts per volt, V >= 0
    double adc_neg_counts;  // V < 0
    int ctl_ch;
    double ctl_zero_code;
    double ctl_codes_per_volt;
    bool dither;  // the sub-count offsets before rounding (on in the larger series' default)
    sim_fb_input_t inputs[8];
    sim_fb_channel_t ch[2];
};

// The series' plant, with gains and offsets at which a calibration finds
// the series' default calibration values.
sim_fb_plant_t sim_fb_plant_default(int series);

// Test API (any thread). Setting a plant turns it on; off goes back to the
// fixed word of sim_fpga_cali.h. Off after a reset.
void sim_fb_plant_set(const sim_fb_plant_t& plant);
void sim_fb_plant_off();
bool sim_fb_plant_on();
sim_fb_plant_t sim_fb_plant();

// The plant's voltage at a point, from these register and relay values
// (the hook below uses it; tests may for expectations).
struct sim_fb_view_t {
    const uint16_t* regs;  // the register file
    uint16_t relay_word;
    int16_t wave_sample[2];  // first sample of each channel's first wave memory
    int fsc_code[2];         // the AD9122's full-scale code of each channel
};
double sim_fb_plant_volts(const sim_fb_plant_t& plant, const sim_fb_view_t& view, sim_fb_input_t input);
// The word without dither, plus the dither offset given in counts.
uint16_t sim_fb_plant_word(const sim_fb_plant_t& plant, double volts, double dither_counts = 0);
// Offset k of the dither sequence (k taken modulo the period), in counts.
double sim_fb_dither(int k);
// The AD9122's 10-bit full-scale code of a channel as the chip holds it.
int sim_fb_fsc_code(int ch);

// Hooks of the simulated FPGA, called under its lock: the word a read of
// register 98 gives while the plant is on (false while it is off), what a
// write does (the file is followed at multiplexer writes), and the reset.
bool sim_fb_plant_read(const sim_fb_view_t& view, uint16_t* word);
void sim_fb_plant_on_write(int reg);
void sim_fb_plant_reset();
