// The larger series' calibration procedures: the feedback calibration of
// channel 1, stepped from outside, and the self calibration that walks both
// channels through the DC path, the wave-DAC offset, the wave-DAC
// full-scale line and the gains of the attenuator and coarse stages, and
// saves the record once at its end.
//
// A reading that fails (the feedback ADC timed out) fails the step it
// belongs to: the step logs it and keeps the value held, and the procedure
// goes on with the next step.
#include "cali/proc/cali_proc_tovan.h"

#include <cmath>
#include <cstdio>

#include <glog/logging.h>

#include "cali/cali_if.h"
#include "cali/output/cali_output.h"
#include "cali/data/cali_tovan.h"
#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "drv/drv_cali_ops.h"
#include "platform/board_io.h"

namespace {

// Feedback multiplexer inputs of each channel's output and input points.
constexpr int kFbOutput[2] = {7, 2};
constexpr int kFbInput[2] = {3, 0};
// The multiplexer inputs at the end of a self calibration, in this order.
constexpr int kFbIdle = 0;
constexpr int kFbRest = 5;

// Constant test waves: 0, +0.8 and -0.8 of full scale, +0.2 of full scale.
constexpr int16_t kWaveZero = 0;
// 0.8 of the largest sample, 32767, is 26213.6, cut to 26213; the negative wave is -0.8 of 32768,
// -26214.4, cut to -26214. The one count of difference in size is ignored where the swing is taken
// as 0.8 on both sides.
constexpr int16_t kWavePos = 26213;
constexpr int16_t kWaveNeg = -26214;
constexpr int16_t kWaveFifth = 6553;
constexpr double kWaveSwing = 0.8;  // the fraction of full scale of kWavePos and kWaveNeg

// Wave-DAC full-scale codes: the DC steps, the offset and gain steps, and
// the step between the points of the line.
constexpr int kFscDc = 0;
constexpr int kFscMid = 511;
// This is 1023 / 32, and the products are floored to whole codes: index 1 gives 31, index 2 gives
// 63 (63.9375) and index 16 gives 511 (511.5), the same code as kFscMid.
constexpr double kDivFsc = 31.96875;

// Control-channel test levels (V).
constexpr double kAdderSlopeLevel = 1.0;
constexpr double kAmplifierLevel = 0.3;

// Waits (ms).
constexpr double kSettle = 20;
constexpr double kRelays = 80;
constexpr double kFbInitSettle = 200;

// The coarse stages by number: stage k is route word 4 << (k - 1); stage 4
// (word 32) is the amplifier.
constexpr int kStageAmplifier = 4;

// Feedback steps and the bit each reading sets.
enum { FB_INIT = 0, FB_ZERO = 1, FB_POS = 2, FB_NEG = 3, FB_DONE = 4 };
// INIT, then the three readings after it.
constexpr uint8_t kLineReady = (1u << FB_INIT) | (1u << FB_ZERO) | (1u << FB_POS) | (1u << FB_NEG);

// Infinity counts as failed as well as NaN, so a result computed from readings can go through the
// same test and a division by zero is caught without a check of its own.
bool failed(double reading) { return !std::isfinite(reading); }

// Logs a reading that failed and what it keeps.
void log_failed(const char* who, int ch, const char* kept)
{
    LOG(ERROR) << who << "(ch=" << ch << "): no result (a feedback reading failed or gave no number); " << kept
               << " kept";
}

drv_cali_ops_t& hw() { return drv_cali_ops_t::get_instance(); }

// A constant wave of one sample value in the channel's wave memory (the
// larger series' DAC takes the samples as they are).
void load_const_wave(int ch, int16_t sample) { hw().load_const_wave(ch, sample, true); }

// Every coarse stage of the channel in, then the amplifier stage out.
void stages_in_amplifier_out(int ch)
{
    // The order matters: setting all stages in also puts the amplifier in, so it has to be taken
    // out afterwards.
    hw().set_all_coarse_in(ch);
    hw().set_coarse_stage(ch, kStageAmplifier, 0);
}

// Every coarse stage out, then the one stage in.
void one_stage_in(int ch, int stage)
{
    hw().set_all_coarse_out(ch);
    hw().set_coarse_stage(ch, stage, 1);
}

// Search codes can be negative. The cast keeps the low 16 bits, so -1 is sent as 0xFFFF.
void adder_dac(int ch, int code) { hw().set_adder_dac(ch, static_cast<uint16_t>(code)); }

// The feedback reading with the adder at the control-channel code of a
// level, every stage in and the amplifier stage in or out.
double adder_point(cali_t& data, int ch, double level, bool amplifier, int16_t& code)
{
    if (amplifier) {
        hw().set_all_coarse_in(ch);
    } else {
        stages_in_amplifier_out(ch);
    }
    // The code is handed back to the caller because the slope steps need both coordinates of the
    // point: the code sent and the voltage read for it.
    code = data.cali_get_ctl_dac_code(level);
    adder_dac(ch, code);
    drv_delay_ms(kSettle);
    return data.cali_get_fb_output();
}

}  // namespace

// Moving by half the distance damps the search, and the minimum of one keeps it moving close to
// the band. At 0.0001 V per step an excess of 0.00255 V is 25 whole steps, so the code moves by
// -12; an excess of -0.00015 V is one step and moves it by +1.
int cali_correction_step(double excess, double resolution)
{
    const double whole = std::trunc(std::fabs(excess) / resolution);
    // Converting a double beyond the int range is undefined in C++, so a huge quotient is held at
    // the largest int before the cast.
    const int n = whole > 2147483647.0 ? 2147483647 : static_cast<int>(whole);
    const int step = n > 1 ? n / 2 : 1;
    return excess > 0 ? -step : step;
}

// --- feedback calibration -------------------------------------------------

void cali_data_tovan_t::cali_select_fb_output(int ch) { hw().select_fb_input(kFbOutput[ch == 0 ? 0 : 1]); }
// Channel 0 selects input 3 and every other number selects input 0, so the index stays inside the
// two-entry table.
void cali_data_tovan_t::cali_select_fb_input(int ch) { hw().select_fb_input(kFbInput[ch == 0 ? 0 : 1]); }

// Starts a feedback run on channel 0. The other channel is switched off, the multiplexer is put on
// channel 0's output point, and the output comes on only after polarity and wave are reset. The
// readings of an earlier run are dropped here, so they cannot complete a line in this one.
void cali_data_tovan_t::cali_fb_init()
{
    console_line("%s()++\n", "cali_fb_init");
    hw().set_ch_output_state(1, 0);
    cali_select_fb_output(0);
    drv_delay_ms(kSettle);
    hw().set_polarity_bit(0, 0);
    hw().reset_ch_wave(0);
    hw().set_ch_output_state(0, 1);
    drv_delay_ms(kFbInitSettle);
    {
        std::lock_guard<std::mutex> guard(lock_);
        feedback_zero_data_ = feedback_pos_data_ = feedback_neg_data_ = 0;
        // A plain assignment, not an OR: it clears the bits of the three readings along with
        // setting INIT.
        fb_taken_ = 1u << FB_INIT;
    }
    console_line("%s()--\n", "cali_fb_init");
}

// Takes one averaged raw ADC reading into the field that belongs to the step. The step indexes the
// tables below, so it must be FB_ZERO, FB_POS or FB_NEG; cali_fb_step lets no other value through.
// When a repeated reading fails, the earlier good reading and its bit both stay, so the line can
// still be computed from them.
bool cali_data_tovan_t::fb_take(int step)
{
    static const char* const kWho[] = {nullptr, "cali_fb_zero_step", "cali_fb_pos_step", "cali_fb_neg_step"};
    static const char* const kField[] = {nullptr, "_feedback_zero_data", "_feedback_pos_data", "_feedback_neg_data"};
    double* const field[] = {nullptr, &feedback_zero_data_, &feedback_pos_data_, &feedback_neg_data_};
    // The average is taken before the lock, so other users of lock_ do not wait for the ADC.
    const double raw = cali_get_fb_adc_average();
    if (failed(raw)) {
        log_failed(kWho[step], 0, kField[step]);
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        *field[step] = raw;
        // The value and its bit change under one lock, so fb_line cannot see the bit without the
        // reading it stands for.
        fb_taken_ = static_cast<uint8_t>(fb_taken_ | (1u << step));
    }
    console_line("[INFO][CALI]%s:%s = %f\n", kWho[step], kField[step], raw);
    return true;
}

void cali_data_tovan_t::cali_fb_zero_step() { fb_take(FB_ZERO); }
void cali_data_tovan_t::cali_fb_pos_step() { fb_take(FB_POS); }
void cali_data_tovan_t::cali_fb_neg_step() { fb_take(FB_NEG); }

// Turns the three raw readings into a zero point and one slope for each side. With zero 2048,
// positive 3048 and negative 1040, delta is 2048, the positive slope 1000 and the negative slope
// 1008. Nothing is stored until all checks have passed, so the line held is replaced as a whole or
// not at all.
bool cali_data_tovan_t::fb_line()
{
    static const char* const kWho = "cali_set_fb_slope_delta";
    double zero, pos, neg;
    uint8_t taken;
    {
        // The readings and their bits are copied together, so the checks and the arithmetic below
        // work on one consistent set without holding the lock.
        std::lock_guard<std::mutex> guard(lock_);
        zero = feedback_zero_data_;
        pos = feedback_pos_data_;
        neg = feedback_neg_data_;
        taken = fb_taken_;
    }
    const double pos_slope = pos - zero;
    const double neg_slope = zero - neg;
    // A line from missing readings or with a flat side would divide by zero
    // in every later reading: the line held stays.
    if ((taken & kLineReady) != kLineReady) {
        // The hexadecimal value shows which step is missing: 0xb has bits 0, 1 and 3 set, so the
        // positive reading (bit 2) was not taken.
        LOG(ERROR) << kWho << ": refused, INIT and then the zero, positive and negative readings were not all taken"
                   << " (taken 0x" << std::hex << static_cast<int>(taken) << "); the feedback line held is kept";
        return false;
    }
    // NaN compares unequal to zero, so the comparisons alone would let it pass; the isfinite tests
    // stop it.
    if (!(pos_slope != 0 && neg_slope != 0 && std::isfinite(pos_slope) && std::isfinite(neg_slope))) {
        LOG(ERROR) << kWho << ": refused, slope pos " << pos_slope << " neg " << neg_slope
                   << "; the feedback line held is kept";
        return false;
    }
    cali_set_fb_delta(zero);
    cali_set_fb_pos_slope(pos_slope);
    cali_set_fb_neg_slope(neg_slope);
    console_line("[INFO][CALI]%s:delta = %f, pos_slope = %f, neg_slope =%f\n", kWho, zero, pos_slope, neg_slope);
    return true;
}

void cali_data_tovan_t::cali_set_fb_slope_delta() { fb_line(); }

// Goes through cali_fb_step so that the output is switched off and the record saved on the same
// path as a stepped DONE. The result is dropped; callers that need it use cali_fb_step.
void cali_data_tovan_t::cali_fb_done() { cali_fb_step(FB_DONE); }

// Entry for stepping the feedback calibration from outside: INIT, the three readings in any order,
// then DONE. False means an unknown step, a failed reading, a refused line or a failed save. After
// a refusal the caller can take the missing reading and send DONE again without a new INIT.
bool cali_data_tovan_t::cali_fb_step(int step)
{
    switch (step) {
    case FB_INIT:
        cali_fb_init();
        return true;
    case FB_ZERO:
    case FB_POS:
    case FB_NEG:
        return fb_take(step);
    case FB_DONE:
        // A refused line changes nothing: the output stays on for the
        // reading that is missing.
        if (!fb_line()) {
            return false;
        }
        hw().set_ch_output_state(0, 0);
        // The output is already off at this point, so a failed save changes the returned value but
        // does not leave the channel driving.
        return save_cali_data();
    default:
        return false;
    }
}

// --- shared operations of the self calibration -----------------------------

void cali_data_tovan_t::cali_add_progress(double step)
{
    double p = cali_get_progress_percent() + step;
    // The steps of a run need not add up to exactly 100; the sum is cut here, and self_cali relies
    // on that for its last step.
    p = p > 100.0 ? 100.0 : p;
    cali_set_progress_percent(p);
    cali_update_progress_bar_percent(static_cast<unsigned>(cali_get_progress_percent()));
}

void cali_data_tovan_t::cali_reset_progress()
{
    cali_set_progress_percent(0.0);
    cali_update_progress_bar_percent(0);
}

double cali_data_tovan_t::cali_measure_gain(int ch)
{
    // Both points are read through the same feedback path, one after the other, so the multiplexer
    // needs its settling time after each switch. The wave must stay constant between the two
    // readings. By the formula printed below, an output of 0.5 V for an input of 1.0 V is about
    // -6.02 dB. The multiplexer is left on the output point.
    cali_select_fb_input(ch);
    drv_delay_ms(kSettle);
    const double input = cali_get_fb_output();
    console_line("[INFO][CALI]first_feedback = input = %f;\n", input);
    cali_select_fb_output(ch);
    drv_delay_ms(kSettle);
    const double output = cali_get_fb_output();
    console_line("[INFO][CALI]second_feedback = output = %f;\n", output);
    const double gain = cali_gain_db(output, input);
    console_line("===> 20lg(output/input) = gain = %f (dB)\n", gain);
    return gain;
}

// --- the self calibration's steps ------------------------------------------

void cali_data_tovan_t::cali_ch_prepare(int ch)
{
    // The output goes off before the stages and DC levels are changed. The wave-DAC offset is set
    // to 0 here, so a correction from earlier use does not shift the measurements that follow.
    hw().set_ch_output_state(ch, 0);
    hw().set_output_gate(ch, 1);
    hw().set_dac_delta(ch, 0);
    stages_in_amplifier_out(ch);
    hw().set_dc_zero(ch);
    hw().set_dc_output(ch, 0.0);
}

void cali_data_tovan_t::cali_ch_dc_prepare(int ch)
{
    hw().set_output_switch(ch, 0);
    stages_in_amplifier_out(ch);
    // With an all-zero wave the readings of the DC steps come from the DC path and not from a
    // signal.
    load_const_wave(ch, kWaveZero);
    hw().set_polarity_bit(ch, 0);
    hw().set_dc_zero(ch);
    hw().set_dc_output(ch, 0.0);
    drv_delay_ms(kSettle);
    console_line("\nCalibrate DC circuitry+++++++++++++++++++++++++\n");
}

// Puts the multiplexer on the channel's output point for the zero, slope and amplifier steps. None
// of those selects an input itself, so this has to run before them and nothing may switch the
// multiplexer in between.
void cali_data_tovan_t::cali_ch_dc_circuitry_init(int ch)
{
    load_const_wave(ch, kWaveZero);
    stages_in_amplifier_out(ch);
    hw().set_dac_fsc(ch, kFscDc);
    hw().clear_wave_ram_flag(ch);
    drv_delay_ms(1);
    cali_select_fb_output(ch);
    drv_delay_ms(kSettle);
}

// Searches for the adder code that brings the output to zero within the precision band, starting
// at code 0. Each pass sets a code, reads the output and corrects the code by about half the
// remaining excess. A failed reading ends the search at once and leaves the stored value alone.
bool cali_data_tovan_t::cali_ch_dc_circuitry_delta(int ch)
{
    static const char* const kWho = "cali_ch_dc_circuitry_delta";
    stages_in_amplifier_out(ch);
    int code = 0;
    int count = 0;
    double v = 0;
    bool ok = false;
    for (;;) {
        adder_dac(ch, code);
        drv_delay_ms(2);
        v = cali_get_fb_output();
        if (failed(v)) {
            log_failed(kWho, ch, "adder_delta");
            return false;
        }
        double excess = 0;
        if (cali_check_precision(&excess, v, precision())) {
            ok = true;
            break;
        }
        // The excess is the part of the reading outside the band, so a positive one lowers the
        // code: 0.01055 V too high is 105 whole steps and moves it by -52.
        code += cali_correction_step(excess, CALI_TOVAN_RESOLUTION);
        ++count;
        // The count rises after each reading outside the band, so the loop takes at most
        // cali_new_max_times() + 1 readings. The correction above has already been added by then,
        // so the code stored after giving up includes it.
        if (count > cali_new_max_times()) {
            // The red error line of a search loop that gave up.
            console_line(CONSOLE_ERROR " [ERROR][CALI]%s(ch=%d) return FALSE! count(=%d) > cali_new_max_times(=%d)\n\n",
                         err_lib_current_module_name(), kWho, __LINE__, kWho, ch, count, cali_new_max_times());
            break;
        }
        console_line("%s(ch=%d):counter = %d, ctl_output = %f, adder_delta = input = %d\n", kWho, ch, count, v, code);
    }
    console_line("%s():ch = %d finished counter = %d, ctl_output = %f, adder_delta = input = %d\n", kWho, ch, count, v,
                 code);
    // The last code tried is kept whether or not the band was reached.
    cali_set_adder_delta(static_cast<uint8_t>(ch), code);
    return ok;
}

bool cali_data_tovan_t::cali_ch_dc_circuitry_slope(int ch)
{
    static const char* const kWho = "cali_ch_dc_circuitry_slope";
    const double d = cali_get_adder_delta(static_cast<uint8_t>(ch));
    int16_t code = 0;
    const double v = adder_point(*this, ch, kAdderSlopeLevel, false, code);
    const double slope = (code - d) / v;
    // This one test covers a failed reading and a reading of exactly 0 V, since dividing by zero
    // gives infinity or NaN.
    if (failed(slope)) {
        log_failed(kWho, ch, "dc_adder_slope");
        return false;
    }
    cali_set_dc_adder_slope(static_cast<uint8_t>(ch), slope);
    console_line("%s():ch = %d ctl_dac_input = %d, ctl_output = %f, adder_slope = %f\n", kWho, ch, code, v, slope);
    return true;
}

bool cali_data_tovan_t::cali_ch_dc_circuitry_amplifier_pos_slope(int ch)
{
    static const char* const kWho = "cali_ch_dc_circuitry_amplifier_pos_slope";
    set(pos_taken_, false);
    int16_t code = 0;
    const double v = adder_point(*this, ch, kAmplifierLevel, true, code);
    if (failed(v)) {
        log_failed(kWho, ch, "_pos_output");
        return false;
    }
    {
        // The point is held in members shared by both channels, so the negative step of the same
        // channel must follow before the other channel's positive step overwrites it.
        std::lock_guard<std::mutex> guard(lock_);
        pos_output_ = v;
        pos_input_ = code;
        pos_taken_ = true;
    }
    console_line("%s():ctl_input = %f; _pos_output = %f, _pos_input = %f\n", kWho, kAmplifierLevel, v,
                 static_cast<double>(code));
    return true;
}

// Takes the second point with the amplifier in and lays a line through both, code = k * output +
// d. With codes 1100 and -900 at outputs 2.0 V and -2.0 V, k is 2000 / 4.0 = 500 and d is 1100 -
// 1000 = 100, the code for zero output.
bool cali_data_tovan_t::cali_ch_dc_circuitry_amplifier_neg_slope(int ch)
{
    static const char* const kWho = "cali_ch_dc_circuitry_amplifier_neg_slope";
    int16_t code = 0;
    const double v = adder_point(*this, ch, -kAmplifierLevel, true, code);
    if (failed(v)) {
        log_failed(kWho, ch, "_neg_output, adder_amplifier_delta and dc_coarse_slope");
        return false;
    }
    double k, d;
    bool with_pos;
    {
        std::lock_guard<std::mutex> guard(lock_);
        neg_output_ = v;
        neg_input_ = code;
        with_pos = pos_taken_;
        // Two equal outputs make k infinite or NaN, and a missing positive point leaves old values
        // in the members. Both cases are sorted out after the lock is released, before anything is
        // stored.
        k = (pos_input_ - neg_input_) / (pos_output_ - neg_output_);
        d = pos_input_ - pos_output_ * k;
    }
    console_line("%s():ctl_input = %f; _neg_output = %f, _neg_input = %f\n", kWho, -kAmplifierLevel, v,
                 static_cast<double>(code));
    // Offset and slope come from the same line, so either both are stored or neither is.
    if (!with_pos || failed(k) || failed(d)) {
        LOG(ERROR) << kWho << "(ch=" << ch << "): no line through the two points (positive point "
                   << (with_pos ? "read" : "missing") << ", k " << k
                   << "); adder_amplifier_delta and dc_coarse_slope kept";
        return false;
    }
    cali_set_adder_amplifier_delta(static_cast<uint8_t>(ch), d);
    cali_set_dc_coarse_slope(static_cast<uint8_t>(ch), k);
    console_line("%s():ch = %d; amplifier_delta = d = %f, coarse_slope = k = %f\n", kWho, ch, d, k);
    return true;
}

void cali_data_tovan_t::cali_ch_dac_delta_prepare(int ch)
{
    hw().set_pulse_mode(ch, 0);
    hw().set_noise_bit(ch, 0);
    hw().set_dc_output(ch, 0.0);
    // Both channels get a zero wave, not just the one being calibrated.
    hw().load_zero_wave(0);
    hw().load_zero_wave(1);
    stages_in_amplifier_out(ch);
    hw().set_wave_ram_flag(ch);
    drv_delay_ms(1);
    hw().set_dac_fsc(ch, kFscMid);
    // From here on the readings are taken at the channel's input point, ahead of the stages, where
    // the wave DAC's own offset is looked for. cali_ch_dac_delta relies on this selection.
    cali_select_fb_input(ch);
    drv_delay_ms(kSettle);
}

// Searches for the wave-DAC offset in the same way as the adder search, but stores a value only
// when its reading lies inside the band. After too many tries the stored offset stays as it was,
// and the DAC is left at the last offset tried.
bool cali_data_tovan_t::cali_ch_dac_delta(int ch)
{
    static const char* const kWho = "cali_ch_dac_delta";
    int delta = 0;
    uint16_t count = 0;
    for (;;) {
        hw().set_dac_delta(ch, delta);
        drv_delay_ms(1);
        const double v = cali_get_fb_output();
        if (failed(v)) {
            log_failed(kWho, ch, "dac_delta");
            return false;
        }
        double excess = 0;
        if (cali_check_precision(&excess, v, precision())) {
            cali_set_dac_delta(static_cast<uint8_t>(ch), delta);
            console_line("[INFO]:[CALI]:wave dac delta = %d\n", delta);
            return true;
        }
        ++count;
        // Tested before the correction is added, so no further offset is computed once the search
        // gives up.
        if (count > cali_new_max_times()) {
            console_line(CONSOLE_ERROR " [ERROR][CALI]%s(ch=%d) return FALSE! count > cali_new_max_times\n\n",
                         err_lib_current_module_name(), kWho, __LINE__, kWho, ch);
            return false;
        }
        delta += cali_correction_step(excess, CALI_TOVAN_RESOLUTION);
        console_line("[INFO]:[CALI]:%s(ch=%d)counter = %d, delta = %d, wave_dac_output = %f; precision = (+/-) %f;\n",
                     kWho, ch, count, delta, v, precision());
    }
}

void cali_data_tovan_t::cali_ch_dac_line_prepare(int ch)
{
    // Writes the stored offset back to the DAC. This matters after a search that gave up, because
    // the hardware then still holds its last trial value.
    hw().set_dac_delta(ch, cali_get_dac_delta(static_cast<uint8_t>(ch)));
    stages_in_amplifier_out(ch);
    hw().set_wave_ram_flag(ch);
    drv_delay_ms(1);
    cali_select_fb_input(ch);
    drv_delay_ms(kSettle);
    hw().set_no_extra_atten(ch);
}

// Measures every full-scale code with the positive wave, then every one with the negative wave,
// and combines the two sets afterwards. Subtracting them cancels an offset common to both: 0.41 V
// and -0.39 V give 0.80 / 0.8 = 1.0 V. As the difference spans 1.6 of full scale, the stored
// voltage is the peak-to-peak value at full scale.
bool cali_data_tovan_t::cali_ch_adc_ampl_line(int ch)
{
    static const char* const kWho = "cali_ch_adc_ampl_line";
    console_line("div_fsc = %f\n", kDivFsc);
    double volts[2][CALI_TOVAN_DAC_POINTS];
    const int16_t waves[2] = {kWavePos, kWaveNeg};
    const char* const names[2] = {"pos_volt", "neg_volt"};
    for (int side = 0; side < 2; ++side) {
        // The wave is loaded once for each side; between points only the full-scale code changes.
        load_const_wave(ch, waves[side]);
        drv_delay_ms(kSettle);
        for (int i = 0; i < CALI_TOVAN_DAC_POINTS; ++i) {
            const int fsc = static_cast<int>(std::floor(i * kDivFsc));
            hw().set_dac_fsc(ch, fsc);
            drv_delay_ms(kSettle);
            volts[side][i] = cali_get_fb_output();
            // The warning only draws attention to a small reading; the point is still used. A NaN
            // makes the comparison false, so a failed reading is not reported here but in the
            // second loop.
            if (std::fabs(volts[side][i]) < 0.1) {
                console_line(CONSOLE_WARN "fsc(%d=0x%X)=index(%d)*div_fsc(%f), %s[index=%d]=%f\n", kWho,
                             __LINE__, fsc, static_cast<unsigned>(fsc), i, kDivFsc, names[side], i, volts[side][i]);
            }
        }
    }
    bool all = true;
    for (int i = 0; i < CALI_TOVAN_DAC_POINTS; ++i) {
        // Must stay the same formula as in the measuring loop, so that the stored code is the one
        // the voltage was read at.
        const int fsc = static_cast<int>(std::floor(i * kDivFsc));
        const double pos = volts[0][i];
        const double neg = volts[1][i];
        const double volt = (pos - neg) / kWaveSwing;
        console_line("fsc(%d)=index(%d)*div_fsc(%f); volt=[pos_value(%f)-neg_value(%f)]/0.8=(%f)/0.8=(%f);\n", fsc, i,
                     kDivFsc, pos, neg, pos - neg, volt);
        // A bad reading on either side costs only this point: the others are still stored, and the
        // line then mixes new points with the value held for this one.
        if (failed(volt)) {
            log_failed(kWho, ch, "the line point");
            all = false;
            continue;
        }
        cali_set_dac_line_data(static_cast<uint8_t>(ch), static_cast<uint16_t>(i), static_cast<uint16_t>(fsc), volt);
    }
    return all;
}

void cali_data_tovan_t::cali_ch_coarse_prepare(int ch)
{
    // Sets up what the gain steps share: a constant wave of +0.8, the offsets found earlier for
    // the wave DAC and the adder, and the middle full-scale code. The gain steps for stages 1 to 3
    // change only the stages and the multiplexer, so they depend on this state.
    load_const_wave(ch, kWavePos);
    drv_delay_ms(kSettle);
    hw().set_wave_ram_flag(ch);
    drv_delay_ms(1);
    hw().set_dac_delta(ch, cali_get_dac_delta(static_cast<uint8_t>(ch)));
    adder_dac(ch, cali_trunc_int(cali_get_adder_delta(static_cast<uint8_t>(ch))));
    drv_delay_ms(kSettle);
    hw().set_dac_fsc(ch, kFscMid);
    hw().set_dc_output(ch, 0.0);
}

// Shared body of the two measurements made with every stage out; they differ only in the setter
// that takes the result. The closing text is used as a format string and must take a string, an
// int and a double, in that order.
bool cali_data_tovan_t::gain_all_stages_out(int ch, const char* who, const char* closing,
                                           void (cali_data_tovan_t::*store)(uint8_t, double))
{
    console_line("[INFO][CALI]%s(ch=%d)+++++:\n", who, ch);
    hw().set_all_coarse_out(ch);
    // The relays need longer than the multiplexer: 80 ms against 20 ms.
    drv_delay_ms(kRelays);
    const double gain = cali_measure_gain(ch);
    if (failed(gain)) {
        log_failed(who, ch, "the gain");
        return false;
    }
    (this->*store)(static_cast<uint8_t>(ch), gain);
    console_line(closing, who, ch, gain);
    return true;
}

// Has to run before the stage gains, because coarse_gain subtracts the value stored here. If it
// fails, they are computed with the value held.
bool cali_data_tovan_t::cali_ch_pi_match_attenuation_gain(int ch)
{
    return gain_all_stages_out(ch, "cali_ch_pi_match_attenuation_gain",
                               "[INFO][CALI]%s(ch=%d)-----:pi_match_attenuationr_gain = %f\n\n",
                               &cali_data_tovan_t::cali_set_pi_match_attenuation_gain);
}

// Measures the path with a single stage in and takes away what is not that stage. Gains in dB are
// subtracted where ratios would be divided: a measured -26.3 dB with an adder gain of 0.5 dB and a
// matching gain of -6.2 dB leaves -26.3 - 0.5 + 6.2 = -20.6 dB for the stage.
bool cali_data_tovan_t::coarse_gain(int ch, int stage, const char* who, const char* closing,
                                    void (cali_data_tovan_t::*store)(uint8_t, double))
{
    const uint8_t c = static_cast<uint8_t>(ch);
    console_line("[INFO][CALI]%s(ch=%d)+++++:\n", who, ch);
    if (stage == kStageAmplifier) {
        // The amplifier stage takes a smaller wave, about the adder's zero
        // with the amplifier in.
        load_const_wave(ch, kWaveFifth);
        drv_delay_ms(kSettle);
        const double amplifier_delta = cali_get_adder_amplifier_delta(c);
        // Wave and adder are set and settled before the amplifier is switched in below. Neither is
        // put back afterwards, which is why the amplifier has to be the last stage measured after
        // cali_ch_coarse_prepare.
        adder_dac(ch, cali_trunc_int(amplifier_delta));
        console_line("amplifier_delta = %f;\n", amplifier_delta);
        drv_delay_ms(kSettle);
    }
    one_stage_in(ch, stage);
    drv_delay_ms(kRelays);
    const double g = cali_measure_gain(ch);
    // self_cali does not run cali_ch_ac_adder_gain, so the adder gain used here is the one held in
    // the data.
    const double adder_gain = cali_get_ac_adder_gain(c);
    console_line("[INFO][CALI]%s(ch=%d):volt_gain = %f; adder_gain = %f\n", who, ch, g, adder_gain);
    const double result = g - adder_gain - cali_get_pi_match_attenuation_gain(c);
    if (stage == kStageAmplifier) {
        console_line("gain = gain - adder_gain = %f;\n", g - adder_gain);
        console_line("invariable_gain = %f;\n", cali_get_pi_match_attenuation_gain(c));
        console_line("gain = gain - invariable_gain = %f;\n", result);
    }
    if (failed(result)) {
        log_failed(who, ch, "the stage gain");
        return false;
    }
    (this->*store)(c, result);
    console_line(closing, who, ch, result);
    return true;
}

bool cali_data_tovan_t::cali_ch_first_coarse(int ch)
{
    return coarse_gain(ch, 1, "cali_ch_first_coarse", "[INFO][CALI]%s(ch=%d)-----:first_coarse_gain = %f\n\n",
                       &cali_data_tovan_t::cali_set_first_coarse_gain);
}

bool cali_data_tovan_t::cali_ch_second_coarse(int ch)
{
    return coarse_gain(ch, 2, "cali_ch_second_coarse", "[INFO][CALI]%s(ch=%d)-----:second_coarse_gain = %f\n\n",
                       &cali_data_tovan_t::cali_set_second_coarse_gain);
}

bool cali_data_tovan_t::cali_ch_third_coarse(int ch)
{
    return coarse_gain(ch, 3, "cali_ch_third_coarse", "[INFO][CALI]%s(ch=%d)-----:third_coarse_gain = %f\n\n",
                       &cali_data_tovan_t::cali_set_third_coarse_gain);
}

// Stage number 4 of this code is stored as the fifth coarse gain; there is no step for a fourth.
bool cali_data_tovan_t::cali_ch_fifth_coarse(int ch)
{
    return coarse_gain(ch, kStageAmplifier, "cali_ch_fifth_coarse",
                       "[INFO][CALI]%s(ch=%d)-----:fifth_coarse_gain = %f\n",
                       &cali_data_tovan_t::cali_set_fifth_coarse_gain);
}

// The same measurement as the matching gain, stored through another setter. It needs the channel
// set up as cali_ch_coarse_prepare leaves it.
bool cali_data_tovan_t::cali_ch_ac_adder_gain(int ch)
{
    return gain_all_stages_out(ch, "cali_ch_ac_adder_gain", "[INFO][CALI]%s(ch=%d)-----:adder_gain = %f\n\n",
                               &cali_data_tovan_t::cali_set_ac_adder_gain);
}

void cali_data_tovan_t::cali_finish_self_cali()
{
    hw().select_fb_input(kFbIdle);
    hw().set_polarity_bit(0, 0);
    hw().set_polarity_bit(1, 0);
    hw().set_output_switch(0, 0);
    hw().set_output_switch(1, 0);
    // Input 5 is none of the four measuring points, so the multiplexer ends away from both
    // channels, after the polarity bits and output switches have been cleared.
    hw().select_fb_input(kFbRest);
}

void cali_data_tovan_t::self_cali()
{
    console_line("\n\n[INFO]:[self calibrate]:cali_data_tovan_t::%s()++++++++++++++\n", "self_cali");
    // Cleared before anything is touched and set again only after the save has returned. It tells
    // that the run has ended, not that each step succeeded; failed steps are found in the log.
    cali_set_self_cali_complete(0);
    cali_reset_progress();
    cali_add_progress(5);

    cali_set_default_channel();
    // Both channels are prepared before either is measured, so the second one's output is already
    // off while the first is calibrated.
    for (int ch = 0; ch < 2; ++ch) {
        cali_ch_prepare(ch);
    }
    cali_add_progress(5);

    // Every step runs whatever the one before it gave: a failed step has
    // logged and kept its value.
    for (int ch = 0; ch < 2; ++ch) {
        // The order within a channel follows the data: the adder zero feeds the slope, the
        // wave-DAC offset feeds the line and the gains, and the matching gain feeds the stage
        // gains.
        cali_ch_dc_prepare(ch);
        cali_ch_dc_circuitry_init(ch);
        cali_add_progress(2);
        cali_ch_dc_circuitry_delta(ch);
        cali_add_progress(8);
        cali_ch_dc_circuitry_slope(ch);
        cali_ch_dc_circuitry_amplifier_pos_slope(ch);
        cali_ch_dc_circuitry_amplifier_neg_slope(ch);
        cali_add_progress(2);

        console_line("\nCalibrate wave DAC delta+++++++++++++++++++++++\n");
        cali_ch_dac_delta_prepare(ch);
        cali_add_progress(5);
        cali_ch_dac_delta(ch);
        cali_add_progress(5);

        console_line("\nCalibrate wave DAC line+++++++++++++++++++++++++\n");
        cali_ch_dac_line_prepare(ch);
        cali_add_progress(5);
        cali_ch_adc_ampl_line(ch);
        cali_add_progress(5);

        console_line("\nCalibrate coarse++++++++++++++++++++++++++++++++\n");
        cali_ch_coarse_prepare(ch);
        cali_ch_pi_match_attenuation_gain(ch);
        cali_add_progress(5);
        cali_ch_first_coarse(ch);
        cali_ch_second_coarse(ch);
        cali_ch_third_coarse(ch);
        cali_ch_fifth_coarse(ch);
        cali_add_progress(5);
    }

    cali_finish_self_cali();
    cali_add_progress(5);

    // One save for both channels, after the hardware has been put to rest, so an interrupted run
    // has not yet written its partial results from here.
    save_cali_data();
    // The steps so far add up to 99: 10 at the start, 42 for each channel and 5 after finishing.
    // Adding 100 relies on the cut in cali_add_progress to land on exactly 100.
    cali_add_progress(100);
    cali_set_self_cali_complete(1);
    console_line("[INFO]:[CALI]:cali_data_tovan_t::%s()--------------------Done!\n\n", "self_cali");
}
