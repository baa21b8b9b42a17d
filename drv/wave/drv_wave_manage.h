// The waveform-manager driver family: programs a channel's carrier,
// amplitude path, offset, phase, generator mode and wave memory for each
// basic wave type, and answers the series' waveform constants and support
// flags. One class per series; the virtual operations keep their slot order.
#pragma once

#include <stdint.h>

#include "drv/drv_if.h"
#include "drv/wave/drv_wave_data.h"

class drv_wave_manage_t {
public:
    virtual ~drv_wave_manage_t() = default;

    // Slots 0 to 6: the outputs of the wave types. 1, -13 for a record that
    // cannot be valid (nothing written), or a failed download's result.
    virtual int output_sine(int ch, const bswv_output_sine_t& r);
    virtual int output_square(int ch, const bswv_output_square_t& r);
    virtual int output_ramp(int ch, const bswv_output_ramp_t& r);
    virtual int output_pulse(int ch, const bswv_output_pulse_t& r);
    virtual int output_noise(int ch, const bswv_output_noise_t& r);
    virtual int output_dc(int ch, const bswv_output_dc_t& r);
    virtual int output_arb(int ch, const bswv_output_arb_t& r);
    // Slot 7: square comparator level for a duty (percent).
    virtual double square_duty_correction(double duty) = 0;
    // Slots 8 and 9.
    virtual double get_output_impedance() { return 50.0; }
    virtual double get_noise_stdev_ratio() = 0;
    // Slots 10 and 11.
    virtual int is_arb_srate_mode_support() = 0;
    virtual int is_noise_bandset_support() = 0;
    // Slot 12.
    virtual double get_noise_band_max_amp(double bandwidth, double amplitude) = 0;
    // Slots 13 to 15.
    virtual int is_timebase_calib_support() = 0;
    virtual int is_square_wave_combine_support() = 0;
    virtual int is_square_frq_limit_support() = 0;
    // Slot 16.
    virtual void narrow_square_duty_range(double* min_duty, double* max_duty, double frequency) = 0;
    // Slot 17: the shortest edges the pulse generator makes (seconds).
    virtual void set_pulse_edge_minimums(double min_fall, double min_rise);

    // Power-on state: nothing output, no tables loaded.
    void reset_state();
    // Outputs the channel's arbitrary wave again with its last record when
    // the channel plays an arbitrary wave: the output's result, or 1 when
    // the channel plays something else.
    int reapply_arb(int ch);

    double min_fall() const { return min_fall_; }
    double min_rise() const { return min_rise_; }

protected:
    // What a channel's first wave memory holds.
    enum table_t { TABLE_NONE, TABLE_SINE, TABLE_HARMONIC, TABLE_SQUARE, TABLE_RAMP, TABLE_DC, TABLE_ARB };
    enum source_t { SOURCE_WAVE, SOURCE_SAMPEX, SOURCE_PULSE, SOURCE_NOISE };

    void program_carrier(int ch, double hz);
    // The channel's amplitude path for an amplitude and offset wanted at the
    // load.
    void program_level(int ch, double amplitude, double offset, double load);
    void select_source(int ch, source_t source);
    // Loads the samples the function gives into the first wave memory.
    // Without reload only when the memory holds another type's table (the
    // parameters change only); with reload unless the memory holds the same
    // content already (key, drv_fpga_t::holds; 0 loads always).
    template <typename samples_fn_t>
    int load_table(int ch, table_t table, bool reload, uint64_t key, const samples_fn_t& samples);
    // The channel's output path, before its amplitude path is set (the
    // amplitude depends on it): the square path with the comparator level
    // for a square of this duty (percent), the sine path for every other
    // wave. Nothing on a series without these paths.
    virtual void select_square_path(int, double) {}
    virtual void select_sine_path(int) {}

private:
    table_t loaded_[2] = {TABLE_NONE, TABLE_NONE};
    uint64_t loaded_arb_revision_[2] = {0, 0};
    bool playing_arb_[2] = {false, false};
    bswv_output_arb_t last_arb_[2] = {};
    double min_fall_ = 0;
    double min_rise_ = 0;
};

class drv_wave_manage_mirel_t : public drv_wave_manage_t {
public:
    // The square frequency above which the duty range narrows.
    static constexpr double SQUARE_FRQ_LIMIT = 10e6;

    double square_duty_correction(double duty) override;
    double get_noise_stdev_ratio() override;
    int is_arb_srate_mode_support() override { return 0; }
    int is_noise_bandset_support() override { return 0; }
    double get_noise_band_max_amp(double bandwidth, double amplitude) override;
    int is_timebase_calib_support() override { return 0; }
    int is_square_wave_combine_support() override { return 0; }
    int is_square_frq_limit_support() override { return 0; }
    void narrow_square_duty_range(double* min_duty, double* max_duty, double frequency) override;

protected:
    // The comparator level is the duty's level on the calibration's duty
    // line of the channel.
    void select_square_path(int ch, double duty) override;
    void select_sine_path(int ch) override;
};

class drv_wave_manage_tovan_t : public drv_wave_manage_t {
public:
    double square_duty_correction(double duty) override;
    double get_noise_stdev_ratio() override { return 0.0575; }
    int is_arb_srate_mode_support() override { return 1; }
    int is_noise_bandset_support() override { return 1; }
    double get_noise_band_max_amp(double bandwidth, double amplitude) override;
    int is_timebase_calib_support() override { return 1; }
    int is_square_wave_combine_support() override { return 1; }
    int is_square_frq_limit_support() override { return 1; }
    void narrow_square_duty_range(double* min_duty, double* max_duty, double frequency) override;
};
