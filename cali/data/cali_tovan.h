// The larger series' calibration data (cali_data_tovan_t): the feedback and
// control-channel lines, per channel the DC path, the wave-DAC offset and
// full-scale line and the coarse stage gains, eight frequency-response
// sheets and the low-frequency compensation per channel, the counter's
// trigger line, and in a record of its own the time-base trim code. Both
// payloads are the flash records', byte for byte.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "cali/data/cali_lookup.h"
#include "cali/record/cali_record.h"
#include "cali/data/cali_series.h"

constexpr int CALI_TOVAN_DAC_POINTS = 33;
constexpr int CALI_TOVAN_SHEETS = 8;
constexpr int CALI_TOVAN_FRQ_SLOTS = 120;  // point slots per sheet
constexpr int CALI_TOVAN_FRQ_POINTS = 13;  // of which these are used
constexpr int CALI_TOVAN_LOW_POINTS = 20;

struct cali_dac_line_point_t {
    int16_t fsc;
    uint8_t padding[6];
    double volt;
};

struct cali_tovan_ch_data_t {
    int32_t dac_delta;
    uint8_t padding_4[4];
    double adder_delta;
    double adder_amplifier_delta;
    double dc_adder_slope;
    double dc_coarse_slope;
    double ac_adder_gain;
    double first_coarse_gain;
    double second_coarse_gain;
    double third_coarse_gain;
    double spare_coarse_gain;
    double fifth_coarse_gain;
    cali_dac_line_point_t dac_line_data[CALI_TOVAN_DAC_POINTS];
    double invariable_gain;
};

struct cali_tovan_payload_t {
    uint8_t dac_smp;
    uint8_t padding_1[7];
    double fb_delta;
    double fb_pos_slope;
    double fb_neg_slope;
    int32_t ctl_delta;
    uint8_t padding_36[4];
    double ctl_slope;
    cali_tovan_ch_data_t cali_ch_data[2];
    cali_frq_point_t cali_frq_data[2][CALI_TOVAN_SHEETS][CALI_TOVAN_FRQ_SLOTS];
    double low_freq_resp_comp[2][CALI_TOVAN_SHEETS][CALI_TOVAN_LOW_POINTS];
    cali_line_t freq_counter_line;
};

struct cali_tovan_record_t {
    cali_record_header_t head;
    cali_tovan_payload_t data;
};

struct cali_time_base_payload_t {
    int32_t time_base_dac_code;
    uint8_t reserved[1280];
};

struct cali_time_base_record_t {
    cali_record_header_t head;
    cali_time_base_payload_t data;
};

static_assert(sizeof(cali_dac_line_point_t) == 16, "DAC line point layout");
static_assert(offsetof(cali_tovan_ch_data_t, dac_line_data) == 88, "channel block layout");
static_assert(offsetof(cali_tovan_ch_data_t, invariable_gain) == 616, "channel block layout");
static_assert(sizeof(cali_tovan_ch_data_t) == 624, "channel block layout");
static_assert(offsetof(cali_tovan_payload_t, fb_delta) == 8, "payload layout");
static_assert(offsetof(cali_tovan_payload_t, ctl_delta) == 32, "payload layout");
static_assert(offsetof(cali_tovan_payload_t, ctl_slope) == 40, "payload layout");
static_assert(offsetof(cali_tovan_payload_t, cali_ch_data) == 48, "payload layout");
static_assert(offsetof(cali_tovan_payload_t, cali_frq_data) == 1296, "payload layout");
static_assert(offsetof(cali_tovan_payload_t, low_freq_resp_comp) == 32016, "payload layout");
static_assert(offsetof(cali_tovan_payload_t, freq_counter_line) == 34576, "payload layout");
static_assert(sizeof(cali_tovan_payload_t) == 34592, "payload layout");
static_assert(sizeof(cali_tovan_record_t) == 34616, "record layout");
static_assert(sizeof(cali_time_base_payload_t) == 1284, "time-base payload layout");
static_assert(sizeof(cali_time_base_record_t) == 1308, "time-base record layout");

class cali_data_tovan_t : public cali_series_t {
public:
    static constexpr uint32_t RECORD_BYTES = sizeof(cali_tovan_record_t);
    static constexpr uint32_t TIME_BASE_OFFSET = RECORD_BYTES;
    static constexpr uint32_t TIME_BASE_BYTES = sizeof(cali_time_base_record_t);
    // Both records are always read and written as one image of 35928
    // bytes: the two records and the 4 bytes behind them, written back as
    // they were read.
    static constexpr uint32_t IMAGE_BYTES = RECORD_BYTES + TIME_BASE_BYTES + 4;

    cali_data_tovan_t();
    ~cali_data_tovan_t() = default;

    void cali_init() override;
    void cali_print(std::string& text) override;
    void cali_reserved_2() override {}
    void cali_reset_data() override { cali_set_default_data(); }
    bool load_cali_data() override;
    bool save_cali_data() override;
    bool load_time_base_dac_code(int* code) override;
    bool save_time_base_dac_code(int code) override;

    void cali_set_default_feedback() override;
    void cali_set_default_channel() override;
    void cali_set_default_freq_resp() override;
    void cali_set_default_counter_line() override;
    void cali_set_default_data() override;
    void cali_print_to_string(std::string& text) override;

    void cali_set_fb_delta(double v) override;
    double cali_get_fb_delta() override;
    double cali_get_fb_pos_slope() override;
    double cali_get_fb_neg_slope() override;
    // The feedback slopes have no setters in the interface.
    void cali_set_fb_pos_slope(double v);
    void cali_set_fb_neg_slope(double v);
    void cali_set_ctl_delta(int v) override;
    int cali_get_ctl_delta() override;
    void cali_set_ctl_slope(double v) override;
    double cali_get_ctl_slope() override;
    void cali_set_dac_delta(uint8_t ch, int v) override;
    int cali_get_dac_delta(uint8_t ch) override;
    void cali_set_adder_delta(uint8_t ch, double v) override;
    double cali_get_adder_delta(uint8_t ch) override;
    void cali_set_adder_amplifier_delta(uint8_t ch, double v) override;
    double cali_get_adder_amplifier_delta(uint8_t ch) override;
    void cali_set_ac_adder_gain(uint8_t ch, double v) override;
    double cali_get_ac_adder_gain(uint8_t ch) override;
    void cali_set_dc_adder_slope(uint8_t ch, double v) override;
    double cali_get_dc_adder_slope(uint8_t ch) override;
    void cali_set_dc_coarse_slope(uint8_t ch, double v) override;
    double cali_get_dc_coarse_slope(uint8_t ch) override;
    void cali_set_first_coarse_gain(uint8_t ch, double v) override;
    double cali_get_first_coarse_gain(uint8_t ch) override;
    void cali_set_second_coarse_gain(uint8_t ch, double v) override;
    double cali_get_second_coarse_gain(uint8_t ch) override;
    void cali_set_third_coarse_gain(uint8_t ch, double v) override;
    double cali_get_third_coarse_gain(uint8_t ch) override;
    void cali_set_spare_coarse_gain(uint8_t ch, double v) override;
    double cali_get_spare_coarse_gain(uint8_t ch) override;
    void cali_set_fifth_coarse_gain(uint8_t ch, double v) override;
    double cali_get_fifth_coarse_gain(uint8_t ch) override;
    void cali_set_pi_match_attenuation_gain(uint8_t ch, double v) override;
    double cali_get_pi_match_attenuation_gain(uint8_t ch) override;
    void cali_set_dac_line_data(uint8_t ch, uint16_t i, uint16_t fsc, double volt) override;
    int cali_get_dac_line_fsc(uint8_t ch, uint16_t i) override;
    double cali_get_dac_line_volt(uint8_t ch, uint16_t i) override;
    void cali_set_frq_data_freq(uint8_t ch, uint8_t sheet, uint16_t i, double v) override;
    double cali_get_frq_data_freq(uint8_t ch, uint8_t sheet, uint16_t i) override;
    void cali_set_frq_data_compensate(uint8_t ch, uint8_t sheet, uint16_t i, double v) override;
    double cali_get_frq_data_compensate(uint8_t ch, uint8_t sheet, uint16_t i) override;
    void cali_set_frq_data(uint8_t ch, uint8_t sheet, uint16_t i, double freq, double compensate) override;
    void cali_get_frq_data(uint8_t ch, uint8_t sheet, uint16_t i, double* freq, double* compensate) override;
    void cali_set_low_freq_response(uint8_t ch, uint8_t sheet, uint8_t i, double v) override;
    double cali_get_low_freq_response(uint8_t ch, uint8_t sheet, uint8_t i) override;
    void cali_set_freq_counter_line(double delta, double slope) override;
    void cali_get_freq_counter_line(cali_line_t& out) override;
    void cali_set_time_base_dac_code(int code) override;
    void cali_get_time_base_dac_code(int* out) override;

    int cali_get_frq_cmps_sheet(double ampl, double offset) override;
    double cali_get_counter_value(double x) override;
    int cali_get_dac_line_code(uint8_t ch, double volt) override;
    double cali_get_freq_compensate(uint8_t ch, int path_flags, double freq, double ampl, double offset) override;
    int16_t cali_get_ctl_dac_code(double volt) override;

    // Copies of the payloads as they are now.
    cali_tovan_payload_t payload() const;
    cali_time_base_payload_t time_base_payload() const;

    // The procedures (cali/proc/cali_proc_tovan.cpp). The feedback calibration
    // of channel 1, one step per call; slot 15 answers whether the step
    // did its work (false for an unknown step, a failed reading, and a
    // DONE refused because a reading since INIT is missing or a slope
    // would be zero).
    void cali_fb_init() override;
    void cali_fb_zero_step() override;
    void cali_fb_pos_step() override;
    void cali_fb_neg_step() override;
    void cali_set_fb_slope_delta() override;
    void cali_fb_done() override;
    bool cali_fb_step(int step) override;
    // The self calibration of both channels, saved once at its end.
    void self_cali() override;

    // The self calibration's steps, for channel 0 or 1. A measuring step
    // answers true when it stored its result; a failed reading or a result
    // that is not a number keeps the value held.
    void cali_ch_prepare(int ch);
    void cali_ch_dc_prepare(int ch);
    void cali_ch_dc_circuitry_init(int ch);
    bool cali_ch_dc_circuitry_delta(int ch);
    bool cali_ch_dc_circuitry_slope(int ch);
    bool cali_ch_dc_circuitry_amplifier_pos_slope(int ch);
    bool cali_ch_dc_circuitry_amplifier_neg_slope(int ch);
    void cali_ch_dac_delta_prepare(int ch);
    bool cali_ch_dac_delta(int ch);
    void cali_ch_dac_line_prepare(int ch);
    bool cali_ch_adc_ampl_line(int ch);
    void cali_ch_coarse_prepare(int ch);
    bool cali_ch_pi_match_attenuation_gain(int ch);
    bool cali_ch_first_coarse(int ch);
    bool cali_ch_second_coarse(int ch);
    bool cali_ch_third_coarse(int ch);
    bool cali_ch_fifth_coarse(int ch);
    bool cali_ch_ac_adder_gain(int ch);
    void cali_finish_self_cali();
    // The gain from the channel's input point to its output point, dB; NaN
    // when a reading failed.
    double cali_measure_gain(int ch);
    void cali_select_fb_output(int ch);
    void cali_select_fb_input(int ch);
    void cali_add_progress(double step);
    void cali_reset_progress();

private:
    bool fb_take(int step);
    bool fb_line();
    // A gain measured with every stage out, or the gain of one stage (the
    // measured gain less the adder's and the attenuator's), stored through
    // store when it is a number and logged with the closing format.
    bool gain_all_stages_out(int ch, const char* who, const char* closing,
                             void (cali_data_tovan_t::*store)(uint8_t, double));
    bool coarse_gain(int ch, int stage, const char* who, const char* closing,
                     void (cali_data_tovan_t::*store)(uint8_t, double));

    cali_tovan_ch_data_t& chd(uint8_t ch) { return record_.data.cali_ch_data[ch]; }

    cali_tovan_record_t record_{};
    cali_time_base_record_t time_base_{};
    double feedback_zero_data_ = 0, feedback_pos_data_ = 0, feedback_neg_data_ = 0;
    double pos_input_ = 0, neg_input_ = 0, pos_output_ = 0, neg_output_ = 0;
    bool pos_taken_ = false;  // the positive amplifier point of this run was read
    uint8_t fb_taken_ = 0;    // feedback readings taken since INIT, one bit per step
};
