// The basic-wave half of one channel's settings: the wave type and every
// basic-wave parameter, checked against the limits of the current wave
// object, kept consistent with each other, coupled to the other channel
// and written to the hardware through the driver facade. The channel wave
// object derives from it; only the Config task uses it.
//
// Every stored value is in base units (unit code 14). Sets answer an int:
// the frequency, amplitude and phase sets answer 0 when nothing was
// clamped, the other sets 1; -10/-11 after clamping, -12 refused, -13 an
// invalid value (NaN, infinity, a type out of range: nothing is stored).
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "cfg/channel/bswv/cfg_bswv_xml.h"
#include "cfg/limits/cfg_bswv_type.h"
#include "core/unit_value.h"

// One harmonic order: amplitude (Vpp, at most the channel amplitude), its
// level relative to the channel amplitude (dBc, -80 for an order that is
// off) and its phase (degrees, 0 to 360).
struct harmonic_record_t {
    double amp;
    double dbc;
    double phase;
};

// Arithmetic on int16 sample arrays used to add harmonics to a wave.
class wave_sample_math_t {
public:
    // Adds b x weight / base into a, rescaled so that a stays inside the
    // 16-bit range; base is divided by the factor, which is answered (1.0
    // and nothing changed for arrays of different lengths or weight <= 0).
    double add_scaled(std::vector<int16_t>& a, double& base, const std::vector<int16_t>& b, double weight);
    // The truncated sum of largest magnitude (first on ties); 32767 for
    // arrays of different lengths or weight <= 0.
    int find_peak(const std::vector<int16_t>& a, double base, const std::vector<int16_t>& b, double weight);
    // 32767 / |peak| when |peak| > 32766, else 1.0.
    double rescale_factor(int peak);
    // a = trunc((a + b x weight / base) x factor), base /= factor: 1, or 0
    // when the lengths differ.
    int combine_in_place(std::vector<int16_t>& a, double& base, const std::vector<int16_t>& b, double weight,
                         double factor);
};

// Vpp and Vrms by the crest factor of the wave type (sine, square, ramp,
// pulse); another type is reported and gives 0.
unit_value_t convert_voltage_to_vrms(unit_value_t vpp, int type);
unit_value_t convert_vrms_to_voltage(unit_value_t vrms, int type);
// Vpp and dBm at a load in ohm.
unit_value_t convert_voltage_to_dbm(unit_value_t vpp, int type, int load);
unit_value_t convert_dbm_to_voltage(unit_value_t dbm, int type, int load);

class cfg_bswv_main_t {
public:
    // --- life cycle and persistence ---
    // Channel, harmonic tables, wave objects, defaults; nothing is output.
    // Also installs the view through which the wave objects read the
    // channels' present settings.
    void init(int ch);
    void set_ch(int ch);
    int get_ch() const { return channel; }
    void set_defaults();
    // The channel's "bswv:" keys below "ch_<n>:" of the settings file at
    // the path. A load checks each value against its domain; a value that
    // cannot be read or lies outside it leaves the field as it was. Loads
    // output nothing.
    void save(const std::string& path);
    void load(const std::string& path);

    // --- wave type ---
    int set_wave_type(int type);
    int get_wave_type() const { return wave_type; }

    // --- frequency and period ---
    int set_frq(unit_value_t frequency);
    int get_frq(unit_value_t* out);
    int set_prd(unit_value_t period);
    int get_prd(unit_value_t* out);
    int reapply_frq();
    int is_frq_settable() const;
    int64_t get_bandwidth();
    double get_max_frq();
    double get_min_frq();
    double get_max_amp();
    double get_min_amp();
    double get_max_offset();
    double get_min_offset();
    double get_max_phase();
    double get_min_phase();

    // --- amplitude, offset, levels ---
    int set_amp(unit_value_t vpp);
    int get_amp(unit_value_t* out) const;
    int is_vrms_supported() const;
    int set_amp_by_vrms(unit_value_t vrms);
    int get_amp_by_vrms(unit_value_t* out) const;
    int set_amp_by_dbm(unit_value_t dbm);
    int get_amp_by_dbm(unit_value_t* out) const;
    int set_offset(unit_value_t volts);
    int get_offset(unit_value_t* out) const;
    int set_hlevel(unit_value_t volts);
    int get_hlevel(unit_value_t* out) const;
    int set_llevel(unit_value_t volts);
    int get_llevel(unit_value_t* out) const;
    // Plain stores for the wave-combine model: no check, output or follow-up.
    void store_amp(double vpp) { amp = vpp; }
    void store_offset(double volts);

    // --- load and phase ---
    int set_load(int* ohm);
    int get_load() const { return load_ohm; }
    int set_phase(unit_value_t degrees);
    int get_phase(unit_value_t* out);

    // --- square, ramp, pulse ---
    int set_square_duty(unit_value_t percent);
    int get_square_duty(unit_value_t* out) const;
    int set_sym(unit_value_t percent);
    int get_sym(unit_value_t* out) const;
    int set_pulse_duty(unit_value_t percent);
    int get_pulse_duty(unit_value_t* out) const;
    int set_pulse_width(unit_value_t seconds);
    int get_pulse_width(unit_value_t* out) const;
    int set_pulse_duty_width_mode(int mode);  // 0 the width is held, 1 the duty
    int get_pulse_duty_width_mode() const { return pulse_duty_width_mode; }
    int set_pulse_rise(unit_value_t seconds);
    int get_pulse_rise(unit_value_t* out) const;
    int set_pulse_fall(unit_value_t seconds);
    int get_pulse_fall(unit_value_t* out) const;
    int set_pulse_delay(unit_value_t seconds);
    int get_pulse_delay(unit_value_t* out);

    // --- noise ---
    int set_noise_stdev(unit_value_t volts);
    int get_noise_stdev(unit_value_t* out) const;
    int set_noise_mean(unit_value_t volts);
    int get_noise_mean(unit_value_t* out) const;
    int set_noise_bandwidth(unit_value_t hz);
    int get_noise_bandwidth(unit_value_t* out) const;
    int set_noise_bandwidth_switch(int on);
    int get_noise_bandwidth_switch() const { return noise_bandwidth_switch; }

    // --- arbitrary ---
    int set_arb_mode(int mode);  // 0 DDS, 1 Sampex
    int get_arb_mode() const { return arb_mode; }
    int set_arb_sample_rate(unit_value_t rate);
    int get_arb_sample_rate(unit_value_t* out) const;
    int set_arb_current_wave(int index);
    int get_arb_current_wave() const;
    int get_arb_current_wave_points() const;
    int set_arb_file(const std::string& path);
    std::string get_arb_file() const;
    int set_arb_file_with_info(const std::string& path);
    void apply_arb_info_file(const std::string& path);
    int delete_arb_info_file(const std::string& path);

    // --- the series' support flags ---
    int get_sampex_support() const;
    int get_noise_bandset_support() const;
    int get_timebase_calib_support() const;
    int get_square_wave_combine_support() const;
    int get_square_frq_limit_support() const;

    // --- harmonics ---
    int set_harmonic_switch(int on);
    int get_harmonic_switch() const { return harmonic_switch; }
    int set_harmonic_order(int order);
    int get_harmonic_order() const { return harmonic_order; }
    int set_harmonic_type(int type);  // 0 even, 1 odd, 2 all orders
    int get_harmonic_type() const { return harmonic_type; }
    int set_harmonic_amp(unit_value_t vpp);  // of the selected order
    int get_harmonic_amp(unit_value_t* out) const;
    int set_harmonic_dbc(unit_value_t dbc);
    int get_harmonic_dbc(unit_value_t* out) const;
    int set_harmonic_phase(unit_value_t degrees);
    int get_harmonic_phase(unit_value_t* out) const;
    double get_harmonic_scale() const { return harmonic_scale; }
    // Inserts (order, amplitude) for every order; existing keys stay.
    int get_harmonic_amp_parameter(std::map<int, double>* out) const;
    // The samples of the current wave: 0, or -13 for square, pulse and dc.
    int get_current_wave_data(std::vector<int16_t>* out);
    // 20 log10(h / amplitude), not below -80 (so 0 V is -80 dBc).
    double convert_harmonic_amp_to_dbc(double h) const;
    double convert_dbc_to_harmonic_amp(double dbc) const;

    // --- output to the hardware ---
    void output(uint8_t reload);
    int _output(uint8_t reload);
    void output_with_led();
    int is_output_active() const;
    double get_output_amp() const;
    double get_output_offset() const;
    double get_sine_output_amp() const;
    void update_combine();

private:
    friend class cfg_bswv_model_view_t;  // the wave objects' view of the stored values

    cfg_bswv_wave_t* _get_wave_type_instance();
    static int _get_wave_id(int type);
    int _set_frq(double value);
    double _get_frq();
    void _recheck_frq();
    void recheck_dependents();
    int needs_pulse_delay_update();
    static int needs_full_phase_output();
    // The sets with their output, or without it for a caller that outputs
    // the wave itself after further checks.
    int _set_amp(unit_value_t vpp, bool out);
    int _set_offset(double volts, bool out);
    int set_wave_offset(double value, bool out);
    int set_dc_offset(double value, bool out);
    static int check_load(int* ohm);
    double convert_for_load(int old_load, int new_load, double x) const;
    void rescale_for_load(int old_load, int new_load);
    void pulse_delay_from_phase();
    void recheck_pwm_width();
    int run_mode() const;
    bool harmonic_included(int order) const;
    harmonic_record_t* selected_harmonic();
    const harmonic_record_t* selected_harmonic() const;

    void init_harmonic_wave_ids();
    void build_harmonic_samples();
    void synthesize_harmonics();
    void shift_samples_by_phase(std::vector<int16_t>& t, int order, double phase);
    static int phase_to_sample_shift(double phase, int order);
    void recheck_harmonic_limits();
    void recheck_harmonic_amps();

    void _output_sine(uint8_t reload);
    void _output_square(uint8_t reload);
    void _output_ramp(uint8_t reload);
    void _output_pulse(uint8_t reload);
    void _output_noise(uint8_t reload);
    void _output_dc(uint8_t reload);
    void _output_arb(uint8_t reload);

    int channel = 0;
    cfg_bswv_range_check_t range_check;
    int wave_type = CFG_WAVE_SINE;
    double frq = 1000;
    double amp = 4;
    double offset = 0;
    double dc_level = 0;
    double phase = 0;
    double square_duty = 50;
    double sym = 50;
    int pulse_duty_width_mode = 0;
    double pulse_width = 0.0002;
    double pulse_rise = 6e-09;
    double pulse_fall = 6e-09;
    double pulse_delay = 0;
    double pulse_duty = 0;
    int load_ohm = CFG_LOAD_HIGH_Z;
    int arb_mode = 0;
    double sample_rate = 16384000;
    double noise_bandwidth = 120000000;
    int noise_bandwidth_switch = 0;
    int harmonic_switch = 0;
    int harmonic_order = 2;
    int harmonic_type = 0;
    double harmonic_scale = 1.0;
    std::vector<int16_t> harmonic_samples;
    std::map<int, harmonic_record_t> harmonic_map;
    std::map<int, int> harmonic_wave_ids;
    cfg_bswv_sine_t sine;
    cfg_bswv_square_t square;
    cfg_bswv_ramp_t ramp;
    cfg_bswv_pulse_t pulse;
    cfg_bswv_noise_t noise;
    cfg_bswv_dc_t dc;
    cfg_bswv_arb_t arb;
    // The keys of this channel; an assignment of the model keeps them.
    cfg_bswv_xml_t bswv_xml;
    // The fields of the keys, in the order of bswv_xml's rows; the harmonic
    // orders 2 to 10 are made when missing.
    cfg_bswv_xml_t::fields_t key_fields();
};
