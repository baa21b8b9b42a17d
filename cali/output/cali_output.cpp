/*
 * Turns stored calibration values into hardware levels and compensation codes. A calibration
 * output runs from cali_freq_output through cali_freq_output_ampl_compensate, which converts a
 * level at the load into a driver level, to the drv_cali_ops_t singleton. In the other direction,
 * the amplitude-path drivers pull values through the function table at the end, whose functions
 * forward to the object from cali_get_cali_data or to the table builder here. The unit's series
 * decides the sheet count, the image size and which records feed the drivers. Clearing the data
 * depends on a backup being written first.
 */
#include "cali/output/cali_output.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <glog/logging.h>

#include "cali/cali.h"
#include "cali/data/cali_mirel.h"
#include "cali/record/cali_record.h"
#include "cali/data/cali_tovan.h"
#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "core/atomic_file.h"
#include "core/console_line.h"
#include "core/result.h"
#include "drv/drv_cali_ops.h"
#include "drv/drv_if.h"
#include "platform/board_io.h"

namespace {

// The calibration's operations on the hardware.
drv_cali_ops_t& hw() { return drv_cali_ops_t::get_instance(); }

constexpr int kPoints = 13;
// The segments built below add up to this: 41 + 369 + 11 * 410 = 4920 values.
constexpr int kWorkValues = 4920;
constexpr double kLoadSource = 50.0;  // the source impedance into the load
constexpr int kHighImpedance = 1000000;

bool tovan() { return hw().is_tovan(); }
int sheets() { return tovan() ? CALI_TOVAN_SHEETS : CALI_MIREL_SHEETS; }

// n values from start to end, both included.
void fill_line(std::vector<double>& work, int n, double start, double end)
{
    // Both ends are included, so two adjoining segments hold their shared point twice. A single
    // value is just the start, which also avoids dividing by n - 1 = 0.
    for (int i = 0; i < n; ++i) {
        work.push_back(n > 1 ? start + (end - start) * i / (n - 1) : start);
    }
}

}  // namespace

int cali_set_frequency(int ch, double freq)
{
    drv_if_t::get_instance().set_frequency(ch, freq, 0.0);
    return 1;
}

int cali_get_load(int ch, int* load)
{
    // A channel without a basic-wave model counts as high impedance, so *load is set on each path.
    cfg_bswv_main_t* bswv = cfg_main_get_bswv(ch);
    *load = bswv != nullptr ? bswv->get_load() : kHighImpedance;
    return 1;
}

bool cali_freq_output_ampl_compensate(int ch, double ampl, double offset, double comp)
{
    static const char* const kName = "cali_freq_output_ampl_compensate";
    console_line("\n[INFO]:[CALI]:%s(ch=%d, ampl=%f, offset=%f, comp=%f)+++\n", kName, ch, ampl, offset, comp);
    int load = kHighImpedance;
    cali_get_load(ch, &load);
    if (load <= 0) {
        LOG(WARNING) << kName << ": channel " << ch << " load " << load << " ohm taken as high impedance";
        load = kHighImpedance;
    }
    // The source impedance and the load divide the driver's voltage, so the driver must deliver
    // more than the load sees: 1 V into 50 ohms needs (50 + 50) * 1 / 50 = 2 V, into 1000000 ohms
    // 1.00005 V. The check above keeps this division from meeting a zero load.
    const double driver_ampl = (kLoadSource + load) * ampl / load;
    const double driver_offset = (kLoadSource + load) * offset / load;
    console_line("[INFO]:[CALI]:load=%d; user_ampl(=%f);==>driver_ampl(=%f); user_offset(=%f);==>driver_offset(=%f)\n",
                 load, ampl, driver_ampl, offset, driver_offset);

    // The route follows the offset; the offset path is set for 0 V.
    const bool set = hw().apply_level(ch, driver_ampl, driver_offset, 0.0, comp) == RESULT_OK;
    if (!set) {
        LOG(WARNING) << kName << ": channel " << ch << " has no calibration values for its path";
    }
    console_line("\n[INFO]:[CALI]:%s(ch=%d, ampl=%f, offset=%f, comp=%f)---\n", kName, ch, ampl, offset, comp);
    return set;
}

bool cali_freq_output(int ch, double freq, double ampl, double offset)
{
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    // No return may come between change_begin and change_end. A failed amplitude path therefore
    // still takes effect and closes the bracket, and is reported only through the result.
    coupling->change_begin();
    cali_set_frequency(ch, freq);
    const bool set = cali_freq_output_ampl_compensate(ch, ampl, offset, 0.0);
    drv_if_t::get_instance().take_effect();
    coupling->change_end();
    return set;
}

bool cali_get_freq_resp_comp_table(int ch, int sheet, drv_freq_resp_table_t* record)
{
    // The range check has to come before the casts to uint8_t below, where a negative or large
    // number would wrap into another channel or sheet.
    if (record == nullptr || !cfg_valid_channel(ch) || sheet < 0 || sheet >= sheets()) {
        return false;
    }
    cali_t* data = cali_get_cali_data();
    double comp[kPoints];
    // Starting at 0 means that points which are all negative are not shifted up. After the
    // subtraction below no value exceeds 0 dB, and largest_db tells the user of the table how much
    // was taken off.
    double largest = 0.0;
    for (int k = 0; k < kPoints; ++k) {
        data->cali_get_frq_data(static_cast<uint8_t>(ch), static_cast<uint8_t>(sheet), static_cast<uint16_t>(k),
                                nullptr, &comp[k]);
        if (comp[k] > largest) {
            largest = comp[k];
        }
    }
    record->largest_db = largest;
    std::vector<double> work;
    work.reserve(kWorkValues);
    // The 13 points bound 12 intervals of 410 values. The first interval is split into 41 flat
    // values at point 0 and a 369-value ramp to point 1; the others are plain ramps.
    fill_line(work, 41, comp[0] - largest, comp[0] - largest);
    fill_line(work, 369, comp[0] - largest, comp[1] - largest);
    for (int j = 1; j <= 11; ++j) {
        fill_line(work, 410, comp[j] - largest, comp[j + 1] - largest);
    }
    record->count = DRV_FREQ_RESP_TABLE_WORDS;
    for (int i = 0; i < DRV_FREQ_RESP_TABLE_WORDS; ++i) {
        // Each word takes the last of a group of 12 values: word 0 reads value 11, word 409 reads
        // value 4919. Words beyond that repeat the last value.
        const int at = 12 * i + 11 < kWorkValues ? 12 * i + 11 : kWorkValues - 1;
        // Converts dB to a rounded linear factor, with 131072 for 0 dB. A value of -20 dB gives
        // 13107; 0 dB is limited to 131071 and then saturates at 0xFFFF, as does everything above
        // about -6.02 dB.
        double code = std::floor(std::pow(10.0, work[static_cast<size_t>(at)] / 20.0) * 131072.0 + 0.5);
        code = code > 131071.0 ? 131071.0 : code;
        // The table register takes 16 bits: larger codes saturate.
        record->words[i] = code > 65535.0 ? 0xFFFFu : static_cast<uint32_t>(code);
    }
    return true;
}

double cali_gain_db(double output, double input)
{
    return 20.0 * std::log10(std::fabs(output) / std::fabs(input));
}

bool cali_store_gain_db(double* stored, double output, double input)
{
    const double gain = cali_gain_db(output, input);
    // Catches a zero input (infinite), a zero output (minus infinite) and NaN from two zeros or a
    // failed reading.
    if (!std::isfinite(gain)) {
        LOG(WARNING) << "cali_gain_db(output=" << output << ", input=" << input << ") is not finite; kept "
                     << *stored;
        return false;
    }
    *stored = gain;
    return true;
}

bool cali_check_precision(double* excess, double value, double precision)
{
    // A NaN fails both comparisons, so it returns false with a NaN excess. On success *excess is
    // left untouched. With a precision of 0.5, a value of 0.7 leaves 0.2 and -0.7 leaves -0.2.
    if (-precision <= value && value <= precision) {
        console_line("\n[INFO]TRUE == %s(real_value=%f; precision=%f);\n\n", "cali_check_precision", value, precision);
        return true;
    }
    *excess = value > 0 ? value - precision : value + precision;
    return false;
}

bool cali_clear_calibration_data()
{
    static const char* const kName = "cali_clear_calibration_data";
    console_line("%s()+++++++++++\n", kName);
    std::vector<uint8_t> image;
    const uint32_t bytes = tovan() ? cali_data_tovan_t::IMAGE_BYTES : cali_data_mirel_t::IMAGE_BYTES;
    // The image is read and kept before the reset, and the short circuit stops at the first
    // failure.
    if (!cali_flash_read_image(kName, image, bytes) || !cali_keep_image(kName, image)) {
        LOG(ERROR) << kName << ": no backup of the calibration record could be kept in " << CALI_BACKUP_FILE
                   << "; nothing cleared";
        return false;
    }
    cali_t* data = cali_get_cali_data();
    // A false result from here on comes after the reset, so false alone does not tell the caller
    // that the old values are still in place.
    data->cali_reset_data();
    const bool saved = data->save_cali_data();
    console_line("%s()-----------\n", kName);
    return saved;
}

namespace {

int amp_values(int ch, drv_amp_cali_values_t* out)
{
    cali_t* d = cali_get_cali_data();
    const uint8_t c = static_cast<uint8_t>(ch);
    // Starts zeroed and is copied out whole at the end, so the smaller series, which has no fourth
    // stage here, reports 0 dB for stage_gain_db[3].
    drv_amp_cali_values_t v{};
    v.adder_delta = d->cali_get_adder_delta(c);
    v.adder_amplifier_delta = d->cali_get_adder_amplifier_delta(c);
    v.ac_adder_gain_db = d->cali_get_ac_adder_gain(c);
    v.stage_gain_db[0] = d->cali_get_first_coarse_gain(c);
    v.stage_gain_db[1] = d->cali_get_second_coarse_gain(c);
    v.stage_gain_db[2] = d->cali_get_third_coarse_gain(c);
    v.output_gain_db = d->cali_get_pi_match_attenuation_gain(c);
    if (tovan()) {
        // The larger series' DC lines; its fourth stage's gain is the fifth
        // record (the fourth is a spare).
        v.adder_slope = d->cali_get_dc_adder_slope(c);
        v.adder_amplifier_slope = d->cali_get_dc_coarse_slope(c);
        v.stage_gain_db[3] = d->cali_get_fifth_coarse_gain(c);
    } else {
        v.adder_slope = d->cali_get_adder_slope(c);
        v.adder_amplifier_slope = d->cali_get_adder_amplifier_slope(c);
    }
    *out = v;
    return 1;
}

double amp_multiplier(int ch, double volt)
{
    return cali_get_cali_data()->cali_get_multiplier_ctrl_volt(static_cast<uint8_t>(ch), volt);
}

int amp_dac_line(int ch, double volt)
{
    return cali_get_cali_data()->cali_get_dac_line_code(static_cast<uint8_t>(ch), volt);
}

int amp_table(int ch, int sheet, drv_freq_resp_table_t* out)
{
    return cali_get_freq_resp_comp_table(ch, sheet, out) ? 1 : 0;
}

int amp_freq_resp_sheet(double amplitude, double offset)
{
    return cali_get_cali_data()->cali_get_frq_cmps_sheet(amplitude, offset);
}

int amp_duty_line(int ch, drv_duty_line_t* out)
{
    // Copied field by field into the driver's own type, which keeps calibration types out of the
    // reader interface.
    cali_line_t line{};
    cali_get_cali_data()->cali_get_duty_line(static_cast<uint8_t>(ch), line);
    *out = drv_duty_line_t{line.delta, line.slope};
    return 1;
}

// The initialisers are positional and must follow the field order of drv_amp_cali_reader_t. The
// table is static, so the pointer handed out stays valid for the whole run.
const drv_amp_cali_reader_t kAmpReader = {amp_values,          amp_multiplier, amp_dac_line, amp_table,
                                          amp_freq_resp_sheet, amp_duty_line};

}  // namespace

const drv_amp_cali_reader_t* cali_amp_reader()
{
    return &kAmpReader;
}
