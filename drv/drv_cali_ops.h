// The calibration's operations on the hardware: what the calibration
// procedures, its output messages and its data do to the signal board
// beside the facade (drv/drv_if.h). Each operation forwards to the driver
// object of the series chosen at start-up and writes exactly what that
// object writes; the calibration reaches no driver object, register or
// relay word itself. Channels are 0 and 1.
#pragma once

#include <stdint.h>

class drv_cali_ops_t {
public:
    static drv_cali_ops_t& get_instance();

    // --- Series ---
    // True on the larger series, false on the smaller one.
    bool is_tovan() const;

    // --- Output and channel control ---
    // The channel's output state: remembered, then its gate and switch.
    void set_ch_output_state(int ch, int on);
    void set_output_gate(int ch, int open);
    void set_output_switch(int ch, int on);
    void set_polarity_bit(int ch, int inverted);
    void set_pulse_mode(int ch, int on);
    void set_noise_bit(int ch, int on);
    // The wave-RAM flag of the channel control register.
    void set_wave_ram_flag(int ch);
    void clear_wave_ram_flag(int ch);

    // --- DACs ---
    // The wave DAC's offset correction.
    void set_dac_delta(int ch, int delta);
    // The offset adder's code.
    void set_adder_dac(int ch, uint16_t code);
    // The control DAC by voltage or by code, and the code of a voltage
    // (see drv_fpga_t::ctl_volt_to_code): 1, or 0 for another channel.
    static uint16_t ctl_volt_to_code(double volt);
    int set_ctl_dac_volt(int ch, double volt);
    int set_ctl_dac_code(int ch, uint16_t code);
    // The multiplier control for -1 ... 1 V: 1; otherwise nothing written
    // and 0.
    int set_multiplier_ctrl_volt(int ch, double volt);
    // The square comparator level (smaller series; nothing on the larger),
    // and the level the series' wave driver gives a duty in percent.
    void set_square_duty_level(int ch, double level);
    double square_duty_correction(double duty);
    // The wave DAC's 10-bit full-scale code (larger series): 1, or 0 for
    // another channel; the smaller series' DAC has a fixed full scale, so
    // there it only logs and answers 1.
    int set_dac_fsc(int ch, int code);
    // The reference-oscillator trim DAC (larger series; nothing on the
    // smaller).
    void set_time_base_dac(int code);

    // --- Feedback ADC ---
    // The feedback-ADC word once ready, or -1 when not ready within 100 ms.
    int read_fb_adc();
    // The multiplexer in front of it: input n (0 ... 7).
    void select_fb_input(int n);

    // --- Relays ---
    // The sine and square path relays (smaller series; nothing on the
    // larger), and the square path's state (0 on the larger series).
    void set_sine_path(int ch, int on);
    void set_square_path(int ch, int on);
    int get_square_path(int ch);
    // One coarse stage (1 ... the series' count) in (1) or out (0); all of
    // them in or out.
    void set_coarse_stage(int ch, int stage, int on);
    void set_all_coarse_in(int ch);
    void set_all_coarse_out(int ch);

    // --- Amplitude path ---
    // The DC path at a level (V at the source): DC relay in, coarse stages
    // out, the adder at the level; set_dc_zero the same for 0 V. The
    // amplitude path's answer (1 done).
    int set_dc_output(int ch, double volts);
    int set_dc_zero(int ch);
    // No extra digital attenuation (0 dB).
    void set_no_extra_atten(int ch);
    // The whole amplitude path for an amplitude (V peak-to-peak at the
    // source) raised by comp_db, the route chosen with route_offset and the
    // adder at offset (see drv_amp_t::apply_level); its result.
    int apply_level(int ch, double amplitude, double route_offset, double offset, double comp_db);
    // The channel's frequency-response table loaded again from the
    // calibration's points, with the wave level it compensates (see
    // drv_amp_t::reload_freq_resp_table): 1, or 0 when it could not be
    // built.
    int reload_freq_resp_table(int ch);

    // --- Constant waves ---
    // The channel's first wave memory filled with one sample, rescaled to
    // the DAC width when asked: 1, or the block writer's negative result.
    int load_const_wave(int ch, int16_t sample, bool rescale);
    int load_zero_wave(int ch);
    // The zero wave, then the pulse generator and the noise off.
    int reset_ch_wave(int ch);

private:
    drv_cali_ops_t() = default;
};
