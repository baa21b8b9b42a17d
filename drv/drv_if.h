// The driver facade: with the operation headers below, the one way code
// above the drivers reaches the signal hardware. It holds no data of its
// own; every operation forwards to the driver objects of the series chosen
// at start-up (drv/fpga/drv_instance_manage.h). Callers above include this
// header and the operation headers below, never a driver object's header or
// the register map (scripts/layers.txt). The operation headers, which name
// no driver object:
//   drv/fpga/drv_fpga_ops.h    the series, the device-information writer,
//                              the wave download's progress callback
//   drv/flash/drv_flash_ops.h  the serial flash: geometry, read, write, erase
//   drv/wave/drv_wave_gen.h    the built-in wave tables (computation only)
//   drv/panel/drv_panel.h      the front-panel stand-ins
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

// A channel's run mode.
enum cfg_wave_switch_t : int {
    CFG_WAVE_SWITCH_MOD = 0,
    CFG_WAVE_SWITCH_SWEEP = 1,
    CFG_WAVE_SWITCH_BURST = 2,
    CFG_WAVE_SWITCH_NONE = 3,
};

// Output records of the basic waves, one per wave type, filled from the
// channel's settings for one output call. Values are in base units:
// hertz, volts peak-to-peak (amplitude) and volts (offset) at the load,
// degrees, percent, seconds, ohm (1000000 = high impedance), samples per
// second. The last byte is the reload flag: 1 loads the type's wave table
// again, 0 writes the parameters only.
struct bswv_output_sine_t {
    double frequency;
    double amplitude;
    double offset;
    double phase;
    int32_t load;
    int32_t harmonic_switch;
    std::vector<int16_t>* harmonic_samples;  // played instead of the sine while harmonic_switch is 1
    double gain;
    uint8_t reload;
};

struct bswv_output_square_t {
    double frequency;
    double amplitude;
    double offset;
    double phase;
    double duty;
    double load;
    uint8_t reload;
};

struct bswv_output_ramp_t {
    double frequency;
    double amplitude;
    double offset;
    double phase;
    double symmetry;
    double load;
    uint8_t reload;
};

struct bswv_output_pulse_t {
    double frequency;
    double amplitude;
    double offset;
    double phase;
    double width;
    double rise;
    double fall;
    double load;
    uint8_t reload;
};

struct bswv_output_noise_t {
    double frequency;
    double amplitude;
    double offset;
    double phase;  // always 0.0
    int32_t bandwidth_switch;
    double bandwidth;
    double load;
    uint8_t reload;
};

struct bswv_output_dc_t {
    double offset;
    double load;
    double amplitude;  // 0 unless the channels are combined
    uint8_t reload;
};

struct bswv_output_arb_t {
    double frequency;
    double amplitude;
    double offset;
    double phase;
    double load;
    double sample_rate;
    int32_t arb_mode;  // 0 DDS, 1 point by point at the sample rate
    uint8_t reload;
};

// One channel's record of the driver's two-channel wave-state table.
struct drv_ch_wave_state_t {
    int32_t run_mode;   // cfg_wave_switch_t
    double frequency;   // carrier, Hz
    double burst_rate;  // Hz, 1 / burst period
};
static_assert(sizeof(drv_ch_wave_state_t) == 24, "wave-state record layout");

class drv_if_t {
public:
    static drv_if_t& get_instance();

    // Bring-up of the chosen series: bitstream, register port, built-in wave
    // store. 1, or the negative result of the first failed step.
    int init_hardware();

    int set_overload_detect(int on);
    int set_overload_protect(int on);
    int get_overload_protect();
    int take_effect();
    // Register 10, bits 13 to 15, each written only when it changes: the
    // track-or-special-coupling bit (15), the special-coupling bit (13),
    // and en_reset_dds (14), whose change also pulses both channels' DDS
    // phase reset (after the write when set, before it when cleared).
    int set_track_or_special_coupling(int on);
    int get_track_or_special_coupling();
    int set_special_coupling(int on);
    int set_enable_dds_reset(int on);
    // The take-effect pulse with the channel's DDS phase reset inside it.
    int take_effect_with_dds_reset(int ch);
    // Whether the coupling base channel may be chosen: 0 on both series.
    int is_coupling_basic_ch_support();
    // Writes the channel's carrier DDS word; while en_reset_dds is set it
    // also writes the phase again and pulses the channel's phase reset. 1.
    int set_frequency(int ch, double hz, double phase);

    int set_arb_wave_by_id(int ch, int index);
    int set_arb_wave_by_file(int ch, const std::string& path);

    int output_sine(int ch, const bswv_output_sine_t* record);
    int output_square(int ch, const bswv_output_square_t* record);
    int output_ramp(int ch, const bswv_output_ramp_t* record);
    int output_pulse(int ch, const bswv_output_pulse_t* record);
    int output_noise(int ch, const bswv_output_noise_t* record);
    int output_dc(int ch, const bswv_output_dc_t* record);
    int output_arb(int ch, const bswv_output_arb_t* record);

    int get_wave_data(int id, std::vector<int16_t>* out, float symmetry);
    int get_arb_wave_data(int ch, std::vector<int16_t>* out);
    int get_arb_wave_points(int ch);
    double arb_srate_to_frequency(int ch, double sample_rate);
    double arb_frequency_to_srate(int ch, double frequency);

    double get_output_impedance();
    double get_noise_stdev_ratio();
    void set_pulse_edge_minimums(double min_fall, double min_rise);
    int set_phase(int ch, double degrees);

    int is_arb_srate_mode_support();
    int is_noise_bandset_support();
    int is_timebase_calib_support();
    int is_square_wave_combine_support();
    int is_square_frq_limit_support();

    int set_output_state(int ch, int on);
    int set_output_gate(int ch, int open);
    int set_polarity(int ch, int polarity);

    // Modulation (drv_mod.cpp). Types are those of the configuration, 1 AM,
    // 2 FM, 3 PM, 4 ASK, 5 FSK, 6 PSK, 7 DSB-AM, 8 PWM; 0 or any other value
    // switches modulation off. Sources: 1 external, anything else internal.
    int set_mod_type(int ch, int type);
    int set_mod_source(int ch, int type, int source);
    // The modulating (or key) frequency word, then the carrier word again.
    int set_mod_frequency(int ch, int type, double mod_hz, double carrier_hz);
    // The depth or deviation word in the type's unit (percent, hertz,
    // degrees, seconds); DSB-AM writes full depth, ASK, FSK, PSK nothing.
    int set_mod_depth(int ch, int type, double value);
    int set_fsk_hop_frequency(int ch, double hz);
    int set_psk_phase(int ch, double degrees);
    int set_psk_polarity(int ch, int polarity);
    // The samples of a built-in wave file name, or of a plain file name in
    // the user-wave folder: 1; -13 for a name that is not plain or a file
    // that cannot be read, -10 for a file above 8388608 samples (out is
    // then empty).
    int read_wave_file_data(const std::string& name, std::vector<int16_t>& out);
    // The named wave, resampled to the modulating memory's points, into the
    // channel's modulating memory: 1, or the failure, the memory kept.
    int load_mod_wave(int ch, const std::string& name);

    // Burst (drv/modes/drv_burst.cpp), all on the channel control register unless
    // said otherwise; -13 for a channel other than 0 or 1.
    // 0: continuous run mode; 1: the built-in sine into the modulating
    // memory; other values do nothing.
    int set_burst_state(int ch, int on);
    // The burst rate 1/period into the modulating-frequency word, then the
    // carrier word again; a period of 0 or less writes nothing.
    int set_burst_period(int ch, double period_s, double carrier_hz);
    // Both channels' start addresses; on the smaller series a channel that
    // outputs a pulse starts at 359.999999 degrees.
    int set_burst_start_phase(double phase_ch0, double phase_ch1);
    // Gated (non-zero) or N-cycle run mode; N-cycle also sets bit 9.
    int set_burst_ncycles_gated(int ch, int gated);
    // 0 internal, 1 external, 2 manual.
    int set_burst_trigger_source(int ch, int source);
    // 0 rising, 1 falling, 2 off.
    int set_burst_trig_out(int ch, int mode);
    // Seconds beyond the fixed minimum, saturated into the register.
    int set_burst_delay(int ch, double delay_s);
    // -1: infinite run mode; otherwise the 32-bit count.
    int set_burst_cycles(int ch, int cycles);
    int set_burst_polarity(int ch, int polarity);
    int set_burst_edge(int ch, int edge);
    int burst_manual_trigger(int ch);
    int burst_manual_trigger_both();
    // Sweep (drv/modes/drv_sweep.cpp), on the FM path. All answer 1, or -13 for a
    // channel other than 0 or 1. State 1 sets the FM type code, 0 clears it,
    // the trigger enable and this channel's trigger output and sets a
    // manual or external hardware source back to internal. A time of 0 s or
    // less (or not a number) writes nothing. Sources 0 INT, 1 EXT, 2 MAN;
    // edges 0 RISE, 1 FALL; modes 0 LINE, 1 LOG; directions 0 UP, 1 DOWN.
    int set_sweep_state(int ch, int state);
    int set_sweep_time(int ch, double seconds);
    int set_sweep_frq(int ch, double centre_hz, double span_hz, double phase);
    int set_sweep_source(int ch, int source);
    int set_sweep_edge(int ch, int edge);
    // An off request changes nothing while the other channel holds the output.
    int set_sweep_trig_out(int ch, int on);
    // The 4096-point profile into the channel's profile table; a LOG profile
    // is flat when stop <= start or start <= 0.
    int set_sweep_mode(int ch, int mode, int direction, double start_hz, double stop_hz);
    int sweep_manual_trigger(int ch);
    int sweep_manual_trigger_both();

    double get_noise_band_max_amp(double bandwidth, double amplitude);
    void narrow_square_duty_range(double* min_duty, double* max_duty, double frequency);

    void publish_series_name();
    int get_fpga_version_low();
    int get_fpga_version_mid();
    int get_fpga_version_high();

    // Sync output and wave combine (register arithmetic in
    // drv/modes/drv_sync_combine.h): the sync output follows channel ch, enabled
    // for state 1 (-13 for a channel other than 0 or 1); the channel's
    // combine bit; the one combine scale of both channels, clamped into 0..1
    // (the channel is not used).
    int set_sync_output(int ch, int state);
    int set_wave_combine(int ch, int on);
    int set_wave_combine_ratio(int ch, double scale);
    // Overload input, detection windows and chip self test
    // (drv/amp/drv_overload.cpp).
    // Blocks until the overload input (GPIO 117) reports: 1 for an edge, 0
    // for the first event after the input was opened (discarded), 0 at once
    // while the input is not open.
    int wait_overload_event();
    // 1 with the channel that tripped (register 31: bit 4 channel 0, else
    // bit 2 channel 1); 0 with ch unchanged when neither bit is set.
    int get_overload_channel(int& ch);
    // The amplitude path's range code for an amplitude (V peak-to-peak) and
    // offset (V), with the band's extra attenuation in dB (0 or negative).
    int get_amp_range_code(double amplitude, double offset, double& extra_atten_db);
    int get_dc_range_code(int ch, double level);
    // Programs the channel's overload window for the range code and keeps
    // the code: 1, or -13 for a channel other than 0 or 1.
    int set_amp_range_code(int ch, int code);
    int get_amp_range_code_of(int ch);
    // Runs every registered chip's self check: map[name] is "pass" or
    // "failed(<information>)"; 1 when all passed, -12 when one failed.
    int self_test_chips(std::map<std::string, std::string>& result);
    // The touch reader's settling delay after a pen-down (ms, initially
    // 80), and the touch converter's raw 12-bit reading (drv/panel/drv_touch.h).
    void set_touch_settle_delay(int ms);
    int get_touch_settle_delay();
    int get_touch_raw(int& x, int& y);
    // --- Frequency counter (drv/clock/drv_frq_counter.cpp) ---
    // Starts a new measurement: 1.
    int restart_freq_counter();
    // 1 when that result is ready, else 0.
    int is_freq_counter_gate_ready();
    int is_freq_counter_period_ready();
    // The gate result in hertz: 1.
    int get_freq_counter_gate_frequency(double* out);
    // Period and positive width in seconds: 1; 0 (out unchanged) while no
    // input period has been counted.
    int get_freq_counter_period(double* out);
    int get_freq_counter_pwidth(double* out);
    // The level in volts through the series' line to the trigger DAC code,
    // clamped to 16 bits: 1.
    int set_freq_counter_trig_level(double volts);
    // The raw code written, and read back where the series reads it: 1.
    int set_freq_counter_trig_register(int code);
    int get_freq_counter_trig_register(int* out);
    // The counter input's relays: coupling (0 AC, 1 DC) and the HFR relay
    // (1 on), each shifted out on the relay chain: 1, or -13 for a relay
    // the series has not.
    int set_freq_counter_coupling(int dc);
    int set_freq_counter_hfr(int on);

    // --- Reference clock (drv/clock/drv_clock_source.cpp) ---
    // Switches the reference (0 INT, 1 EXT) on the first call and on every
    // change of the source asked for; otherwise answers 1 at once without
    // calling back. A switch calls done (when not null) with its result
    // before it returns it: 1 locked, -50 not locked. -13 for another source.
    int set_clock_source(int source, void (*done)(int result));
    // 1 while the PLL is locked, else 0 (with a console line).
    int is_clock_source_stable();
    // The clock register's bit that follows the stored source (1 EXT),
    // written only when it changes.
    void set_clock_ext_selected(int ext);

    // The wave DAC's software reset and FIFO alignment: 1.
    int reset_wave_dac();

    // The built-in wave store (drv/wave/drv_wave_data.cpp): the most samples
    // an arbitrary wave may hold; the file name of a wave index (an unknown
    // index is reported and answers the table's first name); 1 with the
    // index of a built-in file name, else 0 with id unchanged.
    int get_arb_max_points();
    std::string get_build_in_wave_name(int index);
    int find_build_in_wave_id(const std::string& name, int& id);

    // The reference-oscillator trim (drv/amp/drv_cali_paths.cpp): the trim DAC
    // on the larger series (nothing on the smaller), 1; the code stored in
    // and read from its calibration record, 1 when done.
    int write_time_base_dac(int code);
    int save_time_base_dac_code(int code);
    int load_time_base_dac_code(int* code);

private:
    drv_if_t() = default;
};

// Selects a built-in or stored arbitrary wave for the channel without
// writing the channel's output: 1, or -13.
int drv_select_arb_wave(int ch, int index);

// Power-on state of the reference switch: its next call switches.
void drv_clock_source_reset_state();

// Pulses the channel's DDS phase-reset bit (set, then cleared): 1, or -13.
int drv_ch_dds_reset(int ch);

// The two-channel wave-state table (two records, channel 0 first).
drv_ch_wave_state_t* drv_get_ch_wave_state();
int drv_ch_wave_state_set_run_mode(drv_ch_wave_state_t* table, int ch, const cfg_wave_switch_t* mode);
// Stores the burst rate (Hz, 1/period) in the channel's record: 1.
int drv_ch_wave_state_set_burst_frq(drv_ch_wave_state_t* table, int ch, const double* rate);
