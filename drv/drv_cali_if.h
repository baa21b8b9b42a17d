// What the drivers call of the calibration. The calibration library lives
// above the drivers; it hands them its operations here at start-up, in
// three tables: the frequency counter's trigger line, the data load and
// the time-base code, and the amplitude path's values and tables. Until
// they are installed the drivers use the uncalibrated values. (What the
// calibration does to the hardware is drv/drv_cali_ops.h.)
#pragma once

#include <stdint.h>

#include "platform/fpga_regs.h"

// The frequency counter's trigger line of the larger series: the trigger
// DAC code of a level V is slope x V + delta - 1.
struct drv_counter_line_t {
    double delta;
    double slope;
};

// The uncalibrated line: a 6 V span over the 16-bit code, -1.2 V at code 0
// and 1.5 V taking 1.5 V of it.
constexpr drv_counter_line_t DRV_COUNTER_LINE_DEFAULT = {
    1.2 / (6.0 / 65536.0),
    (2.7 / (6.0 / 65536.0) - 1.2 / (6.0 / 65536.0)) / 1.5,
};

// Fills the line; 1 when it did.
using drv_counter_line_reader_t = int (*)(drv_counter_line_t* out);
// Null goes back to the uncalibrated line.
void drv_cali_set_counter_line_reader(drv_counter_line_reader_t reader);
// The installed reader's line, or the uncalibrated line when there is none
// or it fails.
drv_counter_line_t drv_cali_get_counter_line();

// The rest of what the drivers call of the calibration: the data load at
// the end of the hardware bring-up, and the time-base trim code in flash.
struct drv_cali_hooks_t {
    void (*cali_init)();
    int (*load_time_base_dac_code)(int* code);  // 1 when a stored code was read
    int (*save_time_base_dac_code)(int code);   // 1 when the code was stored
};
// Null removes them.
void drv_cali_set_hooks(const drv_cali_hooks_t* hooks);
// The installed load; nothing without one.
void drv_cali_init();
// The installed time-base code load and save; 0 without them.
int drv_cali_load_time_base_dac_code(int* code);
int drv_cali_save_time_base_dac_code(int code);

// The frequency-response table as the calibration builds it: the word
// count (410), one word not set, the largest compensation of the points
// (dB), then the table words (16-bit values in 32-bit words).
struct drv_freq_resp_table_t {
    uint32_t count;
    uint32_t unused;
    double largest_db;
    uint32_t words[DRV_FREQ_RESP_TABLE_WORDS];
};

// One channel's calibration values of the amplitude path. Offset-adder
// codes are delta + slope x volts at the source; "amplifier" is the line
// with the series' amplifier stage in the path. Gains in dB: the AC path
// through the adder, each coarse stage (stage 1 first) and the output
// network.
struct drv_amp_cali_values_t {
    double adder_delta;
    double adder_slope;
    double adder_amplifier_delta;
    double adder_amplifier_slope;
    double ac_adder_gain_db;
    double stage_gain_db[DRV_TOVAN_STAGES];
    double output_gain_db;
};

// The smaller series' square duty line: the comparator level of a square
// wave is slope x the series' level for the duty + delta.
struct drv_duty_line_t {
    double delta;
    double slope;
};

// The uncalibrated line: the level for the duty as it is.
constexpr drv_duty_line_t DRV_DUTY_LINE_DEFAULT = {0.0, 1.0};

// The amplitude path's reader (drv/amp/drv_amp_path.cpp) and the wave
// manager's (drv/wave/drv_wave_manage.cpp).
struct drv_amp_cali_reader_t {
    // Fills the channel's values; 1 when it did.
    int (*values)(int ch, drv_amp_cali_values_t* out);
    // Smaller series: the multiplier control voltage that gives this output
    // (V peak-to-peak at the DAC point).
    double (*multiplier_ctrl_volt)(int ch, double output_volt);
    // Larger series: the wave DAC's full-scale code for this output.
    int (*dac_line_code)(int ch, double volt);
    // Builds the channel's table for the sheet; 1 when it did.
    int (*freq_resp_table)(int ch, int sheet, drv_freq_resp_table_t* out);
    // The frequency-response sheet of an amplitude (V peak-to-peak) and
    // offset (V) at the source.
    int (*freq_resp_sheet)(double amplitude, double offset);
    // Smaller series: the channel's square duty line; 1 when it filled it.
    int (*duty_line)(int ch, drv_duty_line_t* out);
};
// Null removes it.
void drv_amp_set_cali_reader(const drv_amp_cali_reader_t* reader);
// The installed reader, or null.
const drv_amp_cali_reader_t* drv_cali_get_amp_reader();
// The installed reader's duty line of the channel, or the uncalibrated
// line when there is none or it fails.
drv_duty_line_t drv_cali_get_duty_line(int ch);
