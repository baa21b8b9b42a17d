// Basic-wave type classes and their limits. One object per wave type and
// channel answers the largest and smallest allowed values of a parameter
// given the present values it depends on; the range checks clamp a value
// into such a range. The objects hold no setting.
//
// Amounts are doubles in base units (hertz, volt peak-to-peak, volt,
// degree, percent, second, samples per second); a load is int ohm, 1000000
// meaning high impedance. A(f, load) is the amplitude-table maximum of
// frequency f scaled for the load (`_get_max_amp`).
#pragma once

#include <string>

#include "cfg/limits/cfg_limit_data_xml.h"
#include "cfg/types/cfg_wave_types.h"

// The range rule of the configuration setters: -10 when the value is above
// the maximum (tested first), else -11 when below the minimum, else 1. A
// value that is NaN or infinite is refused with -13; a null pointer gives
// -14. The clamp form sets the value to the bound it crossed and leaves a
// refused value as it was.
int cfg_range_test(double max, double min, const double* value);
int cfg_range_clamp(double max, double min, double* value);
// The same rule for ints (the harmonic order and the other int settings).
int cfg_int_range_test(int max, int min, const int* value);
int cfg_int_range_clamp(int max, int min, int* value);

// Limits shared by every wave object of both channels, loaded once per run
// by the first `init` of a wave object.
struct cfg_bswv_shared_limits_t {
    cfg_bswv_amp_table_t amp_table;
    double model_max_frq = 0;  // largest frequency of the table
    // Minimum frequency by run mode (cfg_wave_switch_t): modulation, sweep,
    // burst, none.
    double min_frq[4] = {0.001, 1e-6, 0.002, 1e-6};
    double min_amp = 0.002;
    bool loaded = false;
};
cfg_bswv_shared_limits_t& cfg_bswv_shared_limits();
// Loads the shared limits from the limit file for the channel; only the
// first call does anything. An absent or empty amplitude table gives the
// rows 1e7 Hz -> 10 Vpp and 3e7 Hz -> 5 Vpp.
void cfg_bswv_load_limits(int ch);

// The unit's rated bandwidth B in MHz, a constant of the series: 100 on
// the larger series, 60 on the smaller one.
int cfg_bswv_rated_bandwidth_mhz();

// What the limits read of the channels' present settings. The basic-wave
// models install their own view (`cfg_bswv_set_channel_view`); the view in
// place until then answers the power-on settings: run mode none,
// modulation type 0, harmonics off (type 0, scale 1), 1000 Hz, 4 Vpp,
// current channel 0, noise bandwidth limit off at 120 MHz.
class cfg_bswv_channel_view_t {
public:
    virtual ~cfg_bswv_channel_view_t() = default;
    virtual int get_wave_switch(int ch);  // run mode, cfg_wave_switch_t
    virtual int get_mod_type(int ch);     // 4 is ASK
    virtual int get_harmonic_switch(int ch);
    virtual int get_harmonic_type(int ch);  // 0 even, 1 odd, 2 all
    virtual double get_harmonic_scale(int ch);
    virtual double get_frq(int ch);
    virtual double get_amp(int ch);
    virtual int get_current_ch();  // the channel current on the front panel
    virtual int get_noise_bandwidth_switch(int ch);
    virtual double get_noise_bandwidth(int ch);
};
// Installs the view the limits read (null puts the power-on view back).
// The view must live as long as the wave objects are used.
void cfg_bswv_set_channel_view(cfg_bswv_channel_view_t* view);
cfg_bswv_channel_view_t& cfg_bswv_channel_view();

class cfg_bswv_pulse_t;

// The base of the wave-type family. Virtual operations in slot order
// (slot 0 has no use and is left out).
class cfg_bswv_wave_t {
public:
    cfg_bswv_wave_t() = default;
    virtual ~cfg_bswv_wave_t() = default;

    // Stores the channel, then loads the shared limits.
    virtual void init(int ch);
    int get_channel() const { return channel; }

    virtual double get_max_frq(int ch);                                           // 1
    virtual double get_min_frq(int ch);                                           // 2
    virtual double get_max_amp(double offset, double frequency, int load);        // 3
    virtual double get_min_amp(int load);                                         // 4
    virtual double get_max_offset(double amplitude, double frequency, int load);  // 5
    virtual double get_min_offset(double amplitude, double frequency, int load);  // 6
    virtual double get_max_hlevel(double frequency, int load);                    // 7
    virtual double get_min_hlevel(double low_level, int load);                    // 8
    virtual double get_max_llevel(double high_level, int load);                   // 9
    virtual double get_min_llevel(double frequency, int load);                    // 10
    virtual double get_max_phase();                                               // 11
    virtual double get_min_phase();                                               // 12
    virtual double get_max_duty(double frequency, cfg_bswv_pulse_t& pulse);       // 13
    virtual double get_min_duty(double frequency, cfg_bswv_pulse_t& pulse);       // 14
    virtual double get_max_pulse_duty(double period, double rise, double fall);   // 15
    virtual double get_min_pulse_duty(double period, double rise, double fall);   // 16
    virtual double get_max_sym();                                                 // 17
    virtual double get_min_sym();                                                 // 18
    virtual double get_max_pulse_width(double period, double rise, double fall);  // 19
    virtual double get_min_pulse_width(double rise, double fall);                 // 20
    virtual double get_max_rise(double period, double width, double fall);        // 21
    virtual double get_min_rise();                                                // 22
    virtual double get_max_fall(double period, double width, double rise);        // 23
    virtual double get_min_fall();                                                // 24
    virtual double get_max_delay(double period);                                  // 25
    virtual double get_min_delay(double period);                                  // 26
    virtual double get_max_sample_rate();                                         // 27
    virtual double get_min_sample_rate();                                         // 28
    virtual double get_max_noise_bandwidth();                                     // 29
    virtual double get_min_noise_bandwidth();                                     // 30
    virtual double get_max_harmonic_order(int ch);                                // 31
    virtual double get_min_harmonic_order(int ch);                                // 32
    virtual double get_max_harmonic_amp(int ch);                                  // 33
    virtual double get_min_harmonic_amp();                                        // 34
    virtual double get_max_harmonic_phase();                                      // 35
    virtual double get_min_harmonic_phase();                                      // 36
    virtual double get_model_max_frq(int ch);                                     // 37

    // A(f, load): the amplitude of the first table row whose frequency is
    // not below f (the last row's above the table, with a log line), scaled
    // by load / (load + 50) to whole micro-volts unless high impedance.
    double _get_max_amp(double frequency, int load);

protected:
    void report_unsupported(const char* what);

    int channel = 0;
};

class cfg_bswv_sine_t : public cfg_bswv_wave_t {
public:
    // A(f, load), times the harmonic scale while the channel's harmonics are on.
    double get_sine_max_amp(double frequency, int load);
    // The base slot 3 formula with the sine's maximum amplitude.
    double amp_limit_for_offset(double offset, double frequency, int load);

    double get_max_frq(int ch) override;
    double get_max_amp(double offset, double frequency, int load) override;
    double get_max_offset(double amplitude, double frequency, int load) override;
    double get_min_offset(double amplitude, double frequency, int load) override;
    double get_max_hlevel(double frequency, int load) override;
    double get_min_llevel(double frequency, int load) override;
    double get_max_harmonic_order(int ch) override;
    double get_min_harmonic_order(int ch) override;
    double get_max_harmonic_amp(int ch) override;
    double get_min_harmonic_amp() override;
    double get_max_harmonic_phase() override;
    double get_min_harmonic_phase() override;
    double get_model_max_frq(int ch) override;
};

class cfg_bswv_square_t : public cfg_bswv_wave_t {
public:
    void init(int ch) override;
    // On the series that takes it from the limit file, read again on every call.
    double get_max_frq(int ch) override;
    double get_max_duty(double frequency, cfg_bswv_pulse_t& pulse) override;
    double get_min_duty(double frequency, cfg_bswv_pulse_t& pulse) override;

private:
    void read_max_frq(int ch);

    double max_frq = 0;
};

class cfg_bswv_ramp_t : public cfg_bswv_wave_t {
public:
    void init(int ch) override;
    double get_max_frq(int ch) override;

private:
    double max_frq = 500000;
};

class cfg_bswv_pulse_t : public cfg_bswv_wave_t {
public:
    void init(int ch) override;
    double get_max_frq(int ch) override;
    double get_min_frq(int ch) override;
    double get_max_pulse_duty(double period, double rise, double fall) override;
    double get_min_pulse_duty(double period, double rise, double fall) override;
    double get_max_pulse_width(double period, double rise, double fall) override;
    double get_min_pulse_width(double rise, double fall) override;
    double get_max_rise(double period, double width, double fall) override;
    double get_min_rise() override;
    double get_max_fall(double period, double width, double rise) override;
    double get_min_fall() override;
    double get_max_delay(double period) override;
    double get_min_delay(double period) override;

private:
    double max_frq = 1e7;
    double min_frq = 1.0;
    double edge_coef = 0.625;
    double width_dev = 5.8e-9;
    double min_width = 1.6e-7;
    double min_edge = 1e-8;
    double max_edge = 22.4;
};

class cfg_bswv_noise_t : public cfg_bswv_wave_t {
public:
    void init(int ch) override;
    double get_max_amp(double offset, double frequency, int load) override;
    double get_min_amp(int load) override;
    double get_max_noise_bandwidth() override;
    double get_min_noise_bandwidth() override;
    double get_model_max_frq(int ch) override;

private:
    double max_bandwidth = 0;
    double min_bandwidth = 0;
};

class cfg_bswv_dc_t : public cfg_bswv_wave_t {
public:
    void init(int ch) override;
    // The offset field, scaled by load / (load + 50) below high impedance.
    double get_max_offset(double amplitude, double frequency, int load) override;
    double get_min_offset(double amplitude, double frequency, int load) override;

private:
    double max_offset = 5;
    double min_offset = -5;
};

// The arbitrary wave's place in the family and its limits; the selection
// of built-in and user waves belongs with the arbitrary-wave catalogue.
class cfg_bswv_arb_t : public cfg_bswv_wave_t {
public:
    // Base init, the limits, built-in wave index 2.
    void init(int ch) override;
    void load_limits(int ch);
    double get_max_frq(int ch) override;
    double get_max_sample_rate() override;
    double get_min_sample_rate() override;
    // The basic minimum frequency (base slot 2 for channel 0): the floor of
    // the frequency in the sample-rate mode.
    double get_base_min_frq();

    int get_built_in_wave() const { return built_in_wave_index; }
    const std::string& get_user_wave() const { return user_wave_path; }

    // Selection (cfg_bswv_arb.cpp). A built-in wave by the driver's index:
    // the driver's result; on success the index is stored and the user wave
    // path emptied, otherwise nothing changes.
    int set_built_in_wave(int index);
    // A user wave file: the driver's result; the path is stored (and a wave
    // on the USB stick copied into the user wave folder) only when the
    // driver loaded it, so a failed load keeps the previous wave.
    int set_user_wave(const std::string& path);
    // Removes the side-car of the ".bin" path: the position of the last
    // ".bin", -1 without one.
    int delete_info_file(const std::string& path);
    // Copies a ".bin" directly below the USB stick's mount point into the
    // user wave folder (and drops the old side-car of that name).
    void copy_from_usb(const std::string& path);
    // Plain store of the index, without the driver (a restored setting).
    void store_built_in_wave(int index) { built_in_wave_index = index; }

protected:
    int built_in_wave_index = 0;
    std::string user_wave_path;
    double max_frq = 1e7;
    double max_sample_rate = 2e7;
    double min_sample_rate = 1e-6;
};

// Noise amplitude and standard deviation, by the series' noise ratio r:
// amplitude = stdev / r, stdev = amplitude * r.
double cfg_noise_amp_from_stdev(double stdev);
double cfg_noise_stdev_from_amp(double amplitude);

// The per-parameter range checks of the basic-wave model. Each clamps the
// value (through the pointer) into the range the wave object gives and
// answers 1, -10 or -11; a NaN or infinite value answers -13 and stays as
// it was (the model must then not store it).
class cfg_bswv_range_check_t {
public:
    // 1 for 0..6; otherwise "wave type invalid!" and 0.
    int check_wave_type(int type);
    int check_frq(double* value, int ch, cfg_bswv_wave_t& wave);
    int check_amp(double* value, double offset, double frequency, int load, cfg_bswv_wave_t& wave);
    int check_offset(double* value, double amplitude, double frequency, int load, cfg_bswv_wave_t& wave);
    int check_dc_offset(double* value, int load, cfg_bswv_wave_t& wave);
    int check_hlevel(double* value, double low_level, double frequency, int load, cfg_bswv_wave_t& wave);
    int check_llevel(double* value, double high_level, double frequency, int load, cfg_bswv_wave_t& wave);
    int check_phase(double* value, cfg_bswv_wave_t& wave);
    // Square object and pulse object; the range is then narrowed by the series.
    int check_square_duty(double* value, double frequency, cfg_bswv_wave_t& wave, cfg_bswv_pulse_t& pulse);
    int check_sym(double* value, cfg_bswv_wave_t& wave);
    int check_pulse_width(double* value, double period, double rise, double fall, cfg_bswv_pulse_t& pulse);
    int check_pulse_duty(double* value, double period, double rise, double fall, cfg_bswv_pulse_t& pulse);
    int check_rise(double* value, double period, double width, double fall, cfg_bswv_wave_t& wave);
    int check_fall(double* value, double period, double width, double rise, cfg_bswv_wave_t& wave);
    int check_delay(double* value, double period, cfg_bswv_wave_t& wave);
    int check_noise_bandwidth(double* value, cfg_bswv_wave_t& wave);
    int check_harmonic_order(int* value, int ch, cfg_bswv_wave_t& wave);
    int check_harmonic_amp(double* value, int ch, cfg_bswv_wave_t& wave);
    int check_harmonic_phase(double* value, cfg_bswv_wave_t& wave);
};
