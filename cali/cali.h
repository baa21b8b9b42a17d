// The calibration data interface: one object per hardware series behind the
// abstract cali_t. Drivers, procedures, messages and commands reach the data
// only through cali_get_cali_data, which answers the object of the unit's
// series. The virtual operations keep their slot order; the base class's
// operations do nothing and answer a neutral value, for the slots a series
// does not implement.
#pragma once

#include <stdint.h>

#include <string>

// A straight line {delta, slope}: the square duty line, the counter line.
struct cali_line_t {
    // Neither field has a default initializer, so a plain local cali_line_t holds indeterminate
    // values until it is assigned. The order counts for brace initialization: {0.5, 2.0} gives
    // delta 0.5 and slope 2.0.
    double delta;
    double slope;
};

// One multiplier point: the control voltage and the output it gives.
struct cali_multi_t {
    // Both fields are doubles, so a brace initializer with the two voltages swapped still
    // compiles; the control voltage comes first.
    double multiplier_ctrl_volt;
    double multiplier_output_volt;
};

// No operation is pure, so a derived class that misses one still compiles and silently keeps the
// default. Mark each implementation override: a parameter of another type, say int for uint8_t,
// would otherwise declare a new function and leave the slot on the base version.
class cali_t {
public:
    // Has to be written out: declaring the copy constructor, even as deleted, stops the compiler
    // from supplying a default one.
    cali_t() = default;
    // Copying is off so that a caller cannot take a private copy by accident and change values the
    // shared object never sees.
    cali_t(const cali_t&) = delete;
    cali_t& operator=(const cali_t&) = delete;

    virtual void cali_init() {}                                            // 0
    virtual void cali_print(std::string&) {}                               // 1
    // Holds slot 2. Removing it would move cali_reset_data from 3 to 2 and shift each later
    // operation with it.
    virtual void cali_reserved_2() {}                                      // 2
    virtual void cali_reset_data() {}                                      // 3
    virtual bool load_cali_data() { return false; }                        // 4
    virtual bool save_cali_data() { return false; }                        // 5
    // The default returns false and leaves the int untouched, so check the result before using the
    // code. Slot 89 differs: it writes 0 and returns nothing.
    virtual bool load_time_base_dac_code(int*) { return false; }           // 6
    virtual bool save_time_base_dac_code(int) { return false; }            // 7
    virtual double cali_get_fb_adc_average() { return 0.0; }               // 8
    virtual void cali_fb_init() {}                                         // 9
    virtual void cali_fb_zero_step() {}                                    // 10
    virtual void cali_fb_pos_step() {}                                     // 11
    virtual void cali_fb_neg_step() {}                                     // 12
    virtual void cali_set_fb_slope_delta() {}                              // 13
    virtual void cali_fb_done() {}                                         // 14
    // The default is false whatever the step, so a loop waiting for true would not end on a series
    // that keeps it.
    virtual bool cali_fb_step(int) { return false; }                       // 15
    virtual void self_cali() {}                                            // 16
    virtual void cali_set_default_feedback() {}                            // 17
    virtual void cali_set_default_channel() {}                             // 18
    virtual void cali_set_default_freq_resp() {}                           // 19
    virtual void cali_set_default_counter_line() {}                        // 20
    // The base version does not call the four default setters above; an implementation has to call
    // them or write the values itself.
    virtual void cali_set_default_data() {}                                // 21
    virtual void cali_print_to_string(std::string&) {}                     // 22
    virtual void cali_set_fb_delta(double) {}                              // 23
    virtual double cali_get_fb_delta() { return 0.0; }                     // 24
    // The two feedback slopes can only be read here. Slot 13 takes no argument, so an
    // implementation has to get the slopes from its own state.
    virtual double cali_get_fb_pos_slope() { return 0.0; }                 // 25
    virtual double cali_get_fb_neg_slope() { return 0.0; }                 // 26
    // The control delta is an int while its slope is a double: passing 2.7 here stores at most 2,
    // as the fraction is dropped before the call.
    virtual void cali_set_ctl_delta(int) {}                                // 27
    virtual int cali_get_ctl_delta() { return 0; }                         // 28
    virtual void cali_set_ctl_slope(double) {}                             // 29
    virtual double cali_get_ctl_slope() { return 0.0; }                    // 30
    // The leading uint8_t wraps without an error: 256 arrives as 0 and would address the first
    // entry, so check the range before the call.
    virtual void cali_set_dac_delta(uint8_t, int) {}                       // 31
    virtual int cali_get_dac_delta(uint8_t) { return 0; }                  // 32
    virtual void cali_set_adder_delta(uint8_t, double) {}                  // 33
    virtual double cali_get_adder_delta(uint8_t) { return 0.0; }           // 34
    virtual void cali_set_adder_slope(uint8_t, double) {}                  // 35
    virtual double cali_get_adder_slope(uint8_t) { return 0.0; }           // 36
    virtual void cali_set_adder_amplifier_delta(uint8_t, double) {}        // 37
    virtual double cali_get_adder_amplifier_delta(uint8_t) { return 0.0; } // 38
    virtual void cali_set_adder_amplifier_slope(uint8_t, double) {}        // 39
    virtual double cali_get_adder_amplifier_slope(uint8_t) { return 0.0; } // 40
    // The gain getters default to 0.0, not 1.0. A caller that multiplies by a gain its series does
    // not implement gets 0, for example 2.5 * 0.0.
    virtual void cali_set_ac_adder_gain(uint8_t, double) {}                // 41
    virtual double cali_get_ac_adder_gain(uint8_t) { return 0.0; }         // 42
    virtual void cali_set_dc_adder_slope(uint8_t, double) {}               // 43
    virtual double cali_get_dc_adder_slope(uint8_t) { return 0.0; }        // 44
    virtual void cali_set_dc_coarse_slope(uint8_t, double) {}              // 45
    virtual double cali_get_dc_coarse_slope(uint8_t) { return 0.0; }       // 46
    virtual void cali_set_first_coarse_gain(uint8_t, double) {}            // 47
    virtual double cali_get_first_coarse_gain(uint8_t) { return 0.0; }    // 48
    virtual void cali_set_second_coarse_gain(uint8_t, double) {}           // 49
    virtual double cali_get_second_coarse_gain(uint8_t) { return 0.0; }   // 50
    virtual void cali_set_third_coarse_gain(uint8_t, double) {}            // 51
    virtual double cali_get_third_coarse_gain(uint8_t) { return 0.0; }    // 52
    virtual void cali_set_spare_coarse_gain(uint8_t, double) {}            // 53
    virtual double cali_get_spare_coarse_gain(uint8_t) { return 0.0; }    // 54
    virtual void cali_set_fifth_coarse_gain(uint8_t, double) {}            // 55
    virtual double cali_get_fifth_coarse_gain(uint8_t) { return 0.0; }    // 56
    virtual void cali_set_duty_delta(uint8_t, double) {}                   // 57
    virtual double cali_get_duty_delta(uint8_t) { return 0.0; }           // 58
    virtual void cali_set_duty_slope(uint8_t, double) {}                   // 59
    virtual double cali_get_duty_slope(uint8_t) { return 0.0; }           // 60
    virtual void cali_set_duty_line(uint8_t, const cali_line_t&) {}        // 61
    // Clears both fields, so the caller's struct is defined even when the series has no such line.
    // The other struct getters do the same.
    virtual void cali_get_duty_line(uint8_t, cali_line_t& out) { out = {}; }    // 62
    virtual void cali_set_duty_line_2(uint8_t, const cali_line_t&) {}      // 63
    virtual void cali_get_duty_line_2(uint8_t, cali_line_t& out) { out = {}; }  // 64
    // The second selector is a signed int, so a negative value reaches the implementation
    // unchanged.
    virtual void cali_set_sine_delta(uint8_t, int, double) {}              // 65
    virtual double cali_get_sine_delta(uint8_t, int) { return 0.0; }      // 66
    virtual void cali_set_square_delta(uint8_t, int, double) {}            // 67
    virtual double cali_get_square_delta(uint8_t, int) { return 0.0; }    // 68
    // The setter takes two loose doubles where the getter fills a cali_multi_t, so the compiler
    // cannot catch swapped voltages.
    virtual void cali_set_sine_multi_data(uint8_t, int, double, double) {}            // 69
    virtual void cali_get_sine_multi_data(uint8_t, int, cali_multi_t& out) { out = {}; }    // 70
    virtual void cali_set_square_multi_data(uint8_t, int, double, double) {}          // 71
    virtual void cali_get_square_multi_data(uint8_t, int, cali_multi_t& out) { out = {}; }  // 72
    virtual void cali_set_pi_match_attenuation_gain(uint8_t, double) {}    // 73
    virtual double cali_get_pi_match_attenuation_gain(uint8_t) { return 0.0; }  // 74
    // The third argument is 16 bits wide, so 65536 would arrive as 0, although slot 76 answers an
    // int.
    virtual void cali_set_dac_line_data(uint8_t, uint16_t, uint16_t, double) {}  // 75
    virtual int cali_get_dac_line_fsc(uint8_t, uint16_t) { return 0; }          // 76
    virtual double cali_get_dac_line_volt(uint8_t, uint16_t) { return 0.0; }    // 77
    virtual void cali_set_frq_data_freq(uint8_t, uint8_t, uint16_t, double) {}          // 78
    virtual double cali_get_frq_data_freq(uint8_t, uint8_t, uint16_t) { return 0.0; }   // 79
    virtual void cali_set_frq_data_compensate(uint8_t, uint8_t, uint16_t, double) {}    // 80
    virtual double cali_get_frq_data_compensate(uint8_t, uint8_t, uint16_t) { return 0.0; }  // 81
    virtual void cali_set_frq_data(uint8_t, uint8_t, uint16_t, double, double) {}       // 82
    // Unlike the getters that fill a struct, this default writes nothing through either pointer
    // and reports nothing. Initialize both doubles before the call.
    virtual void cali_get_frq_data(uint8_t, uint8_t, uint16_t, double*, double*) {}     // 83
    virtual void cali_set_low_freq_response(uint8_t, uint8_t, uint8_t, double) {}       // 84
    virtual double cali_get_low_freq_response(uint8_t, uint8_t, uint8_t) { return 0.0; }  // 85
    virtual void cali_set_freq_counter_line(double, double) {}             // 86
    virtual void cali_get_freq_counter_line(cali_line_t& out) { out = {}; }  // 87
    virtual void cali_set_time_base_dac_code(int) {}                       // 88
    // A null pointer is accepted and ignored here; an override has to repeat that check if its
    // callers rely on it.
    virtual void cali_get_time_base_dac_code(int* out) { if (out) *out = 0; }  // 89
    // Separate from the uint8_t flag of slots 92 and 93: the base links none of them, so after
    // setting 1 both queries still answer 0 or false. Polling for true would not end on this
    // default.
    virtual bool cali_is_self_cali_complete() { return false; }            // 90
    virtual double cali_get_fb_output() { return 0.0; }                    // 91
    virtual void cali_set_self_cali_complete(uint8_t) {}                   // 92
    virtual uint8_t cali_get_self_cali_complete() { return 0; }            // 93
    // The base drops the value: after setting 50.0, slot 95 still answers 0.0.
    virtual void cali_set_progress_percent(double) {}                      // 94
    virtual double cali_get_progress_percent() { return 0.0; }             // 95
    virtual int cali_get_frq_cmps_sheet(double, double) { return 0; }      // 96
    virtual double cali_get_counter_value(double) { return 0.0; }          // 97
    virtual int cali_get_dac_line_code(uint8_t, double) { return 0; }      // 98
    // The last three arguments are all doubles, so a wrong order compiles. The default 0.0 is
    // neutral when added, but not as a factor.
    virtual double cali_get_freq_compensate(uint8_t, int, double, double, double) { return 0.0; }  // 99
    virtual double cali_get_multiplier_ctrl_volt(uint8_t, double) { return 0.0; }  // 100
    // The result is an int16_t, from -32768 to 32767, and an override must keep that type; slot 98
    // answers an int.
    virtual int16_t cali_get_ctl_dac_code(double) { return 0; }            // 101
    virtual void cali_square_duty_output(uint8_t, double) {}               // 102
    virtual void cali_pulse_duty_output(uint8_t, double) {}                // 103

protected:
    // Never destroyed through the interface: the objects live inside the
    // calibration singleton for the whole run.
    ~cali_t() = default;
};

// The calibration object of the unit's series (drv_get_series: 0 larger,
// 1 smaller).
cali_t* cali_get_cali_data();

// The time-base trim code of the larger series, for the driver facade:
// store it in its flash record (slot 7), read it back (slot 6), and write
// a code to the trim DAC (always true).
bool cali_set_time_base_cali_dac_code_to_flash(int code);
// Use the code only when the result is true; the base version of slot 6 returns false without
// writing it.
bool cali_get_time_base_cali_dac_code_from_flash(int* code);
// The result is no sign that the DAC took the code, and the value is not stored; keeping it takes
// the flash function as well.
bool cali_set_time_base_cali_dac_code_to_dac(int code);

// Hands the drivers the calibration interface they call: the data load at
// the end of the bring-up, the time-base code, the counter line and the
// amplitude path's values and frequency-response table. Run
// once before the tasks start.
void cali_install_driver_hooks();
