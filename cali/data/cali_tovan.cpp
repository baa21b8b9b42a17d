/*
 * Keeps one series' calibration in two flash records that share an image, the large one first and
 * the small time-base one right behind it, and turns voltages, amplitudes and frequencies into
 * codes and corrections from that data. Construction fills in defaults; cali_init repeats that and
 * then loads from flash. Setters change the held copy, and a save call writes it out. Lookups
 * either copy what they need under lock_ and compute afterwards, or hold it for one short sum. The
 * mutex is not recursive, so code holding lock_ must not call a method that takes it.
 */
#include "cali/data/cali_tovan.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <glog/logging.h>

#include "cali/data/cali_text.h"
#include "core/console_line.h"


namespace {

// The grid is uneven at its start: point 1 is at 10000000, only 9000000 above point 0, so the
// first point needs a constant of its own.
constexpr double kFrqFirst = 1000000.0;   // point 0
constexpr double kFrqStep = 10000000.0;   // point k at k steps
constexpr double kFrqLast = 120000000.0;  // point 12 and above
// The print shows 2 of the 8 low-frequency sheets and 10 of their 20 points; the others are stored
// but do not appear in it.
constexpr int kPrintedLowSheets = 2;
constexpr int kPrintedLowPoints = 10;

// Which frequency-response sheet an amplitude (and an offset within
// +-2 V, "small") selects; -1 for an amplitude in no band.
int sheet_of(double a, bool small)
{
    // Bands between 0.00524 and 8 exclude their lower limit and include their upper one, so 8
    // gives sheet 6 and 3.2 belongs to the band below it. Sheet numbers follow no simple formula:
    // 1.0 gives 4 with a small offset and 2 otherwise.
    if (a > 8) {
        return 7;
    }
    if (a > 3.2 && a <= 8) {
        return 6;
    }
    if (a > 1.25 && a <= 3.2) {
        return small ? 5 : 3;
    }
    if (a > 0.512 && a <= 1.25) {
        return small ? 4 : 2;
    }
    if (a > 0.2048 && a <= 0.512) {
        return small ? 3 : 1;
    }
    if (a > 0.08192 && a <= 0.2048) {
        return small ? 2 : 0;
    }
    if (a > 0.03276 && a <= 0.08192) {
        return small ? 1 : 0;
    }
    if (a > 0.0131 && a <= 0.03276) {
        return small ? 0 : 1;
    }
    if (a > 0.00524 && a <= 0.0131) {
        return 0;
    }
    // Zero and negative amplitudes land here too, so only a NaN, which fails every comparison,
    // gets as far as the -1.
    if (a <= 0.00524) {
        return small ? 1 : 0;
    }
    return -1;
}

}  // namespace

// The pairs are offset and size of the two records in the image: bytes 0 to 34615 and 34616 to
// 35923. The data members are already zeroed when the body runs, and virtual calls made from it
// resolve to this class's versions.
cali_data_tovan_t::cali_data_tovan_t() : cali_series_t(100, 0.0002, {{0, RECORD_BYTES}, {TIME_BASE_OFFSET, TIME_BASE_BYTES}})
{
    cali_set_default_data();
}

void cali_data_tovan_t::cali_init()
{
    // Defaults go in first, so whatever the load does not replace holds its default and not a
    // value from earlier use.
    cali_reset_data();
    load_at_start(IMAGE_BYTES);
}

void cali_data_tovan_t::cali_print(std::string& text)
{
    cali_print_to_string(text);
    console_line("%s\n", text.c_str());
}

bool cali_data_tovan_t::load_cali_data()
{
    // RECORD_BYTES counts the 24-byte header and the 34592-byte payload, while the pointer handed
    // over is to the payload alone.
    return load_record("load_cali_data", IMAGE_BYTES, 0, RECORD_BYTES, &record_.data, "tovan OK!!!!!!!!!!!!!!\n",
                       false);
}

bool cali_data_tovan_t::save_cali_data()
{
    return save_record("save_cali_data", IMAGE_BYTES, 0, RECORD_BYTES, &record_.data, false);
}

bool cali_data_tovan_t::load_time_base_dac_code(int* code)
{
    // A failed load leaves *code untouched. A null code is allowed: the record is still loaded
    // into time_base_ and the answer is true.
    if (!load_record("load_time_base_dac_code", IMAGE_BYTES, TIME_BASE_OFFSET, TIME_BASE_BYTES, &time_base_.data,
                     "time base OK\n", false)) {
        return false;
    }
    if (code) {
        *code = get(time_base_.data.time_base_dac_code);
    }
    return true;
}

bool cali_data_tovan_t::save_time_base_dac_code(int code)
{
    set(time_base_.data.time_base_dac_code, code);
    // The new code is already in the held copy at this point, so it stays there even when the save
    // fails.
    return save_record("save_time_base_dac_code", IMAGE_BYTES, TIME_BASE_OFFSET, TIME_BASE_BYTES, &time_base_.data,
                       false);
}

void cali_data_tovan_t::cali_set_default_feedback()
{
    // The control line is set here and again in cali_set_default_channel with the same numbers.
    // Keep the two pairs equal: cali_set_default_data runs both, and the later one wins.
    std::lock_guard<std::mutex> guard(lock_);
    cali_tovan_payload_t& d = record_.data;
    d.dac_smp = 2;
    d.fb_delta = 2071.8;
    d.fb_pos_slope = -817.87;
    d.fb_neg_slope = -816.26;
    d.ctl_delta = 22;
    d.ctl_slope = 10742.6;
}

void cali_data_tovan_t::cali_set_default_channel()
{
    {
        // The inner block releases lock_ before the loop further down, because
        // cali_set_dac_line_data locks it again and would deadlock.
        std::lock_guard<std::mutex> guard(lock_);
        record_.data.ctl_delta = 22;
        record_.data.ctl_slope = 10742.6;
        for (cali_tovan_ch_data_t& c : record_.data.cali_ch_data) {
            c.dac_delta = 0;
            c.adder_delta = 61.0;
            c.adder_amplifier_delta = 66.680166;
            c.dc_adder_slope = 10740.690318;
            c.dc_coarse_slope = 1728.045334;
            c.ac_adder_gain = 0.0;
            c.first_coarse_gain = -7.96;
            c.second_coarse_gain = -15.91;
            c.third_coarse_gain = -23.87;
            c.spare_coarse_gain = -23.87;
            c.fifth_coarse_gain = 15.91;
        }
    }
    for (uint8_t ch = 0; ch < 2; ++ch) {
        cali_set_pi_match_attenuation_gain(ch, -2.14);
        for (uint16_t j = 0; j < CALI_TOVAN_DAC_POINTS; ++j) {
            // This gives a straight line from code 0 at 1.4 to code 1023 at 5.1: j = 16 yields
            // floor(511.5) = 511 at 3.25. Volts must rise with j, since cali_get_dac_line_code
            // searches the points in that order.
            cali_set_dac_line_data(ch, j, static_cast<uint16_t>(std::floor(j * 31.96875)), 1.4 + 0.115625 * j);
        }
    }
}

void cali_data_tovan_t::cali_set_default_freq_resp()
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& ch : record_.data.cali_frq_data) {
        for (auto& sheet : ch) {
            // Point 0 is set apart because k * kFrqStep would put it at 0. Only the 13 used points
            // are written; the remaining slots of the 120 keep what they held.
            sheet[0] = {kFrqFirst, 0.0};
            for (int k = 1; k < CALI_TOVAN_FRQ_POINTS; ++k) {
                sheet[k] = {k * kFrqStep, 0.0};
            }
        }
    }
    for (auto& ch : record_.data.low_freq_resp_comp) {
        for (auto& sheet : ch) {
            for (double& v : sheet) {
                v = 0.0;
            }
        }
    }
}

void cali_data_tovan_t::cali_set_default_counter_line()
{
    const double n = 65536;
    // One step is 6 / 65536, so delta becomes 13107.2 and slope about 10922.67. The line thus
    // passes through 1.2 / step at x = 0 and 2.7 / step at x = 1.5.
    const double step = 6 / n;
    cali_set_freq_counter_line(1.2 / step, (2.7 / step - 1.2 / step) / 1.5);
}

void cali_data_tovan_t::cali_set_default_data()
{
    // Each helper locks for itself, so the reset is not one atomic change: another thread may read
    // a mix of old and default values meanwhile. None of these four touches the time-base code.
    cali_set_default_feedback();
    cali_set_default_channel();
    cali_set_default_freq_resp();
    cali_set_default_counter_line();
    {
        std::lock_guard<std::mutex> guard(lock_);
        feedback_zero_data_ = feedback_pos_data_ = feedback_neg_data_ = 0;
        pos_input_ = neg_input_ = pos_output_ = neg_output_ = 0;
        // Clearing these marks keeps readings taken before the reset from counting towards a
        // calibration finished after it.
        pos_taken_ = false;
        fb_taken_ = 0;
    }
    reset_common();
}

cali_tovan_payload_t cali_data_tovan_t::payload() const
{
    // The result is copied before the guard is released, so all 34592 bytes belong to one moment
    // and no half-made update shows.
    std::lock_guard<std::mutex> guard(lock_);
    return record_.data;
}

cali_time_base_payload_t cali_data_tovan_t::time_base_payload() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return time_base_.data;
}

void cali_data_tovan_t::cali_print_to_string(std::string& text)
{
    // The payload is large: copied once, formatted outside the lock.
    std::unique_ptr<cali_tovan_payload_t> copy(new cali_tovan_payload_t(payload()));
    const cali_tovan_payload_t& d = *copy;
    // The text is built in s and assigned at the end, so earlier content of the caller's string is
    // replaced, not extended. One cali_appendf call adds at most 199 characters; a longer line
    // would lose its end, newline included.
    std::string s;
    s.reserve(64 * 1024);
    cali_appendf(s, "\n[INFO START]tovan_cali_data:\n");
    cali_appendf(s, "%s\n", std::string(68, '+').c_str());
    cali_appendf(s, "dac_smp = %d  \n", d.dac_smp);
    cali_appendf(s, "fb_delta = %lf  \n", d.fb_delta);
    cali_appendf(s, "fb_pos_slope = %lf  \n", d.fb_pos_slope);
    cali_appendf(s, "fb_neg_slope = %lf  \n", d.fb_neg_slope);
    cali_appendf(s, "ctl_delta = 0x%x  \n", static_cast<unsigned>(d.ctl_delta));
    cali_appendf(s, "ctl_slope = %lf  \n", d.ctl_slope);
    for (int ch = 0; ch < 2; ++ch) {
        const cali_tovan_ch_data_t& c = d.cali_ch_data[ch];
        cali_appendf(s, "cali_ch_data[ch=%d].dac_delta = %d  \n", ch, c.dac_delta);
        cali_appendf(s, "cali_ch_data[ch=%d].adder_delta = %lf  \n", ch, c.adder_delta);
        cali_appendf(s, "cali_ch_data[ch=%d].adder_amplifier_delta = %lf  \n", ch, c.adder_amplifier_delta);
        cali_appendf(s, "cali_ch_data[ch=%d].dc_adder_slope = %lf  \n", ch, c.dc_adder_slope);
        cali_appendf(s, "cali_ch_data[ch=%d].dc_coarse_slope = %lf  \n", ch, c.dc_coarse_slope);
        cali_appendf(s, "cali_ch_data[ch=%d].ac_adder_gain = %lf  \n", ch, c.ac_adder_gain);
        cali_appendf(s, "cali_ch_data[ch=%d].first_coarse_gain = %lf  \n", ch, c.first_coarse_gain);
        cali_appendf(s, "cali_ch_data[ch=%d].second_coarse_gain = %lf  \n", ch, c.second_coarse_gain);
        cali_appendf(s, "cali_ch_data[ch=%d].third_coarse_gain = %lf    \n", ch, c.third_coarse_gain);
        cali_appendf(s, "cali_ch_data[ch=%d].fifth_coarse_gain = %lf    \n", ch, c.fifth_coarse_gain);
        cali_appendf(s, "cali_ch_data[ch=%d].invariable_gain = %lf    \n", ch, c.invariable_gain);
        for (int j = 0; j < CALI_TOVAN_DAC_POINTS; ++j) {
            cali_appendf(s, "cali_ch_data[ch=%d].dac_line_data[index=%d].fsc = %d :volt = %lf \n", ch, j,
                         c.dac_line_data[j].fsc, c.dac_line_data[j].volt);
        }
        s += "\n";
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (int sheet = 0; sheet < CALI_TOVAN_SHEETS; ++sheet) {
            cali_append_frq_sheet(s, ch, sheet, d.cali_frq_data[ch][sheet], CALI_TOVAN_FRQ_POINTS);
        }
        s += "\n";
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (int sheet = 0; sheet < kPrintedLowSheets; ++sheet) {
            for (int i = 0; i < kPrintedLowPoints; ++i) {
                cali_appendf(s, "low_freq_resp_comp[ch=%d][sheet=%d][index=%d].{ compensate = %lf }\n", ch, sheet, i,
                             d.low_freq_resp_comp[ch][sheet][i]);
            }
            s += "\n";
        }
        s += "\n";
    }
    cali_appendf(s, "freq_counter_line{delta = %lf,slope = %lf}\n", d.freq_counter_line.delta,
                 d.freq_counter_line.slope);
    cali_appendf(s, "[INFO END]\n");
    cali_appendf(s, "%s\n", std::string(68, '-').c_str());
    // Measured before the length line itself is added, and reduced to 16 bits: 70000 characters
    // would be shown as 4464.
    const unsigned len = static_cast<uint16_t>(s.size());
    cali_appendf(s, "cali info string len = %u = 0x%x\n", len, len);
    text = s;
}

void cali_data_tovan_t::cali_set_fb_delta(double v) { set(record_.data.fb_delta, v); }
double cali_data_tovan_t::cali_get_fb_delta() { return get(record_.data.fb_delta); }
double cali_data_tovan_t::cali_get_fb_pos_slope() { return get(record_.data.fb_pos_slope); }
double cali_data_tovan_t::cali_get_fb_neg_slope() { return get(record_.data.fb_neg_slope); }
void cali_data_tovan_t::cali_set_fb_pos_slope(double v) { set(record_.data.fb_pos_slope, v); }
void cali_data_tovan_t::cali_set_fb_neg_slope(double v) { set(record_.data.fb_neg_slope, v); }
void cali_data_tovan_t::cali_set_ctl_delta(int v) { set(record_.data.ctl_delta, v); }
int cali_data_tovan_t::cali_get_ctl_delta() { return get(record_.data.ctl_delta); }
void cali_data_tovan_t::cali_set_ctl_slope(double v) { set(record_.data.ctl_slope, v); }
double cali_data_tovan_t::cali_get_ctl_slope() { return get(record_.data.ctl_slope); }
// chd indexes a two-element array without a range check, so ch must be 0 or 1 in all the
// per-channel accessors.
void cali_data_tovan_t::cali_set_dac_delta(uint8_t ch, int v) { set(chd(ch).dac_delta, v); }
int cali_data_tovan_t::cali_get_dac_delta(uint8_t ch) { return get(chd(ch).dac_delta); }
void cali_data_tovan_t::cali_set_adder_delta(uint8_t ch, double v) { set(chd(ch).adder_delta, v); }
double cali_data_tovan_t::cali_get_adder_delta(uint8_t ch) { return get(chd(ch).adder_delta); }
void cali_data_tovan_t::cali_set_adder_amplifier_delta(uint8_t ch, double v) { set(chd(ch).adder_amplifier_delta, v); }
double cali_data_tovan_t::cali_get_adder_amplifier_delta(uint8_t ch) { return get(chd(ch).adder_amplifier_delta); }
void cali_data_tovan_t::cali_set_ac_adder_gain(uint8_t ch, double v) { set(chd(ch).ac_adder_gain, v); }
double cali_data_tovan_t::cali_get_ac_adder_gain(uint8_t ch) { return get(chd(ch).ac_adder_gain); }
void cali_data_tovan_t::cali_set_dc_adder_slope(uint8_t ch, double v) { set(chd(ch).dc_adder_slope, v); }
double cali_data_tovan_t::cali_get_dc_adder_slope(uint8_t ch) { return get(chd(ch).dc_adder_slope); }
void cali_data_tovan_t::cali_set_dc_coarse_slope(uint8_t ch, double v) { set(chd(ch).dc_coarse_slope, v); }
double cali_data_tovan_t::cali_get_dc_coarse_slope(uint8_t ch) { return get(chd(ch).dc_coarse_slope); }
void cali_data_tovan_t::cali_set_first_coarse_gain(uint8_t ch, double v) { set(chd(ch).first_coarse_gain, v); }
double cali_data_tovan_t::cali_get_first_coarse_gain(uint8_t ch) { return get(chd(ch).first_coarse_gain); }
void cali_data_tovan_t::cali_set_second_coarse_gain(uint8_t ch, double v) { set(chd(ch).second_coarse_gain, v); }
double cali_data_tovan_t::cali_get_second_coarse_gain(uint8_t ch) { return get(chd(ch).second_coarse_gain); }
void cali_data_tovan_t::cali_set_third_coarse_gain(uint8_t ch, double v) { set(chd(ch).third_coarse_gain, v); }
double cali_data_tovan_t::cali_get_third_coarse_gain(uint8_t ch) { return get(chd(ch).third_coarse_gain); }
void cali_data_tovan_t::cali_set_spare_coarse_gain(uint8_t ch, double v) { set(chd(ch).spare_coarse_gain, v); }
double cali_data_tovan_t::cali_get_spare_coarse_gain(uint8_t ch) { return get(chd(ch).spare_coarse_gain); }
void cali_data_tovan_t::cali_set_fifth_coarse_gain(uint8_t ch, double v) { set(chd(ch).fifth_coarse_gain, v); }
double cali_data_tovan_t::cali_get_fifth_coarse_gain(uint8_t ch) { return get(chd(ch).fifth_coarse_gain); }
// The value lives in the field invariable_gain, and the print lists it under that name.
void cali_data_tovan_t::cali_set_pi_match_attenuation_gain(uint8_t ch, double v) { set(chd(ch).invariable_gain, v); }
double cali_data_tovan_t::cali_get_pi_match_attenuation_gain(uint8_t ch) { return get(chd(ch).invariable_gain); }

void cali_data_tovan_t::cali_set_dac_line_data(uint8_t ch, uint16_t i, uint16_t fsc, double volt)
{
    // Both fields change under one lock, so a lookup never pairs a new code with an old voltage.
    // The code is stored as a signed 16-bit number: an fsc above 32767 reads back negative. i must
    // be below 33.
    std::lock_guard<std::mutex> guard(lock_);
    chd(ch).dac_line_data[i].fsc = static_cast<int16_t>(fsc);
    chd(ch).dac_line_data[i].volt = volt;
}

int cali_data_tovan_t::cali_get_dac_line_fsc(uint8_t ch, uint16_t i) { return get(chd(ch).dac_line_data[i].fsc); }
double cali_data_tovan_t::cali_get_dac_line_volt(uint8_t ch, uint16_t i) { return get(chd(ch).dac_line_data[i].volt); }

void cali_data_tovan_t::cali_set_frq_data_freq(uint8_t ch, uint8_t sheet, uint16_t i, double v)
{
    set(record_.data.cali_frq_data[ch][sheet][i].freq, v);
}

double cali_data_tovan_t::cali_get_frq_data_freq(uint8_t ch, uint8_t sheet, uint16_t i)
{
    // i may address any of the 120 slots, but the compensation lookup and the print use only
    // points 0 to 12.
    return get(record_.data.cali_frq_data[ch][sheet][i].freq);
}

void cali_data_tovan_t::cali_set_frq_data_compensate(uint8_t ch, uint8_t sheet, uint16_t i, double v)
{
    set(record_.data.cali_frq_data[ch][sheet][i].compensate, v);
}

double cali_data_tovan_t::cali_get_frq_data_compensate(uint8_t ch, uint8_t sheet, uint16_t i)
{
    return get(record_.data.cali_frq_data[ch][sheet][i].compensate);
}

void cali_data_tovan_t::cali_set_frq_data(uint8_t ch, uint8_t sheet, uint16_t i, double freq, double compensate)
{
    set(record_.data.cali_frq_data[ch][sheet][i], cali_frq_point_t{freq, compensate});
}

void cali_data_tovan_t::cali_get_frq_data(uint8_t ch, uint8_t sheet, uint16_t i, double* freq, double* compensate)
{
    get_frq_point(record_.data.cali_frq_data[ch][sheet][i], freq, compensate);
}

void cali_data_tovan_t::cali_set_low_freq_response(uint8_t ch, uint8_t sheet, uint8_t i, double v)
{
    set(record_.data.low_freq_resp_comp[ch][sheet][i], v);
}

double cali_data_tovan_t::cali_get_low_freq_response(uint8_t ch, uint8_t sheet, uint8_t i)
{
    // Limits for the caller are ch below 2, sheet below 8 and i below 20.
    return get(record_.data.low_freq_resp_comp[ch][sheet][i]);
}

void cali_data_tovan_t::cali_set_freq_counter_line(double delta, double slope)
{
    set(record_.data.freq_counter_line, cali_line_t{delta, slope});
}

void cali_data_tovan_t::cali_get_freq_counter_line(cali_line_t& out) { out = get(record_.data.freq_counter_line); }
// Changes the held code only; save_time_base_dac_code is the call that also writes it to flash.
void cali_data_tovan_t::cali_set_time_base_dac_code(int code) { set(time_base_.data.time_base_dac_code, code); }

void cali_data_tovan_t::cali_get_time_base_dac_code(int* out)
{
    if (out) {
        *out = get(time_base_.data.time_base_dac_code);
    }
}

int cali_data_tovan_t::cali_get_frq_cmps_sheet(double ampl, double offset)
{
    // A NaN offset compares false and so counts as not small. Sheet 0 stands in when the amplitude
    // is NaN, so the result is always a valid index from 0 to 7 and callers can use it unchecked.
    int sheet = sheet_of(ampl, std::fabs(offset) < 2.0);
    if (sheet < 0) {
        console_line("[WARNING]%s()value=%lf;id = %d\n", "cali_get_frq_cmps_sheet", ampl, 0);
        return 0;
    }
    return sheet;
}

double cali_data_tovan_t::cali_get_counter_value(double x)
{
    // The line is fetched as a whole so slope and delta belong together. With the defaults, x =
    // 1.5 gives 16384 + 13107.2 - 1 = 29490.2.
    cali_line_t line = get(record_.data.freq_counter_line);
    return line.slope * x + line.delta - 1;
}

int cali_data_tovan_t::cali_get_dac_line_code(uint8_t ch, double v)
{
    // Finds the two neighbouring points around v and interpolates between their codes; outside the
    // line the end codes are returned, with no extrapolation. Working on a copy keeps the search
    // on one consistent line while another thread writes points.
    cali_dac_line_point_t line[CALI_TOVAN_DAC_POINTS];
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::memcpy(line, chd(ch).dac_line_data, sizeof(line));
    }
    if (!(v > line[0].volt)) {
        // At or below the first point, and a value that is not a number.
        return line[0].fsc;
    }
    if (v >= line[CALI_TOVAN_DAC_POINTS - 1].volt) {
        return line[CALI_TOVAN_DAC_POINTS - 1].fsc;
    }
    for (int n = 1; n < CALI_TOVAN_DAC_POINTS; ++n) {
        // The first point above v closes the segment, which is right only while the volts ascend.
        // With the defaults v = 2.0 stops at n = 6, between code 159 at 1.978125 and code 191 at
        // 2.09375: 159 + 32 * 0.021875 / 0.115625 is about 165.05, giving 165.
        if (v < line[n].volt) {
            const double span = line[n].volt - line[n - 1].volt;
            const int16_t rise = static_cast<int16_t>(line[n].fsc - line[n - 1].fsc);
            const double code = span == 0 ? line[n - 1].fsc : line[n - 1].fsc + rise * (v - line[n - 1].volt) / span;
            return static_cast<int16_t>(cali_trunc_int(code));
        }
    }
    // Reached only when the last point's volt is NaN, since any other value either met the check
    // before the loop or ended the loop.
    return line[CALI_TOVAN_DAC_POINTS - 1].fsc;
}

double cali_data_tovan_t::cali_get_freq_compensate(uint8_t ch, int, double freq, double ampl, double offset)
{
    // The sheet depends on amplitude and offset alone; the unnamed int parameter has no influence.
    // It is chosen before locking, so a warning is printed without lock_ held.
    const int sheet = cali_get_frq_cmps_sheet(ampl, offset);
    cali_frq_point_t points[CALI_TOVAN_FRQ_POINTS];
    {
        std::lock_guard<std::mutex> guard(lock_);
        // sizeof(points) limits the copy to the 13 used points of the sheet's 120 slots.
        std::memcpy(points, record_.data.cali_frq_data[ch][sheet], sizeof(points));
    }
    return cali_frq_compensate(points, CALI_TOVAN_FRQ_POINTS, freq, kFrqFirst, kFrqLast, kFrqStep);
}

int16_t cali_data_tovan_t::cali_get_ctl_dac_code(double volt)
{
    // Slope and delta are read under one lock so they match. With the defaults 1.0 gives 10742.6 +
    // 22 = 10764.6 before the integer conversion, and the 16-bit range ends near 3.05.
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int16_t>(cali_trunc_int(volt * record_.data.ctl_slope + record_.data.ctl_delta));
}
