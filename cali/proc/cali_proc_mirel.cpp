// The smaller series' calibration procedures: the feedback calibration,
// stepped from outside while the operator applies DC levels to channel 1,
// and the self calibration, which measures each channel through the lined-up
// feedback input and saves the record. Both run in the Config task and
// drive the hardware directly; every wait is the drivers' sleeper.
//
// A reading that times out fails the measurement it belongs to: the step
// logs it, keeps the previous value and the procedure goes on. A result
// that is not finite (a division by a zero reading) is kept out the same
// way.
#include <cmath>
#include <cstdio>

#include <glog/logging.h>

#include "cali/cali_if.h"
#include "cali/data/cali_mirel.h"
#include "core/console_line.h"
#include "drv/drv_cali_ops.h"
#include "drv/drv_if.h"
#include "platform/board_io.h"

namespace {

// The calibration's operations on the hardware.
drv_cali_ops_t& hw() { return drv_cali_ops_t::get_instance(); }

// One bit per feedback step done since the last INIT. The line is accepted only with all four set,
// whatever order the three readings came in.
constexpr unsigned kFbInit = 1u << 0;
constexpr unsigned kFbZero = 1u << 1;
constexpr unsigned kFbPos = 1u << 2;
constexpr unsigned kFbNeg = 1u << 3;
constexpr unsigned kFbAll = kFbInit | kFbZero | kFbPos | kFbNeg;

// Multiplexer inputs of the feedback ADC.
constexpr int kInputIdle = 0;
constexpr int kInputControl = 5;
// Feedback inputs by channel index: 2 and 7 are the DAC and output points of channel 0, 1 and 4
// those of channel 1.
int dac_point(uint8_t ch) { return ch == 0 ? 2 : 1; }
int output_point(uint8_t ch) { return ch == 0 ? 7 : 4; }

// The third coarse stage amplifies and is handled apart: the adder has a separate line for it, and
// its gain is measured with a smaller wave.
constexpr int kAmplifierStage = 3;

void print_line(const char* format, int ch)
{
    console_line(format, ch);
}

// A slope pushed half a unit away from zero (kept as a double).
double away_half(double slope)
{
    // 3.2 becomes 3.7 and -3.2 becomes -3.7. NaN and infinity pass through unchanged, so a caller
    // may test for them afterwards.
    return slope >= 0 ? slope + 0.5 : slope - 0.5;
}

void warn_failed(const char* who, uint8_t ch)
{
    // The cast makes the stream print the channel as a number instead of a character.
    LOG(WARNING) << who << "(ch=" << static_cast<int>(ch) << "): measurement failed, the previous value is kept";
}

// One zeroing search: code from 0, one step per trial (towards lower codes
// for a positive reading when down_on_positive), until a reading lies within
// +-precision or the trials run out. The result holds the code of the last
// trial.
struct search_result_t {
    // The code and v belong to the same trial. When found, count is the zero-based index of that
    // trial; when the trials run out, it is the number of trials made.
    int code = 0;
    int count = 0;
    double v = 0;
    bool found = false;
    bool failed = false;  // a reading timed out
};

template <class Write, class Read>
search_result_t search_zero(double precision, int max_times, bool down_on_positive, double wait_ms, Write write,
                            Read read)
{
    search_result_t r;
    int code = 0;
    // The first trial at code 0 is not counted against max_times, so up to max_times + 1 codes are
    // tried: a limit of 10 allows 11 trials and reaches code 10 or -10 at most.
    for (int count = 0;; ++count) {
        write(code);
        drv_delay_ms(wait_ms);
        const double v = read();
        r.code = code;
        r.count = count;
        r.v = v;
        // Tested before the range, because NaN fails every comparison and would otherwise be
        // treated as a reading that is not positive and move the code.
        if (std::isnan(v)) {
            r.failed = true;
            return r;
        }
        if (v >= -precision && v <= precision) {
            r.found = true;
            return r;
        }
        // Leaves before the code is stepped, so the hardware still holds the code that is
        // reported.
        if (count + 1 > max_times) {
            r.count = count + 1;
            return r;
        }
        // With down_on_positive set, +0.3 lowers the code and -0.3 raises it; without it the
        // directions swap. The flag must match the sign of the circuit, or the search walks away
        // from zero.
        code += (v > 0) == down_on_positive ? -1 : 1;
    }
}

}  // namespace

// --- feedback calibration ----------------------------------------------------

void cali_data_mirel_t::cali_fb_init()
{
    // The readings use channel index 0 at its output point; index 1 is switched off first. The 200
    // ms wait runs before the lock is taken, so nobody is held up by it.
    drv_if_t& drv = drv_if_t::get_instance();
    drv.set_output_state(1, 0);
    hw().select_fb_input(output_point(0));
    hw().set_square_path(0, 0);
    hw().set_sine_path(0, 1);
    drv.set_output_state(0, 1);
    drv_delay_ms(200);
    std::lock_guard<std::mutex> guard(lock_);
    zero_reading_ = pos_reading_ = neg_reading_ = 0;
    // Assigned, not or-ed: a new INIT drops the bits of earlier readings, and all three must be
    // taken again before a line can be built.
    fb_taken_ = kFbInit;
    fb_step_ok_ = true;
}

// Reads the ADC without the lock, then stores the value and its bit together under it, so
// fb_line_ready cannot see a bit without its reading. On a timeout both stay as they were: a good
// reading taken earlier since INIT still counts.
bool cali_data_mirel_t::fb_reading_step(double& field, unsigned bit, const char* who, const char* name)
{
    const double v = cali_get_fb_adc_average();
    if (std::isnan(v)) {
        LOG(WARNING) << who << ": the feedback ADC did not answer, " << name << " kept";
        return false;
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        field = v;
        fb_taken_ |= bit;
    }
    console_line("[INFO][CALI]%s:%s = %f\n", who, name, v);
    return true;
}

void cali_data_mirel_t::cali_fb_zero_step()
{
    // The step functions return nothing; fb_step_ok_ carries the outcome to cali_fb_step.
    fb_step_ok_ = fb_reading_step(zero_reading_, kFbZero, "cali_fb_zero_step", "_feedback_zero_data");
}

void cali_data_mirel_t::cali_fb_pos_step()
{
    fb_step_ok_ = fb_reading_step(pos_reading_, kFbPos, "cali_fb_pos_step", "_feedback_pos_data");
}

void cali_data_mirel_t::cali_fb_neg_step()
{
    fb_step_ok_ = fb_reading_step(neg_reading_, kFbNeg, "cali_fb_neg_step", "_feedback_neg_data");
}

// A line is built only from the three readings taken since the last INIT,
// and only when both slopes are non-zero: anything else would later divide
// by zero.
bool cali_data_mirel_t::fb_line_ready(const char* who)
{
    // Takes lock_ itself, and a std::mutex is not recursive, so callers must not hold it.
    // cali_set_fb_slope_delta locks again after this returns.
    std::lock_guard<std::mutex> guard(lock_);
    if ((fb_taken_ & kFbAll) != kFbAll) {
        LOG(WARNING) << who << ": refused, the zero, positive and negative readings were not all taken since INIT;"
                     << " the feedback line is kept";
        return false;
    }
    if (pos_reading_ - zero_reading_ == 0 || zero_reading_ - neg_reading_ == 0) {
        LOG(WARNING) << who << ": refused, a slope would be zero; the feedback line is kept";
        return false;
    }
    return true;
}

// The zero reading becomes the offset and each side gets its own slope, the distance to it.
// Readings of 32000 at zero, 52000 positive and 12000 negative give delta 32000 and both slopes
// 20000. The negative side's sign is turned so that both slopes come out positive when the
// readings rise with the level.
void cali_data_mirel_t::cali_set_fb_slope_delta()
{
    if (!fb_line_ready("cali_set_fb_slope_delta")) {
        return;
    }
    // Local copies let the values be printed after the lock is released.
    double delta, pos, neg;
    {
        std::lock_guard<std::mutex> guard(lock_);
        cali_mirel_payload_t& d = record_.data;
        d.fb_delta = delta = zero_reading_;
        d.fb_pos_slope = pos = pos_reading_ - zero_reading_;
        d.fb_neg_slope = neg = -(neg_reading_ - zero_reading_);
    }
    console_line("[INFO][CALI]%s:delta = %f, pos_slope = %f, neg_slope =%f\n", "cali_set_fb_slope_delta", delta, pos,
                 neg);
}

void cali_data_mirel_t::cali_fb_done()
{
    console_line("%s%s\n", "cali_fb_done", "()++");
    // The output goes off first, so it is off even when the line is then refused.
    hw().set_ch_output_state(0, 0);
    // Checked here as well as in cali_set_fb_slope_delta, which cannot report a refusal. Without
    // this check an unchanged record would be saved and the step would pass as good.
    bool ok = fb_line_ready("cali_fb_done");
    if (ok) {
        cali_set_fb_slope_delta();
        ok = save_cali_data();
    }
    fb_step_ok_ = ok;
    console_line("%s%s\n", "cali_fb_done", "()--");
}

bool cali_data_mirel_t::cali_fb_step(int step)
{
    // Step 0 must come first and step 4 last; steps 1 to 3 may run in any order and be repeated.
    // An unknown step returns false and leaves fb_step_ok_ alone.
    switch (step) {
    case 0: cali_fb_init(); break;
    case 1: cali_fb_zero_step(); break;
    case 2: cali_fb_pos_step(); break;
    case 3: cali_fb_neg_step(); break;
    case 4: cali_fb_done(); break;
    default: return false;
    }
    return fb_step_ok_;
}

// --- self calibration ----------------------------------------------------------

void cali_data_mirel_t::cali_change_calibrate_progress_percent(double step)
{
    // The step is added to the stored percentage, not set. The cap lets a caller finish with a
    // large step whatever was reached before.
    double p = cali_get_progress_percent() + step;
    if (p > 100) {
        p = 100;
    }
    cali_set_progress_percent(p);
    // The fraction is cut off for both the console and the progress bar.
    const unsigned shown = static_cast<unsigned>(cali_get_progress_percent());
    console_line(CONSOLE_INFO "percent = %d\n", "cali_change_calibrate_progress_percent", __LINE__, shown);
    cali_update_progress_bar_percent(shown);
}

// Compares the output point with the DAC point through the same feedback input, so the result is a
// ratio: 0.5 V in and 1.0 V out give 6.02 dB. It covers the whole path between the two points, and
// the callers separate the stages. A zero or failed reading makes it non-finite, which each caller
// has to check.
double cali_data_mirel_t::cali_ch_measure_gain(uint8_t ch)
{
    hw().select_fb_input(dac_point(ch));
    // The multiplexer has just been switched; a reading without the wait could still belong to the
    // previous input.
    drv_delay_ms(20);
    const double input = cali_get_fb_output();
    hw().select_fb_input(output_point(ch));
    drv_delay_ms(20);
    const double output = cali_get_fb_output();
    return 20 * std::log10(std::fabs(output) / std::fabs(input));
}

// Brings a channel to a defined resting state: zero wave, zero DC and no DAC correction. Both
// channels pass through it before the first measurement, so settings left over from earlier output
// do not enter the results.
void cali_data_mirel_t::cali_ch_prepare(uint8_t ch)
{
    hw().set_ch_output_state(ch, 0);
    hw().set_pulse_mode(ch, 0);
    hw().set_output_gate(ch, 1);
    hw().set_dac_delta(ch, 0);
    hw().set_all_coarse_in(ch);
    // Has to follow set_all_coarse_in, which would otherwise put the amplifier stage back in.
    hw().set_coarse_stage(ch, kAmplifierStage, 0);
    hw().set_no_extra_atten(ch);
    hw().set_multiplier_ctrl_volt(ch, -1.0);
    hw().load_const_wave(ch, 0, false);
    hw().set_dc_zero(ch);
    hw().set_dc_output(ch, 0.0);
    drv_delay_ms(20);
}

void cali_data_mirel_t::cali_control_channel_init()
{
    // Delta and slope of the control channel are both read at this input, so it must be selected
    // before either of them.
    hw().select_fb_input(kInputControl);
    drv_delay_ms(20);
}

// Searches the control DAC code that reads as zero. The search lowers the code on a positive
// reading, so this reading has to rise with the code. It runs on channel 1, and the result is
// stored without a channel.
void cali_data_mirel_t::cali_control_channel_delta()
{
    const char* who = "cali_control_channel_delta";
    const search_result_t r = search_zero(
        precision(), cali_new_max_times(), true, 20,
        [&](int code) { hw().set_ctl_dac_code(1, static_cast<uint16_t>(code)); },
        [&] { return cali_get_fb_output(); });
    if (r.failed) {
        warn_failed(who, 1);
        return;
    }
    if (r.found) {
        console_line(CONSOLE_INFO "count=%d; fb_input=%f; ctl_output =%f; precision=%f;OK!!!!!\n", who, __LINE__,
                     r.count, r.v, r.v, precision());
    } else {
        console_line(CONSOLE_WARN "count=%d;input=%d; ctl_output =%f\n", who, __LINE__, r.count, r.code, r.v);
    }
    // The last code is stored even when the trials ran out before the precision was reached; only
    // a failed reading keeps the old value. The slope step subtracts this delta, so it has to run
    // afterwards.
    cali_set_ctl_delta(r.code);
    console_line(CONSOLE_INFO "ctl_delta=%d; OK!!\n", who, __LINE__, r.code);
}

void cali_data_mirel_t::cali_control_channel_slope()
{
    const char* who = "cali_control_channel_slope";
    const int d = cali_get_ctl_delta();
    hw().set_ctl_dac_volt(1, 1.0);
    // This must be the code that set_ctl_dac_volt wrote for the same 1.0 V, since the slope
    // relates it to the reading.
    const int c = drv_cali_ops_t::ctl_volt_to_code(1.0);
    drv_delay_ms(20);
    const double v = cali_get_fb_output();
    // Codes per volt, with the zero code taken off: code 6420, delta 20 and a reading of 0.8 V
    // give 8000, which away_half then makes 8000.5.
    double slope = (c - d) / v;
    console_line(CONSOLE_INFO "ctl_slope=(ctl_dac_input[%d] - ctl_delta[%d])/(ctl_output[%f] - 0)=%f;\n", who,
                 __LINE__, c, d, v, slope);
    if (!std::isfinite(slope)) {
        warn_failed(who, 1);
        return;
    }
    slope = away_half(slope);
    cali_set_ctl_slope(slope);
    console_line(CONSOLE_INFO "ctl_slope=%f; OK!!\n", who, __LINE__, slope);
}

// Sets up one channel for its series of measurements. Unlike cali_ch_prepare it applies the stored
// DAC delta, and it leaves the amplifier stage out.
void cali_data_mirel_t::cali_ch_init(uint8_t ch)
{
    hw().set_ctl_dac_volt(ch, 1.2);
    hw().set_multiplier_ctrl_volt(ch, -1.0);
    hw().set_dac_delta(ch, cali_get_dac_delta(ch));
    hw().set_all_coarse_in(ch);
    hw().set_coarse_stage(ch, kAmplifierStage, 0);
    // Switching coarse stages gets 80 ms in the measuring steps, while a changed voltage or code
    // gets 20 ms.
    drv_delay_ms(80);
    hw().set_polarity_bit(ch, 0);
    hw().load_const_wave(ch, 0, false);
    hw().set_dc_zero(ch);
    hw().set_dc_output(ch, 0.0);
    drv_delay_ms(20);
}

void cali_data_mirel_t::cali_ch_dac_init(uint8_t ch)
{
    print_line("\nCalibrate channel DAC+++++++++++++++++++++++++[ch_id=%d]\n", ch);
    hw().set_square_path(ch, 0);
    hw().set_sine_path(ch, 1);
    hw().set_multiplier_ctrl_volt(ch, -1.0);
    // The DAC's own offset is read at the DAC point, ahead of the adder and the coarse stages.
    hw().select_fb_input(dac_point(ch));
    drv_delay_ms(20);
}

void cali_data_mirel_t::cali_ch_dac_delta(uint8_t ch)
{
    // The feedback line is fetched once for the whole search, because each trial converts a single
    // raw ADC value itself instead of calling cali_get_fb_output.
    const double delta = cali_get_fb_delta();
    const double pos = cali_get_fb_pos_slope();
    const double neg = cali_get_fb_neg_slope();
    // One feedback value per trial.
    const search_result_t r = search_zero(
        precision(), cali_new_max_times(), false, 1, [&](int code) { hw().set_dac_delta(ch, code); },
        [&] {
            const int raw = hw().read_fb_adc();
            // A negative raw value means no reading; as NaN it ends the search as failed.
            return raw < 0 ? std::nan("") : fb_volts(raw, delta, pos, neg);
        });
    if (r.failed) {
        warn_failed("cali_ch_dac_delta", ch);
    } else if (r.found) {
        // Stored only when a code within the precision was found. Running out of trials keeps the
        // old delta without a warning; the hardware then still holds the last trial code until
        // cali_ch_sine_init writes the stored one.
        cali_set_dac_delta(ch, r.code);
    }
}

void cali_data_mirel_t::cali_ch_adder_init(uint8_t ch)
{
    print_line("\nCalibrate channel_adder+++++++++++++++++++++++++[ch_id=%d]\n", ch);
    hw().set_square_path(ch, 0);
    hw().set_sine_path(ch, 1);
    // From here the channel is read at its output point, behind the adder.
    hw().select_fb_input(output_point(ch));
    drv_delay_ms(20);
}

// Finds the adder code that zeroes the output with the amplifier stage out. The code rises on a
// positive reading, since the output falls as the adder code rises. As with the control channel,
// the last code is stored even if the precision was not reached.
void cali_data_mirel_t::cali_control_channel_adder_delta(uint8_t ch)
{
    const char* who = "cali_control_channel_adder_delta";
    hw().set_all_coarse_in(ch);
    hw().set_coarse_stage(ch, kAmplifierStage, 0);
    drv_delay_ms(80);
    const search_result_t r = search_zero(
        precision(), cali_new_max_times(), false, 20,
        [&](int code) { hw().set_adder_dac(ch, static_cast<uint16_t>(code)); },
        [&] { return cali_get_fb_output(); });
    if (r.failed) {
        warn_failed(who, ch);
        return;
    }
    if (r.found) {
        console_line(CONSOLE_INFO "count=%d; fb_input=%f; ctl_output =%f; input=0x%x=%d;OK!!\n", who, __LINE__,
                     r.count, r.v, r.v, static_cast<unsigned>(r.code), r.code);
    } else {
        console_line(CONSOLE_WARN "count=%d\n", who, __LINE__, r.count);
    }
    cali_set_adder_delta(ch, r.code);
    console_line(CONSOLE_INFO "adder_delta=%d; OK!!\n", who, __LINE__, r.code);
}

// Needs the adder delta found just before. As the reading falls with the code, the slope is
// normally negative: code 6500, delta 100 and a reading of -2 V give -3200, pushed to -3200.5.
void cali_data_mirel_t::cali_control_channel_adder_slope(uint8_t ch)
{
    const char* who = "cali_control_channel_adder_slope";
    const double d = cali_get_adder_delta(ch);
    hw().set_all_coarse_in(ch);
    hw().set_coarse_stage(ch, kAmplifierStage, 0);
    drv_delay_ms(80);
    const int16_t code = cali_get_ctl_dac_code(1.0);
    hw().set_adder_dac(ch, static_cast<uint16_t>(code));
    drv_delay_ms(20);
    const double v = cali_get_fb_output();
    const double slope = away_half((code - d) / v);
    if (!std::isfinite(slope)) {
        warn_failed(who, ch);
        return;
    }
    cali_set_adder_slope(ch, slope);
    console_line(CONSOLE_INFO "ch=%d; adder_slope=%f; OK!!\n", who, __LINE__, ch, slope);
}

// Fits the adder's line with the amplifier stage in, where the level has to stay small: two points
// at 0.15 V and -0.15 V instead of a search and one point at 1.0 V.
void cali_data_mirel_t::cali_ch_adder_amplifier(uint8_t ch)
{
    double code[2], reading[2];
    const double volts[2] = {0.15, -0.15};
    for (int k = 0; k < 2; ++k) {
        hw().set_all_coarse_in(ch);
        drv_delay_ms(80);
        code[k] = cali_get_ctl_dac_code(volts[k]);
        // Goes through int16_t because converting a negative double straight to an unsigned type
        // is undefined.
        hw().set_adder_dac(ch, static_cast<uint16_t>(static_cast<int16_t>(code[k])));
        drv_delay_ms(20);
        reading[k] = cali_get_fb_output();
    }
    {
        std::lock_guard<std::mutex> guard(lock_);
        // The raw points are kept even when the line computed from them is rejected below.
        adder_amp_code_1_ = code[0];
        adder_amp_code_2_ = code[1];
        adder_amp_reading_1_ = reading[0];
        adder_amp_reading_2_ = reading[1];
    }
    // The line is code = delta + slope * reading. Codes 1000 and -800 with readings -4 and 5 give
    // slope 1800 / -9 = -200 and delta 1000 - 800 = 200. Two equal readings divide by zero and are
    // caught by the check that follows.
    const double slope = (code[0] - code[1]) / (reading[0] - reading[1]);
    const double delta = code[0] - reading[0] * slope;
    if (!std::isfinite(slope) || !std::isfinite(delta)) {
        warn_failed("cali_ch_adder_amplifier", ch);
        return;
    }
    cali_set_adder_amplifier_delta(ch, delta);
    cali_set_adder_amplifier_slope(ch, slope);
}

void cali_data_mirel_t::cali_ch_sine_init(uint8_t ch)
{
    print_line("\nCalibrate sine_multi+++++++++++++++++++++++++[ch_id=%d]\n", ch);
    // Puts the stored DAC delta back, replacing whatever code the delta search left in the
    // hardware.
    hw().set_dac_delta(ch, cali_get_dac_delta(ch));
    hw().set_square_path(ch, 0);
    hw().set_sine_path(ch, 1);
    hw().select_fb_input(dac_point(ch));
    drv_delay_ms(20);
}

void cali_data_mirel_t::cali_ch_square_init(uint8_t ch)
{
    print_line("\nCalibrate square_multi+++++++++++++++++++++++++[ch_id=%d]\n", ch);
    hw().set_dac_delta(ch, cali_get_dac_delta(ch));
    hw().set_square_path(ch, 1);
    hw().set_sine_path(ch, 0);
    // The square path is held at a fixed duty level, so that its reading at the DAC point is
    // steady while the control voltage is stepped.
    hw().set_square_duty_level(ch, 0.0);
    hw().select_fb_input(dac_point(ch));
    drv_delay_ms(20);
}

// The multiplier table of the path: the DAC point at the highest and the
// lowest constant wave over 41 control voltages; the spread is the output,
// the centre the offset of each point.
void cali_data_mirel_t::cali_ch_multi_table(uint8_t ch, bool sine)
{
    const char* who = sine ? "cali_ch_sine_multi" : "cali_ch_square_multi";
    if (sine) {
        console_line(CONSOLE_INFO "min_code =0x%x=%d; max_code =0x%x=%d\n", who, __LINE__,
                     static_cast<unsigned>(-32768) & 0xFFFF, -32768, 32767u, 32767);
    }
    double high[CALI_MIREL_POINTS], low[CALI_MIREL_POINTS];
    const int16_t samples[2] = {32767, -32768};
    // One full sweep per wave level, so the wave is loaded twice instead of at each point. The
    // results can be combined only after both sweeps are complete.
    for (int pass = 0; pass < 2; ++pass) {
        double* out = pass == 0 ? high : low;
        hw().load_const_wave(ch, samples[pass], true);
        drv_delay_ms(20);
        for (int i = 0; i < CALI_MIREL_POINTS; ++i) {
            // Rounding could push the last step slightly above 1.0; fmin holds it there.
            hw().set_multiplier_ctrl_volt(ch, std::fmin(-1.0 + 0.05 * i, 1.0));
            drv_delay_ms(20);
            out[i] = cali_get_fb_output() / 0.5;
        }
    }
    bool failed = false;
    for (int i = 0; i < CALI_MIREL_POINTS; ++i) {
        const double volt = -1.0 + 0.05 * i;
        // Readings of 2.1 and -1.9 give an output of 4.0 and an offset of 0.1.
        const double output = std::fabs(high[i] - low[i]);
        const double delta = (high[i] + low[i]) / 2;
        // A bad point is skipped and keeps its previous entry while the others are updated, so the
        // table can then mix old and new points. A single warning after the loop covers them all.
        if (!std::isfinite(output) || !std::isfinite(delta)) {
            failed = true;
            continue;
        }
        if (sine) {
            cali_set_sine_multi_data(ch, i, volt, output);
            cali_set_sine_delta(ch, i, delta);
            console_line(CONSOLE_INFO "volt = %f; output_volt = %f; sine_delta = %f; \n", who, __LINE__, volt, output,
                         delta);
        } else {
            cali_set_square_multi_data(ch, i, volt, output);
            cali_set_square_delta(ch, i, delta);
        }
    }
    if (failed) {
        warn_failed(who, ch);
    }
}

void cali_data_mirel_t::cali_ch_sine_multi(uint8_t ch) { cali_ch_multi_table(ch, true); }
void cali_data_mirel_t::cali_ch_square_multi(uint8_t ch) { cali_ch_multi_table(ch, false); }

// Applies a constant level and the stored offsets, because an uncorrected offset would add to both
// readings of a gain and falsify their ratio.
void cali_data_mirel_t::cali_ch_coarse_init(uint8_t ch)
{
    print_line("\nCalibrate coarse+++++++++++++++++++++++++[ch_id=%d]\n", ch);
    hw().load_const_wave(ch, 8191, false);
    drv_delay_ms(20);
    hw().set_multiplier_ctrl_volt(ch, 1.0);
    hw().set_dac_delta(ch, cali_get_dac_delta(ch));
    hw().set_adder_dac(ch, static_cast<uint16_t>(cali_trunc_int(cali_get_adder_delta(ch))));
    drv_delay_ms(20);
    hw().set_square_path(ch, 0);
    hw().set_sine_path(ch, 1);
}

// With all coarse stages out, the gain is that of the path alone. It must run before
// cali_ch_coarse_gain, which subtracts it, and the 0.0 control voltage set here stays in force for
// those measurements.
void cali_data_mirel_t::cali_ch_ac_adder_gain(uint8_t ch)
{
    hw().set_all_coarse_out(ch);
    drv_delay_ms(80);
    hw().set_multiplier_ctrl_volt(ch, 0.0);
    drv_delay_ms(20);
    const double g = cali_ch_measure_gain(ch);
    if (!std::isfinite(g)) {
        warn_failed("cali_ch_ac_adder_gain", ch);
        return;
    }
    cali_set_ac_adder_gain(ch, g);
}

// One coarse stage alone in: its gain over the path's.
void cali_data_mirel_t::cali_ch_coarse_gain(uint8_t ch, int stage)
{
    static const char* const names[3] = {"cali_ch_first_coarse", "cali_ch_second_coarse", "cali_ch_third_coarse"};
    // The stage must be 1 to 3; it indexes the names and selects the setter at the end.
    const char* who = names[stage - 1];
    // The amplifier stage needs its own adder zero and about a fifth of the wave level, 1638
    // instead of 8191. These settings are not put back, so this stage has to be measured last.
    if (stage == kAmplifierStage) {
        hw().set_adder_dac(ch, static_cast<uint16_t>(cali_trunc_int(cali_get_adder_amplifier_delta(ch))));
        hw().load_const_wave(ch, 1638, false);
        drv_delay_ms(20);
    }
    // All stages go out first, which removes the one left in by the previous call.
    hw().set_all_coarse_out(ch);
    hw().set_coarse_stage(ch, stage, 1);
    drv_delay_ms(80);
    double g = cali_ch_measure_gain(ch);
    console_line(CONSOLE_INFO "gain =%f\n", who, __LINE__, g);
    const double adder_gain = cali_get_ac_adder_gain(ch);
    // Gains in dB subtract: 14 dB measured with the stage in and 2 dB for the path leave 12 dB for
    // the stage. If the path's measurement failed, its previously stored gain is used.
    g -= adder_gain;
    console_line(CONSOLE_INFO "adder_gain = %f; gain =%f\n", who, __LINE__, adder_gain, g);
    if (!std::isfinite(g)) {
        warn_failed(who, ch);
        return;
    }
    if (stage == 1) {
        cali_set_first_coarse_gain(ch, g);
    } else if (stage == 2) {
        cali_set_second_coarse_gain(ch, g);
    } else {
        cali_set_third_coarse_gain(ch, g);
    }
}

void cali_data_mirel_t::cali_ch_restore()
{
    // Releases the feedback input, puts the stored DAC deltas back in both channels and leaves
    // both outputs off. A channel whose search failed gets its earlier delta back.
    hw().select_fb_input(kInputIdle);
    for (uint8_t ch = 0; ch < 2; ++ch) {
        hw().set_dac_delta(ch, cali_get_dac_delta(ch));
    }
    for (int ch = 0; ch < 2; ++ch) {
        drv_if_t::get_instance().set_output_state(ch, 0);
    }
    drv_delay_ms(100);
}

// The order matters, since later steps use stored results of earlier ones: the control channel
// before the adders, a channel's DAC delta before its multiplier tables, and its adder lines
// before the coarse gains. The voltages rest on the feedback line, so the feedback calibration
// should have been done before. A failed measurement does not stop the run.
void cali_data_mirel_t::self_cali()
{
    console_line("\n\n[INFO]:[self calibrate]:cali_data_mirel_t::%s()++++++++++++++\n", "self_cali");
    // Cleared before the work starts, so that a completion left from an earlier run is not taken
    // for this one.
    cali_set_self_cali_complete(0);
    cali_set_progress_percent(0);
    // A step of 0 only pushes the reset percentage to the console and the progress bar.
    cali_change_calibrate_progress_percent(0);
    cali_change_calibrate_progress_percent(2);

    cali_ch_prepare(0);
    cali_ch_prepare(1);
    cali_change_calibrate_progress_percent(5);

    cali_control_channel_init();
    cali_control_channel_delta();
    cali_control_channel_slope();
    cali_change_calibrate_progress_percent(5);

    for (uint8_t ch = 0; ch < 2; ++ch) {
        cali_ch_init(ch);
        cali_ch_dac_init(ch);
        cali_ch_dac_delta(ch);
        cali_change_calibrate_progress_percent(5);

        cali_ch_adder_init(ch);
        cali_control_channel_adder_delta(ch);
        cali_control_channel_adder_slope(ch);
        cali_ch_adder_amplifier(ch);
        cali_change_calibrate_progress_percent(5);

        cali_ch_sine_init(ch);
        cali_ch_sine_multi(ch);
        cali_change_calibrate_progress_percent(5);

        cali_ch_square_init(ch);
        cali_ch_square_multi(ch);
        cali_change_calibrate_progress_percent(5);

        cali_ch_coarse_init(ch);
        cali_ch_ac_adder_gain(ch);
        // Ascending order puts the amplifier stage last, as its changed wave and adder code
        // require.
        for (int stage = 1; stage <= 3; ++stage) {
            cali_ch_coarse_gain(ch, stage);
        }
        cali_change_calibrate_progress_percent(5);
    }

    cali_ch_restore();
    cali_change_calibrate_progress_percent(5);

    if (!save_cali_data()) {
        LOG(ERROR) << "self_cali: the calibration record was not saved";
    }
    // The steps so far add up to 2 + 5 + 5 + 2 * 25 + 5 = 67; adding 100 is capped at 100.
    cali_change_calibrate_progress_percent(100);
    // Complete means that the run has ended. A failed save or measurement shows up in the log
    // only.
    cali_set_self_cali_complete(1);
    console_line("[INFO]:[CALI]:cali_data_mirel_t::%s()--------------------Done!\n\n", "self_cali");
}
