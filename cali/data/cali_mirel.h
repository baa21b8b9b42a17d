// The smaller series' calibration data (cali_data_mirel_t): the feedback
// and control-channel lines, per channel the wave-DAC offset, the adder
// lines, the coarse stage gains, the square duty line, the sine and square
// multiplier tables and the output attenuator, and the frequency-response
// points. The payload is the flash record's, byte for byte.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "cali/data/cali_lookup.h"
#include "cali/record/cali_record.h"
#include "cali/data/cali_series.h"

// This length is shared by the two delta tables and the two multiplier tables of a channel, so one
// index i, 0 to 40, is valid in all four. It is part of the flash layout: at 41 points a delta
// table takes 328 bytes and a multiplier table 656, and another value moves every field behind
// sine_delta.
constexpr int CALI_MIREL_POINTS = 41;      // multiplier and delta points per channel
constexpr int CALI_MIREL_SHEETS = 2;       // frequency-response sheets per channel
constexpr int CALI_MIREL_FRQ_POINTS = 13;  // points per sheet
// Two states of eight doubles for two channels make the 256 bytes between low_freq_response and
// reserved.
constexpr int CALI_MIREL_LOW_STATES = 2;
constexpr int CALI_MIREL_LOW_POINTS = 8;

// One channel's block, stored twice in the payload. Field order and sizes are the flash format, so
// a field can't be moved, widened or inserted without making stored records unreadable in their
// old meaning.
struct cali_mirel_ch_data_t {
    int32_t dac_delta;
    // Names the four bytes that bring adder to offset 8, so they are defined payload bytes and not
    // padding left to the compiler.
    uint8_t reserved_4[4];
    cali_line_t adder;
    cali_line_t adder_amplifier;
    double ac_adder_gain;
    double first_coarse_gain;
    double second_coarse_gain;
    double third_coarse_gain;
    cali_line_t duty;
    cali_line_t duty_2;
    double sine_delta[CALI_MIREL_POINTS];
    double square_delta[CALI_MIREL_POINTS];
    cali_multi_t sine_multi_data[CALI_MIREL_POINTS];
    cali_multi_t square_multi_data[CALI_MIREL_POINTS];
    double pi_match_attenuation_gain;
};

struct cali_mirel_payload_t {
    double fb_delta;
    double fb_pos_slope;
    double fb_neg_slope;
    cali_line_t controler;
    // Channel 0 starts at payload offset 40 and channel 1 at 40 + 2080 = 2120.
    cali_mirel_ch_data_t cali_ch_data[2];
    // Indexed channel, sheet, point. A sheet is 13 points of 16 bytes, 208 in all, so channel 1
    // starts 416 bytes after channel 0, at 4200 + 416 = 4616.
    cali_frq_point_t cali_frq_data[2][CALI_MIREL_SHEETS][CALI_MIREL_FRQ_POINTS];
    double low_freq_response[2][CALI_MIREL_LOW_STATES][CALI_MIREL_LOW_POINTS];
    // A new field that takes its bytes from here leaves the earlier offsets and the record length
    // as they are.
    uint8_t reserved[256];
};

// The payload must follow the header with no gap, because load_record copies from the record start
// plus sizeof(cali_record_header_t).
struct cali_mirel_record_t {
    cali_record_header_t head;
    cali_mirel_payload_t data;
};

// 8 bytes for the DAC offset, 32 for the adder lines, 32 for four gains, 32 for the duty lines,
// 656 for the deltas, 1312 for the multiplier tables and 8 for the last gain give 2080.
static_assert(sizeof(cali_mirel_ch_data_t) == 2080, "channel block layout");
static_assert(offsetof(cali_mirel_ch_data_t, duty_2) == 88, "channel block layout");
static_assert(offsetof(cali_mirel_ch_data_t, sine_delta) == 104, "channel block layout");
static_assert(offsetof(cali_mirel_ch_data_t, square_multi_data) == 1416, "channel block layout");
static_assert(offsetof(cali_mirel_ch_data_t, pi_match_attenuation_gain) == 2072, "channel block layout");
static_assert(offsetof(cali_mirel_payload_t, cali_ch_data) == 40, "payload layout");
static_assert(offsetof(cali_mirel_payload_t, cali_frq_data) == 4200, "payload layout");
static_assert(offsetof(cali_mirel_payload_t, low_freq_response) == 5032, "payload layout");
static_assert(offsetof(cali_mirel_payload_t, reserved) == 5288, "payload layout");
static_assert(sizeof(cali_mirel_payload_t) == 5544, "payload layout");
// 5568 less the 5544 of the payload leaves a 24-byte header, which also proves that there is no
// padding between the two.
static_assert(sizeof(cali_mirel_record_t) == 5568, "record layout");

// Holds one record in memory and answers the calibration interface from it. The base class brings
// the lock, the averaged readings and the flash traffic; this class adds the layout, the lookups
// and the calibration procedures.
class cali_data_mirel_t : public cali_series_t {
public:
    // The record at flash address 0, and what load and save read.
    static constexpr uint32_t RECORD_BYTES = sizeof(cali_mirel_record_t);
    // One record fills the whole image, so a save rewrites nothing beside it.
    static constexpr uint32_t IMAGE_BYTES = RECORD_BYTES;

    cali_data_mirel_t();
    ~cali_data_mirel_t() = default;

    // The defaults have to be in place before the base's load_at_start runs: a failed load leaves
    // the payload untouched, and the calibration then works with whatever was there.
    void cali_init() override;
    void cali_print(std::string& text) override;
    void cali_reserved_2() override {}
    void cali_reset_data() override { cali_set_default_data(); }
    // load_at_start calls this through the virtual table after its repair attempt and takes false
    // to mean that the values in memory were not replaced.
    bool load_cali_data() override;
    bool save_cali_data() override;

    void cali_set_default_feedback() override;
    void cali_set_default_channel() override;
    void cali_set_default_freq_resp() override;
    void cali_set_default_data() override;
    void cali_print_to_string(std::string& text) override;

    void cali_set_fb_delta(double v) override;
    double cali_get_fb_delta() override;
    double cali_get_fb_pos_slope() override;
    double cali_get_fb_neg_slope() override;
    void cali_set_ctl_delta(int v) override;
    int cali_get_ctl_delta() override;
    void cali_set_ctl_slope(double v) override;
    double cali_get_ctl_slope() override;
    // Here and in the other per-channel calls ch is an index into a two-element array, so it must
    // be 0 or 1.
    void cali_set_dac_delta(uint8_t ch, int v) override;
    int cali_get_dac_delta(uint8_t ch) override;
    void cali_set_adder_delta(uint8_t ch, double v) override;
    double cali_get_adder_delta(uint8_t ch) override;
    void cali_set_adder_slope(uint8_t ch, double v) override;
    double cali_get_adder_slope(uint8_t ch) override;
    void cali_set_adder_amplifier_delta(uint8_t ch, double v) override;
    double cali_get_adder_amplifier_delta(uint8_t ch) override;
    void cali_set_adder_amplifier_slope(uint8_t ch, double v) override;
    double cali_get_adder_amplifier_slope(uint8_t ch) override;
    void cali_set_ac_adder_gain(uint8_t ch, double v) override;
    double cali_get_ac_adder_gain(uint8_t ch) override;
    void cali_set_first_coarse_gain(uint8_t ch, double v) override;
    double cali_get_first_coarse_gain(uint8_t ch) override;
    void cali_set_second_coarse_gain(uint8_t ch, double v) override;
    double cali_get_second_coarse_gain(uint8_t ch) override;
    void cali_set_third_coarse_gain(uint8_t ch, double v) override;
    double cali_get_third_coarse_gain(uint8_t ch) override;
    void cali_set_duty_delta(uint8_t ch, double v) override;
    double cali_get_duty_delta(uint8_t ch) override;
    void cali_set_duty_slope(uint8_t ch, double v) override;
    double cali_get_duty_slope(uint8_t ch) override;
    void cali_set_duty_line(uint8_t ch, const cali_line_t& line) override;
    void cali_get_duty_line(uint8_t ch, cali_line_t& out) override;
    void cali_set_duty_line_2(uint8_t ch, const cali_line_t& line) override;
    void cali_get_duty_line_2(uint8_t ch, cali_line_t& out) override;
    // i must be 0 to 40, the bounds of the 41-point tables.
    void cali_set_sine_delta(uint8_t ch, int i, double v) override;
    double cali_get_sine_delta(uint8_t ch, int i) override;
    void cali_set_square_delta(uint8_t ch, int i, double v) override;
    double cali_get_square_delta(uint8_t ch, int i) override;
    void cali_set_sine_multi_data(uint8_t ch, int i, double ctrl, double out) override;
    void cali_get_sine_multi_data(uint8_t ch, int i, cali_multi_t& out) override;
    void cali_set_square_multi_data(uint8_t ch, int i, double ctrl, double out) override;
    void cali_get_square_multi_data(uint8_t ch, int i, cali_multi_t& out) override;
    void cali_set_pi_match_attenuation_gain(uint8_t ch, double v) override;
    double cali_get_pi_match_attenuation_gain(uint8_t ch) override;
    // sheet must be 0 or 1 and i 0 to 12; the argument types admit far larger values than the
    // array has.
    void cali_set_frq_data_freq(uint8_t ch, uint8_t sheet, uint16_t i, double v) override;
    double cali_get_frq_data_freq(uint8_t ch, uint8_t sheet, uint16_t i) override;
    void cali_set_frq_data_compensate(uint8_t ch, uint8_t sheet, uint16_t i, double v) override;
    double cali_get_frq_data_compensate(uint8_t ch, uint8_t sheet, uint16_t i) override;
    // With the two single-value setters a reader can meet a new frequency beside the old
    // compensation between the calls; this one receives both values together.
    void cali_set_frq_data(uint8_t ch, uint8_t sheet, uint16_t i, double freq, double compensate) override;
    void cali_get_frq_data(uint8_t ch, uint8_t sheet, uint16_t i, double* freq, double* compensate) override;
    // state must be 0 or 1 and i 0 to 7.
    void cali_set_low_freq_response(uint8_t ch, uint8_t state, uint8_t i, double v) override;
    double cali_get_low_freq_response(uint8_t ch, uint8_t state, uint8_t i) override;

    // Takes no channel, so amplitude and offset select the sheet by the same rule for both
    // outputs.
    int cali_get_frq_cmps_sheet(double ampl, double offset) override;
    double cali_get_counter_value(double x) override;
    double cali_get_freq_compensate(uint8_t ch, int path_flags, double freq, double ampl, double offset) override;
    double cali_get_multiplier_ctrl_volt(uint8_t ch, double output_volt) override;
    // The code is a signed 16-bit value, so the result has to stay within -32768 to 32767.
    int16_t cali_get_ctl_dac_code(double volt) override;
    void cali_square_duty_output(uint8_t ch, double duty) override;
    void cali_pulse_duty_output(uint8_t ch, double duty) override;

    // A copy of the payload as it is now.
    cali_mirel_payload_t payload() const;

    // Feedback calibration and self calibration (cali_proc_mirel.cpp). The
    // procedures take every averaged reading through slot 91
    // (cali_get_fb_output), virtual, so a test can give exact voltages.
    // DONE builds the feedback line only from the three readings taken
    // since the last INIT, with non-zero slopes; a step answers false when
    // it was refused or its reading failed.
    void cali_fb_init() override;
    // The three readings may fail: cali_get_fb_output gives NaN when the ADC times out, and such a
    // value must not enter the feedback line.
    void cali_fb_zero_step() override;
    void cali_fb_pos_step() override;
    void cali_fb_neg_step() override;
    void cali_set_fb_slope_delta() override;
    void cali_fb_done() override;
    bool cali_fb_step(int step) override;
    void self_cali() override;

private:
    // Forms a reference without a range check and without taking lock_. Shared fields reached
    // through it still need the base's get and set, or a guard of their own.
    cali_mirel_ch_data_t& chd(uint8_t ch) { return record_.data.cali_ch_data[ch]; }

    // Starts as all zeros, and zero slopes are no usable line, since fb_volts divides by them. The
    // base's load and save move the payload alone, so the header held here is not refreshed by
    // them.
    cali_mirel_record_t record_{};
    // Working fields of the feedback and adder-amplifier steps.
    double zero_reading_ = 0, pos_reading_ = 0, neg_reading_ = 0;
    // Two code and reading pairs, as many as a straight line needs.
    double adder_amp_code_1_ = 0, adder_amp_code_2_ = 0, adder_amp_reading_1_ = 0, adder_amp_reading_2_ = 0;

    // The feedback steps: the readings taken since cali_fb_init (one bit
    // each), and whether the last step did its work.
    unsigned fb_taken_ = 0;
    // The step methods return void, so their outcome has to be kept here for a caller that wants a
    // bool.
    bool fb_step_ok_ = true;
    // The field and its bit are passed in together, so the zero, positive and negative steps can
    // share one routine, and a reading and its mark stay in step.
    bool fb_reading_step(double& field, unsigned bit, const char* who, const char* name);
    bool fb_line_ready(const char* who);

    // The self calibration's own steps (channel 0 or 1).
    void cali_change_calibrate_progress_percent(double step);
    // The steps from here on index the same two-channel arrays, so the limit of 0 or 1 for ch
    // holds for them too.
    double cali_ch_measure_gain(uint8_t ch);
    void cali_ch_prepare(uint8_t ch);
    void cali_control_channel_init();
    void cali_control_channel_delta();
    void cali_control_channel_slope();
    void cali_ch_init(uint8_t ch);
    void cali_ch_dac_init(uint8_t ch);
    void cali_ch_dac_delta(uint8_t ch);
    void cali_ch_adder_init(uint8_t ch);
    void cali_control_channel_adder_delta(uint8_t ch);
    void cali_control_channel_adder_slope(uint8_t ch);
    void cali_ch_adder_amplifier(uint8_t ch);
    void cali_ch_sine_init(uint8_t ch);
    void cali_ch_sine_multi(uint8_t ch);
    void cali_ch_square_init(uint8_t ch);
    void cali_ch_square_multi(uint8_t ch);
    // One routine serves both waves; the flag says whether the sine or the square table is meant.
    void cali_ch_multi_table(uint8_t ch, bool sine);
    void cali_ch_coarse_init(uint8_t ch);
    void cali_ch_ac_adder_gain(uint8_t ch);
    // The stage is a number here, while the public interface has a separate setter and getter for
    // each of the three coarse gains.
    void cali_ch_coarse_gain(uint8_t ch, int stage);
    void cali_ch_restore();
};
