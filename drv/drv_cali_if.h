// What the drivers call of the calibration. The calibration library lives
// above the drivers; it hands them its operations here at start-up. Until
// they are installed the drivers use the uncalibrated values.
#pragma once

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
