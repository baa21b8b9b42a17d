/*
 * Keeps one series' calibration record in memory, fills it with defaults, loads and saves it,
 * prints it, and turns requested voltages, duties and frequencies into the values the hardware
 * needs. Construction sets the defaults; cali_init then resets, loads the stored image and hands
 * each channel's DAC delta to the hardware. The record is shared between callers and guarded by
 * lock_. The look-ups copy what they need from it first and calculate on the copy, so no
 * arithmetic or hardware call runs under a lock taken here.
 */
#include "cali/data/cali_mirel.h"

#include <cmath>
#include <cstdio>

#include <glog/logging.h>

#include "cali/data/cali_lookup.h"
#include "cali/data/cali_text.h"
#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "drv/drv_cali_ops.h"

namespace {

// The calibration's operations on the hardware.
drv_cali_ops_t& hw() { return drv_cali_ops_t::get_instance(); }

// In Hz. Point 0 sits at 1 MHz instead of 0, so the first interval is 4 MHz wide and the following
// ones 5 MHz.
constexpr double kFrqFirst = 1000000.0;  // point 0
constexpr double kFrqStep = 5000000.0;   // point k at k steps
// This is 12 * kFrqStep. The step, this limit and the number of points describe one grid and have
// to change together.
constexpr double kFrqLast = 60000000.0;  // point 12 and above

}  // namespace

// The defaults go in at construction, so the getters have values to return before cali_init runs.
// A call from a constructor runs this class's version of the method, not one of a class derived
// from it.
cali_data_mirel_t::cali_data_mirel_t() : cali_series_t(20, 0.0003, {{0, RECORD_BYTES}})
{
    cali_set_default_data();
}

// The order matters: the DAC deltas are read from the record after the load, so the hardware
// receives the value the load left there. Sending them earlier would leave the hardware on the
// value from before it.
void cali_data_mirel_t::cali_init()
{
    cali_reset_data();
    load_at_start(IMAGE_BYTES);
    for (uint8_t ch = 0; ch < 2; ++ch) {
        hw().set_dac_delta(ch, cali_get_dac_delta(ch));
    }
}

void cali_data_mirel_t::cali_print(std::string& text)
{
    cali_print_to_string(text);
    console_line("%s\n", text.c_str());
}

// Load and save pass the same IMAGE_BYTES, 0 and RECORD_BYTES. Change them in both methods, or a
// saved record no longer matches what the load expects.
bool cali_data_mirel_t::load_cali_data()
{
    return load_record("load_cali_data", IMAGE_BYTES, 0, RECORD_BYTES, &record_.data, "mirel  OK!!!!!!!!!!!!!!\n",
                       true);
}

bool cali_data_mirel_t::save_cali_data()
{
    return save_record("save_cali_data", IMAGE_BYTES, 0, RECORD_BYTES, &record_.data, true);
}

// Writes the members directly under one hold of lock_, so payload() sees either all the old values
// or all the new ones. The mutex is not recursive: a caller must not hold lock_ already.
void cali_data_mirel_t::cali_set_default_feedback()
{
    std::lock_guard<std::mutex> guard(lock_);
    cali_mirel_payload_t& d = record_.data;
    d.fb_delta = 2044.1;
    d.fb_pos_slope = -825.6;
    d.fb_neg_slope = -824.9;
    d.controler = {15.0, 10745.0};
}

void cali_data_mirel_t::cali_set_default_channel()
{
    std::lock_guard<std::mutex> guard(lock_);
    // The same values as in cali_set_default_feedback, so restoring either group alone also
    // restores this line. Keep the two in step.
    record_.data.controler = {15.0, 10745.0};
    for (cali_mirel_ch_data_t& c : record_.data.cali_ch_data) {
        c.dac_delta = 100;
        c.adder = {120.0, -10750.0};
        c.adder_amplifier = {100.0, -1115.0};
        c.ac_adder_gain = 2.4;
        c.first_coarse_gain = -10.0;
        c.second_coarse_gain = -20.0;
        c.third_coarse_gain = 20.0;
        c.duty = {0.0, 1.0};
        // About -6.02 dB, a voltage ratio of one half.
        c.pi_match_attenuation_gain = 20 * std::log10(0.5);
        for (int i = 0; i < CALI_MIREL_POINTS; ++i) {
            c.sine_delta[i] = 0.0;
            c.square_delta[i] = 0.0;
            // Point 0 is -1 V control for 0.045 V output, point 1 is -0.95 V for 0.1575 V. The
            // output voltage has to rise with i, because cali_get_multiplier_ctrl_volt searches
            // the table in that order. The square table differs only in its factor, 1.7 instead of
            // 1.5.
            c.sine_multi_data[i] = {0.05 * i - 1, (0.075 * i + 0.03) * 1.5};
            c.square_multi_data[i] = {0.05 * i - 1, (0.075 * i + 0.03) * 1.7};
        }
    }
}

// A flat response: each compensation is zero, while the frequencies are laid on the grid that
// cali_get_freq_compensate assumes.
void cali_data_mirel_t::cali_set_default_freq_resp()
{
    std::lock_guard<std::mutex> guard(lock_);
    for (auto& ch : record_.data.cali_frq_data) {
        for (auto& sheet : ch) {
            // Set apart from the loop because k * kFrqStep would put point 0 at 0 Hz instead of 1
            // MHz.
            sheet[0] = {kFrqFirst, 0.0};
            for (int k = 1; k < CALI_MIREL_FRQ_POINTS; ++k) {
                sheet[k] = {k * kFrqStep, 0.0};
            }
        }
    }
    for (auto& ch : record_.data.low_freq_response) {
        for (auto& state : ch) {
            for (double& v : state) {
                v = 0.0;
            }
        }
    }
}

// Each helper takes lock_ itself, so this method must not hold it around the calls. The reset is
// therefore whole for each group but not across them: another thread can read new feedback values
// beside old channel values.
void cali_data_mirel_t::cali_set_default_data()
{
    cali_set_default_feedback();
    cali_set_default_channel();
    cali_set_default_freq_resp();
    {
        // The inner block ends the lock before reset_common() is called.
        std::lock_guard<std::mutex> guard(lock_);
        zero_reading_ = pos_reading_ = neg_reading_ = 0;
        adder_amp_code_1_ = adder_amp_code_2_ = adder_amp_reading_1_ = adder_amp_reading_2_ = 0;
    }
    reset_common();
}

// The copy is complete before the guard releases lock_, so the caller gets a consistent record and
// can take its time with it.
cali_mirel_payload_t cali_data_mirel_t::payload() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return record_.data;
}

// Formats from a snapshot, so the long run of formatting does not hold up threads that want lock_.
// The text is built in a local string and replaces the caller's at the end; nothing is appended to
// what was there.
void cali_data_mirel_t::cali_print_to_string(std::string& text)
{
    const cali_mirel_payload_t d = payload();
    std::string s;
    // Room for 49152 bytes up front, which spares repeated reallocation while the lines are added.
    s.reserve(48 * 1024);
    cali_appendf(s, "\n[INFO START]mirel_cali_data:\n");
    cali_appendf(s, "%s\n", std::string(68, '+').c_str());
    cali_appendf(s, "fb_delta = %lf  \n", d.fb_delta);
    cali_appendf(s, "fb_pos_slope = %lf  \n", d.fb_pos_slope);
    cali_appendf(s, "fb_neg_slope = %lf  \n", d.fb_neg_slope);
    // %x needs an unsigned argument, so the double goes through int first: 15.0 prints as 0xf, and
    // a fraction is dropped.
    cali_appendf(s, "controler.delta = 0x%x  \n", static_cast<unsigned>(static_cast<int>(d.controler.delta)));
    cali_appendf(s, "controler.slope = %lf  \n", d.controler.slope);
    for (int ch = 0; ch < 2; ++ch) {
        const cali_mirel_ch_data_t& c = d.cali_ch_data[ch];
        cali_appendf(s, "cali_ch_data[ch=%d].dac_delta = %d  \n", ch, c.dac_delta);
        cali_appendf(s, "cali_ch_data[ch=%d].adder.delta = %lf  \n", ch, c.adder.delta);
        cali_appendf(s, "cali_ch_data[ch=%d].adder.slope = %lf  \n", ch, c.adder.slope);
        cali_appendf(s, "cali_ch_data[ch=%d].adder_amplifier.delta = %lf  \n", ch, c.adder_amplifier.delta);
        cali_appendf(s, "cali_ch_data[ch=%d].adder_amplifier.slope = %lf  \n", ch, c.adder_amplifier.slope);
        cali_appendf(s, "cali_ch_data[ch=%d].ac_adder_gain = %lf  \n", ch, c.ac_adder_gain);
        cali_appendf(s, "cali_ch_data[ch=%d].first_coarse_gain = %lf  \n", ch, c.first_coarse_gain);
        cali_appendf(s, "cali_ch_data[ch=%d].second_coarse_gain = %lf  \n", ch, c.second_coarse_gain);
        cali_appendf(s, "cali_ch_data[ch=%d].third_coarse_gain = %lf    \n", ch, c.third_coarse_gain);
        cali_appendf(s, "cali_ch_data[ch=%d].duty.delta = %lf  \n", ch, c.duty.delta);
        cali_appendf(s, "cali_ch_data[ch=%d].duty.slope = %lf  \n", ch, c.duty.slope);
        cali_appendf(s, "cali_ch_data[ch=%d].pi_match_attenuation_gain = %lf  \n", ch, c.pi_match_attenuation_gain);
        for (int i = 0; i < CALI_MIREL_POINTS; ++i) {
            cali_appendf(s, "cali_ch_data[ch=%d].sine_delta[%d] = %lf  \n", ch, i, c.sine_delta[i]);
        }
        for (int i = 0; i < CALI_MIREL_POINTS; ++i) {
            cali_appendf(s, "cali_ch_data[ch=%d].square_delta[%d] = %lf  \n", ch, i, c.square_delta[i]);
        }
        // Both arrays must keep the same order, since t picks the table and its printed name
        // together.
        const cali_multi_t* tables[2] = {c.sine_multi_data, c.square_multi_data};
        const char* names[2] = {"sine", "square"};
        for (int t = 0; t < 2; ++t) {
            for (int i = 0; i < CALI_MIREL_POINTS; ++i) {
                cali_appendf(s,
                             "cali_ch_data[ch=%d].%s_multi_data[%d] = {multiplier_ctrl_volt=%lf, "
                             "multiplier_output_volt=%lf}  \n",
                             ch, names[t], i, tables[t][i].multiplier_ctrl_volt, tables[t][i].multiplier_output_volt);
            }
        }
        for (int state = 0; state < CALI_MIREL_LOW_STATES; ++state) {
            for (int i = 0; i < CALI_MIREL_LOW_POINTS; ++i) {
                cali_appendf(s, "low_freq_response[ch=%d][state=%d][index=%d] = %lf;\n", ch, state, i,
                             d.low_freq_response[ch][state][i]);
            }
            s += "\n";
        }
        s += "\n";
    }
    for (int ch = 0; ch < 2; ++ch) {
        for (int sheet = 0; sheet < CALI_MIREL_SHEETS; ++sheet) {
            cali_append_frq_sheet(s, ch, sheet, d.cali_frq_data[ch][sheet], CALI_MIREL_FRQ_POINTS);
        }
        s += "\n";
    }
    cali_appendf(s, "[INFO END]\n");
    cali_appendf(s, "%s\n", std::string(68, '-').c_str());
    // Measured before the length line is added, so that line is not counted. 49152 characters
    // would print as 0xc000 and 0.046875 M.
    const int len = static_cast<int>(s.size());
    cali_appendf(s, "cali info string len = %d = 0x%x = %f M\n", len, static_cast<unsigned>(len), len / 1048576.0);
    text = s;
}

void cali_data_mirel_t::cali_set_fb_delta(double v) { set(record_.data.fb_delta, v); }
double cali_data_mirel_t::cali_get_fb_delta() { return get(record_.data.fb_delta); }
double cali_data_mirel_t::cali_get_fb_pos_slope() { return get(record_.data.fb_pos_slope); }
double cali_data_mirel_t::cali_get_fb_neg_slope() { return get(record_.data.fb_neg_slope); }
void cali_data_mirel_t::cali_set_ctl_delta(int v) { set(record_.data.controler.delta, static_cast<double>(v)); }
// The record holds this delta as a double but callers see an int: 15.9 reads as 15, -15.9 as -15,
// and a value that is not a number as 0.
int cali_data_mirel_t::cali_get_ctl_delta() { return cali_trunc_int(get(record_.data.controler.delta)); }
void cali_data_mirel_t::cali_set_ctl_slope(double v) { set(record_.data.controler.slope, v); }
double cali_data_mirel_t::cali_get_ctl_slope() { return get(record_.data.controler.slope); }
void cali_data_mirel_t::cali_set_dac_delta(uint8_t ch, int v) { set(chd(ch).dac_delta, v); }
int cali_data_mirel_t::cali_get_dac_delta(uint8_t ch) { return get(chd(ch).dac_delta); }
void cali_data_mirel_t::cali_set_adder_delta(uint8_t ch, double v) { set(chd(ch).adder.delta, v); }
double cali_data_mirel_t::cali_get_adder_delta(uint8_t ch) { return get(chd(ch).adder.delta); }
void cali_data_mirel_t::cali_set_adder_slope(uint8_t ch, double v) { set(chd(ch).adder.slope, v); }
double cali_data_mirel_t::cali_get_adder_slope(uint8_t ch) { return get(chd(ch).adder.slope); }
void cali_data_mirel_t::cali_set_adder_amplifier_delta(uint8_t ch, double v) { set(chd(ch).adder_amplifier.delta, v); }
double cali_data_mirel_t::cali_get_adder_amplifier_delta(uint8_t ch) { return get(chd(ch).adder_amplifier.delta); }
void cali_data_mirel_t::cali_set_adder_amplifier_slope(uint8_t ch, double v) { set(chd(ch).adder_amplifier.slope, v); }
double cali_data_mirel_t::cali_get_adder_amplifier_slope(uint8_t ch) { return get(chd(ch).adder_amplifier.slope); }
void cali_data_mirel_t::cali_set_ac_adder_gain(uint8_t ch, double v) { set(chd(ch).ac_adder_gain, v); }
double cali_data_mirel_t::cali_get_ac_adder_gain(uint8_t ch) { return get(chd(ch).ac_adder_gain); }
void cali_data_mirel_t::cali_set_first_coarse_gain(uint8_t ch, double v) { set(chd(ch).first_coarse_gain, v); }
double cali_data_mirel_t::cali_get_first_coarse_gain(uint8_t ch) { return get(chd(ch).first_coarse_gain); }
void cali_data_mirel_t::cali_set_second_coarse_gain(uint8_t ch, double v) { set(chd(ch).second_coarse_gain, v); }
double cali_data_mirel_t::cali_get_second_coarse_gain(uint8_t ch) { return get(chd(ch).second_coarse_gain); }
void cali_data_mirel_t::cali_set_third_coarse_gain(uint8_t ch, double v) { set(chd(ch).third_coarse_gain, v); }
double cali_data_mirel_t::cali_get_third_coarse_gain(uint8_t ch) { return get(chd(ch).third_coarse_gain); }
void cali_data_mirel_t::cali_set_duty_delta(uint8_t ch, double v) { set(chd(ch).duty.delta, v); }
double cali_data_mirel_t::cali_get_duty_delta(uint8_t ch) { return get(chd(ch).duty.delta); }
void cali_data_mirel_t::cali_set_duty_slope(uint8_t ch, double v) { set(chd(ch).duty.slope, v); }
double cali_data_mirel_t::cali_get_duty_slope(uint8_t ch) { return get(chd(ch).duty.slope); }
// Delta and slope go in with one call, which suits a newly fitted line better than the two single
// setters: no reader can come between two calls and pair a new delta with an old slope.
void cali_data_mirel_t::cali_set_duty_line(uint8_t ch, const cali_line_t& line) { set(chd(ch).duty, line); }
void cali_data_mirel_t::cali_get_duty_line(uint8_t ch, cali_line_t& out) { out = get(chd(ch).duty); }
void cali_data_mirel_t::cali_set_duty_line_2(uint8_t ch, const cali_line_t& line) { set(chd(ch).duty_2, line); }
void cali_data_mirel_t::cali_get_duty_line_2(uint8_t ch, cali_line_t& out) { out = get(chd(ch).duty_2); }
// i indexes the array directly here and in the accessors below; the caller keeps it within 0 ..
// CALI_MIREL_POINTS - 1.
void cali_data_mirel_t::cali_set_sine_delta(uint8_t ch, int i, double v) { set(chd(ch).sine_delta[i], v); }
double cali_data_mirel_t::cali_get_sine_delta(uint8_t ch, int i) { return get(chd(ch).sine_delta[i]); }
void cali_data_mirel_t::cali_set_square_delta(uint8_t ch, int i, double v) { set(chd(ch).square_delta[i], v); }
double cali_data_mirel_t::cali_get_square_delta(uint8_t ch, int i) { return get(chd(ch).square_delta[i]); }

void cali_data_mirel_t::cali_set_sine_multi_data(uint8_t ch, int i, double ctrl, double out)
{
    set(chd(ch).sine_multi_data[i], cali_multi_t{ctrl, out});
}

void cali_data_mirel_t::cali_get_sine_multi_data(uint8_t ch, int i, cali_multi_t& out)
{
    out = get(chd(ch).sine_multi_data[i]);
}

void cali_data_mirel_t::cali_set_square_multi_data(uint8_t ch, int i, double ctrl, double out)
{
    set(chd(ch).square_multi_data[i], cali_multi_t{ctrl, out});
}

void cali_data_mirel_t::cali_get_square_multi_data(uint8_t ch, int i, cali_multi_t& out)
{
    out = get(chd(ch).square_multi_data[i]);
}

void cali_data_mirel_t::cali_set_pi_match_attenuation_gain(uint8_t ch, double v)
{
    set(chd(ch).pi_match_attenuation_gain, v);
}

double cali_data_mirel_t::cali_get_pi_match_attenuation_gain(uint8_t ch)
{
    return get(chd(ch).pi_match_attenuation_gain);
}

// The look-up picks its pair of points from the fixed 5 MHz grid, not from the stored frequencies.
// Moving a point changes the slope of the lines next to it, but 12 MHz still uses points 2 and 3.
void cali_data_mirel_t::cali_set_frq_data_freq(uint8_t ch, uint8_t sheet, uint16_t i, double v)
{
    set(record_.data.cali_frq_data[ch][sheet][i].freq, v);
}

double cali_data_mirel_t::cali_get_frq_data_freq(uint8_t ch, uint8_t sheet, uint16_t i)
{
    return get(record_.data.cali_frq_data[ch][sheet][i].freq);
}

void cali_data_mirel_t::cali_set_frq_data_compensate(uint8_t ch, uint8_t sheet, uint16_t i, double v)
{
    set(record_.data.cali_frq_data[ch][sheet][i].compensate, v);
}

double cali_data_mirel_t::cali_get_frq_data_compensate(uint8_t ch, uint8_t sheet, uint16_t i)
{
    return get(record_.data.cali_frq_data[ch][sheet][i].compensate);
}

// The indexes are used as given. do_high_freq_resp_comp tests them with point_in_table before
// calling, and another caller has to do the same. Afterwards it reloads the channel's hardware
// table, which this method does not do.
void cali_data_mirel_t::cali_set_frq_data(uint8_t ch, uint8_t sheet, uint16_t i, double freq, double compensate)
{
    set(record_.data.cali_frq_data[ch][sheet][i], cali_frq_point_t{freq, compensate});
}

void cali_data_mirel_t::cali_get_frq_data(uint8_t ch, uint8_t sheet, uint16_t i, double* freq, double* compensate)
{
    get_frq_point(record_.data.cali_frq_data[ch][sheet][i], freq, compensate);
}

// The limits are CALI_MIREL_LOW_STATES and CALI_MIREL_LOW_POINTS, tested by do_low_freq_resp_comp
// before it calls.
void cali_data_mirel_t::cali_set_low_freq_response(uint8_t ch, uint8_t state, uint8_t i, double v)
{
    set(record_.data.low_freq_response[ch][state][i], v);
}

double cali_data_mirel_t::cali_get_low_freq_response(uint8_t ch, uint8_t state, uint8_t i)
{
    return get(record_.data.low_freq_response[ch][state][i]);
}

int cali_data_mirel_t::cali_get_frq_cmps_sheet(double, double offset)
{
    // The limit itself belongs to sheet 0: 1.99 gives 1, while 2.0 and -2.0 give 0. A value that
    // is not a number also gives 0, as the comparison fails.
    return std::fabs(offset) < 2.0 ? 1 : 0;
}

double cali_data_mirel_t::cali_get_counter_value(double x)
{
    // A fixed line that uses nothing from the record: 0 gives 13106, 1 gives 24028 and -1 gives
    // 2184. The result is neither rounded nor limited.
    return 10922 * x + 13107 - 1;
}

double cali_data_mirel_t::cali_get_freq_compensate(uint8_t ch, int path_flags, double freq, double, double)
{
    // Only this one bit counts: 0x10 and 0x30 choose sheet 1, 0x20 chooses sheet 0. The offset
    // rule of cali_get_frq_cmps_sheet plays no part here.
    const int sheet = (path_flags & 0x10) ? 1 : 0;
    cali_frq_point_t points[CALI_MIREL_FRQ_POINTS];
    {
        std::lock_guard<std::mutex> guard(lock_);
        std::copy(std::begin(record_.data.cali_frq_data[ch][sheet]), std::end(record_.data.cali_frq_data[ch][sheet]),
                  points);
    }
    // With 1.0 dB at 10 MHz and 2.0 dB at 15 MHz, 12 MHz gives 1.0 + 2 / 5 * 1.0 = 1.4 dB.
    return cali_frq_compensate(points, CALI_MIREL_FRQ_POINTS, freq, kFrqFirst, kFrqLast, kFrqStep);
}

// Reads the table backwards: given the wanted output voltage, it finds the control voltage that
// produces it. Outside the table the nearest end point answers, so the result is never
// extrapolated.
double cali_data_mirel_t::cali_get_multiplier_ctrl_volt(uint8_t ch, double output_volt)
{
    // Asked before lock_ is taken, so the hardware call does not run under it.
    const int square = hw().get_square_path(ch);
    cali_multi_t table[CALI_MIREL_POINTS];
    {
        std::lock_guard<std::mutex> guard(lock_);
        const cali_multi_t* src = square ? chd(ch).square_multi_data : chd(ch).sine_multi_data;
        std::copy(src, src + CALI_MIREL_POINTS, table);
    }
    if (!(output_volt > table[0].multiplier_output_volt)) {
        // At or below the first point, and a value that is not a number.
        return table[0].multiplier_ctrl_volt;
    }
    if (output_volt >= table[CALI_MIREL_POINTS - 1].multiplier_output_volt) {
        return table[CALI_MIREL_POINTS - 1].multiplier_ctrl_volt;
    }
    // Stops at the first point above the wanted voltage. With the default sine table, 0.1 V lies
    // between 0.045 V and 0.1575 V, which gives -1 + 0.055 / 0.1125 * 0.05, about -0.976 V. A
    // voltage equal to a point starts that point's interval and returns its control voltage.
    for (int n = 1; n < CALI_MIREL_POINTS; ++n) {
        if (output_volt < table[n].multiplier_output_volt) {
            return cali_interpolate(table[n - 1].multiplier_output_volt, table[n - 1].multiplier_ctrl_volt,
                                    table[n].multiplier_output_volt, table[n].multiplier_ctrl_volt, output_volt);
        }
    }
    // Reached only when the last point's output voltage is not a number, since both comparisons
    // with it then fail.
    return table[CALI_MIREL_POINTS - 1].multiplier_ctrl_volt;
}

int16_t cali_data_mirel_t::cali_get_ctl_dac_code(double volt)
{
    cali_line_t line = get(record_.data.controler);
    // The delta loses its fraction before the sum, as in cali_get_ctl_delta, and the sum is
    // truncated again. With slope 10745 and delta 15, 1.5 V gives 16132.5 and so code 16132. The
    // cast to 16 bits does not clamp; with these values codes fit up to about 3.04 V.
    return static_cast<int16_t>(cali_trunc_int(volt * line.slope + cali_trunc_int(line.delta)));
}

void cali_data_mirel_t::cali_square_duty_output(uint8_t ch, double duty)
{
    // The requested duty passes through the driver's correction first, and the corrected value
    // becomes the channel's level. The record's duty lines are not read here.
    hw().set_square_duty_level(ch, hw().square_duty_correction(duty));
}

void cali_data_mirel_t::cali_pulse_duty_output(uint8_t ch, double duty)
{
    // Only reports the call; neither the record nor the hardware is changed.
    console_line(CONSOLE_ERROR " ch=%d duty=%f !\n", err_lib_current_module_name(), "cali_pulse_duty_output", __LINE__,
                 ch, duty);
}
