/*
 * Turns a channel's waveform record into hardware settings. An output method checks the record
 * before it writes anything, then sets the source bits, the carrier and phase where the wave has
 * them, the signal path and the level, and last loads a sample table if the wave plays from
 * memory. The kind of table last loaded and the arbitrary-wave revision are remembered per
 * channel, so that samples already in place need not be sent again. The series classes at the end
 * supply what differs, such as duty correction and noise figures.
 */
#include "drv/wave/drv_wave_manage.h"

#include <cmath>
#include <initializer_list>

#include <glog/logging.h>

#include "core/result.h"
#include "core/vek_os.h"
#include "drv/amp/drv_amp_path.h"
#include "drv/amp/drv_hc595.h"
#include "drv/drv_cali_if.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/fpga_regs.h"
#include "drv/fpga/drv_scaling.h"
#include "drv/wave/drv_wave_data.h"
#include "drv/wave/drv_wave_gen.h"

namespace {

// Needed beside the range checks: NaN slips through a test such as duty < 0 || duty > 100, since
// both comparisons are false.
bool all_finite(std::initializer_list<double> values)
{
    for (double v : values) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    return true;
}

// A record whose values no setting can produce writes nothing.
int refuse_record(const char* op, int ch)
{
    LOG(WARNING) << op << ": channel " << ch << " record has a value out of its domain";
    return RESULT_INVALID_PARAM;
}

// A load above 0 also keeps the division in at_source defined. Written this way round, a NaN fails
// the test.
bool valid_level(double amplitude, double load)
{
    return amplitude >= 0 && load > 0;
}

// The source's own voltage for a value wanted at the load.
double at_source(double value, double load)
{
    // The load and a 50 ohm source divide the voltage: 1 V wanted at 50 ohms needs 1 * 100 / 50 =
    // 2 V from the source, at 600 ohms about 1.083 V. A load of 999999 or more counts as open, and
    // the value passes unchanged.
    return load < 999999.0 ? value * (load + 50.0) / load : value;
}

}  // namespace

// TABLE_NONE makes the next output from wave memory download its samples, whatever its reload flag
// says. The edge minimums return to 0, so set_pulse_edge_minimums has to be called again after a
// reset.
void drv_wave_manage_t::reset_state()
{
    for (int ch = 0; ch < 2; ++ch) {
        loaded_[ch] = TABLE_NONE;
        loaded_arb_revision_[ch] = 0;
        playing_arb_[ch] = false;
        last_arb_[ch] = bswv_output_arb_t();
    }
    min_fall_ = min_rise_ = 0;
}

// The fall minimum comes first in the argument list. Both are in the time unit of the pulse
// record's edges and take effect at the next output_pulse.
void drv_wave_manage_t::set_pulse_edge_minimums(double min_fall, double min_rise)
{
    min_fall_ = min_fall;
    min_rise_ = min_rise;
}

void drv_wave_manage_t::program_carrier(int ch, double hz)
{
    drv_get_fpga()->fpga_set_carrier_word(ch, drv_dds_word(hz));
    drv_get_ch_wave_state()[ch].frequency = hz;
}

void drv_wave_manage_t::program_level(int ch, double amplitude, double offset, double load)
{
    // The calibration data are read on every setting: the path's gains and
    // adder lines, and the frequency-response table of the level, which
    // compensates whatever frequency the channel plays.
    drv_get_amp()->apply_wave_level(ch, at_source(amplitude, load), at_source(offset, load));
}

// All three bits are written on each call, so the previous source cannot stay on; SOURCE_WAVE
// matches none of them and clears all three. The arbitrary-wave mark is cleared too, and
// output_arb sets it again after its own call.
void drv_wave_manage_t::select_source(int ch, source_t source)
{
    drv_fpga_t* fpga = drv_get_fpga();
    fpga->fpga_set_noise_bit(ch, source == SOURCE_NOISE);
    fpga->fpga_set_pulse_mode(ch, source == SOURCE_PULSE);
    fpga->fpga_set_sampex(ch, source == SOURCE_SAMPEX);
    playing_arb_[ch] = false;
}

// Downloads a table unless the channel already has it. The samples callback runs just when a
// download is needed, so a table that is skipped is not computed either. Callers declare the
// vector outside the lambda because drv_samples_t::view does not own its data, which must live
// until the download returns.
template <typename samples_fn_t>
int drv_wave_manage_t::load_table(int ch, table_t table, bool reload, uint64_t key, const samples_fn_t& samples)
{
    drv_fpga_t* fpga = drv_get_fpga();
    // Without reload the kind of table alone decides: a square with a new duty but reload 0 keeps
    // the table already loaded. With reload the content key must match as well, so asking again
    // for identical content costs no download.
    if (loaded_[ch] == table && (!reload || fpga->holds(ch, drv_fpga_t::MEMORY_WAVE, key))) {
        return RESULT_OK;
    }
    int r = drv_get_wave_data()->download_to_channel(ch, samples());
    // After a failed download the memory content is unknown; TABLE_NONE makes the next output send
    // its table again, and the key is recorded on success alone.
    loaded_[ch] = r < 0 ? TABLE_NONE : table;
    if (r >= 0) {
        fpga->set_held(ch, drv_fpga_t::MEMORY_WAVE, key);
    }
    return r < 0 ? r : RESULT_OK;
}

int drv_wave_manage_t::output_sine(int ch, const bswv_output_sine_t& r)
{
    bool harmonic = r.harmonic_switch == 1;
    // A harmonic output without samples is refused here, before the lambda below dereferences the
    // pointer.
    if (!all_finite({r.frequency, r.amplitude, r.offset, r.phase, r.gain}) || !valid_level(r.amplitude, r.load) ||
        (harmonic && (!r.harmonic_samples || r.harmonic_samples->empty()))) {
        return refuse_record("output_sine", ch);
    }
    select_source(ch, SOURCE_WAVE);
    program_carrier(ch, r.frequency);
    drv_get_fpga()->fpga_set_phase_word(ch, drv_phase_word(r.phase));
    select_sine_path(ch);
    program_level(ch, r.amplitude * r.gain, r.offset, r.load);
    if (harmonic) {
        // The harmonic array is rebuilt before every output: always loaded.
        return load_table(ch, TABLE_HARMONIC, true, 0, [&] { return drv_samples_t::view(*r.harmonic_samples); });
    }
    std::vector<int16_t> table;
    // The plain sine has no shape parameter, so its key is built from the table kind alone.
    return load_table(ch, TABLE_SINE, r.reload != 0, drv_content_key(TABLE_SINE), [&] {
        drv_get_wave_data()->get_wave_data(DRV_WAVE_ID_SINE, &table, 0.0f);
        return drv_samples_t::view(table);
    });
}

int drv_wave_manage_t::output_square(int ch, const bswv_output_square_t& r)
{
    if (!all_finite({r.frequency, r.amplitude, r.offset, r.phase, r.duty, r.load}) ||
        !valid_level(r.amplitude, r.load) || r.duty < 0 || r.duty > 100) {
        return refuse_record("output_square", ch);
    }
    select_source(ch, SOURCE_WAVE);
    program_carrier(ch, r.frequency);
    drv_get_fpga()->fpga_set_phase_word(ch, drv_phase_word(r.phase));
    select_square_path(ch, r.duty);
    program_level(ch, r.amplitude, r.offset, r.load);
    std::vector<int16_t> table;
    // The duty is part of the key because it shapes the samples; frequency, level and phase are
    // set in hardware and need no new table.
    return load_table(ch, TABLE_SQUARE, r.reload != 0, drv_content_key(TABLE_SQUARE, {r.duty}), [&] {
        drv_wave_gen_square(r.duty, DRV_WAVE_STANDARD_LENGTH, table);
        return drv_samples_t::view(table);
    });
}

int drv_wave_manage_t::output_ramp(int ch, const bswv_output_ramp_t& r)
{
    if (!all_finite({r.frequency, r.amplitude, r.offset, r.phase, r.symmetry, r.load}) ||
        !valid_level(r.amplitude, r.load) || r.symmetry < 0 || r.symmetry > 100) {
        return refuse_record("output_ramp", ch);
    }
    select_source(ch, SOURCE_WAVE);
    program_carrier(ch, r.frequency);
    drv_get_fpga()->fpga_set_phase_word(ch, drv_phase_word(r.phase));
    select_sine_path(ch);
    program_level(ch, r.amplitude, r.offset, r.load);
    std::vector<int16_t> table;
    return load_table(ch, TABLE_RAMP, r.reload != 0, drv_content_key(TABLE_RAMP, {r.symmetry}), [&] {
        // get_ramp_wave_data appends, so the table has to be empty at this point, which the fresh
        // local guarantees.
        drv_get_wave_data()->get_ramp_wave_data(r.symmetry, DRV_WAVE_STANDARD_LENGTH, table);
        return drv_samples_t::view(table);
    });
}

// The pulse is shaped by FPGA words and loads no table, so loaded_ keeps its value and a later
// wave of that kind can skip its download.
int drv_wave_manage_t::output_pulse(int ch, const bswv_output_pulse_t& r)
{
    if (!all_finite({r.frequency, r.amplitude, r.offset, r.phase, r.width, r.rise, r.fall, r.load}) ||
        !valid_level(r.amplitude, r.load) || r.frequency <= 0 || r.width < 0 || r.rise < 0 || r.fall < 0) {
        return refuse_record("output_pulse", ch);
    }
    select_source(ch, SOURCE_PULSE);
    program_carrier(ch, r.frequency);
    drv_get_fpga()->fpga_set_phase_word(ch, drv_phase_word(r.phase));
    select_sine_path(ch);
    program_level(ch, r.amplitude, r.offset, r.load);
    // Edges shorter than the minimum are raised to it, not refused: with a minimum of 8 ns, a 5 ns
    // rise is programmed as 8 ns.
    double rise = r.rise < min_rise_ ? min_rise_ : r.rise;
    double fall = r.fall < min_fall_ ? min_fall_ : r.fall;
    // Time multiplied by frequency is a fraction of the period: a 200 us width at 1 kHz gives 0.2.
    // The words therefore depend on the frequency and are computed again on every pulse output.
    drv_get_fpga()->fpga_set_pulse_words(ch, drv_period_fraction_word(r.width * r.frequency),
                                         drv_period_fraction_word(rise * r.frequency),
                                         drv_period_fraction_word(fall * r.frequency));
    return RESULT_OK;
}

int drv_wave_manage_t::output_noise(int ch, const bswv_output_noise_t& r)
{
    if (!all_finite({r.amplitude, r.offset, r.bandwidth, r.load}) || !valid_level(r.amplitude, r.load) ||
        r.bandwidth < 0) {
        return refuse_record("output_noise", ch);
    }
    select_source(ch, SOURCE_NOISE);
    select_sine_path(ch);
    program_level(ch, r.amplitude, r.offset, r.load);
    // A limit that is switched off, or that the series does not support, is programmed as code 0,
    // which also replaces the code of an earlier noise output.
    bool limited = r.bandwidth_switch == 1 && is_noise_bandset_support();
    drv_get_fpga()->fpga_set_noise_band_code(ch, limited ? drv_noise_band_code(r.bandwidth) : 0);
    return RESULT_OK;
}

// DC plays a table of zeros from the wave memory, so the record's offset alone sets the output
// voltage.
int drv_wave_manage_t::output_dc(int ch, const bswv_output_dc_t& r)
{
    if (!all_finite({r.offset, r.load, r.amplitude}) || !valid_level(r.amplitude, r.load)) {
        return refuse_record("output_dc", ch);
    }
    select_source(ch, SOURCE_WAVE);
    select_sine_path(ch);
    program_level(ch, r.amplitude, r.offset, r.load);
    std::vector<int16_t> zero;
    return load_table(ch, TABLE_DC, r.reload != 0, drv_content_key(TABLE_DC), [&] {
        zero.assign(static_cast<size_t>(DRV_WAVE_STANDARD_LENGTH), 0);
        return drv_samples_t::view(zero);
    });
}

int drv_wave_manage_t::output_arb(int ch, const bswv_output_arb_t& r)
{
    if (!all_finite({r.frequency, r.amplitude, r.offset, r.phase, r.load, r.sample_rate}) ||
        !valid_level(r.amplitude, r.load) || r.sample_rate < 0) {
        return refuse_record("output_arb", ch);
    }
    drv_wave_data_t* data = drv_get_wave_data();
    bool sampex = r.arb_mode == 1 && is_arb_srate_mode_support();
    select_source(ch, sampex ? SOURCE_SAMPEX : SOURCE_WAVE);
    const drv_samples_t samples = data->arb_samples(ch);  // shared: a reload may replace it
    if (sampex) {
        // In this mode the carrier word steps through samples, so the wave's own frequency is the
        // rate divided by the length: 1 MSa/s over 1000 samples is 1 kHz. program_carrier is not
        // used because it would record the sample rate as that frequency. An empty wave records 0
        // instead of dividing by zero.
        drv_get_fpga()->fpga_set_carrier_word(ch, drv_dds_word(r.sample_rate));
        drv_get_ch_wave_state()[ch].frequency =
            samples.empty() ? 0.0 : r.sample_rate / static_cast<double>(samples.size());
    } else {
        program_carrier(ch, r.frequency);
    }
    drv_get_fpga()->fpga_set_phase_word(ch, drv_phase_word(r.phase));
    select_sine_path(ch);
    program_level(ch, r.amplitude, r.offset, r.load);
    const uint64_t revision = data->arb_revision(ch);
    // A replaced wave keeps the kind TABLE_ARB, so without this check a record with reload 0 would
    // go on playing the old samples.
    bool changed = loaded_arb_revision_[ch] != revision;
    int result = load_table(ch, TABLE_ARB, r.reload != 0 || changed,
                            drv_content_key(TABLE_ARB, {static_cast<double>(revision)}), [&] { return samples; });
    if (result >= 0) {
        loaded_arb_revision_[ch] = data->arb_revision(ch);
    }
    // Set even when the download failed, so that reapply_arb can try the same record again. It
    // must follow select_source, which clears the mark.
    playing_arb_[ch] = true;
    last_arb_[ch] = r;
    return result;
}

// Sends the last arbitrary record again, for use after the channel's wave was replaced. Does
// nothing when another source was selected since.
int drv_wave_manage_t::reapply_arb(int ch)
{
    if (!playing_arb_[ch]) {
        return RESULT_OK;
    }
    bswv_output_arb_t r = last_arb_[ch];
    r.reload = 1;
    return output_arb(ch, r);
}

// --- smaller series --------------------------------------------------------

double drv_wave_manage_mirel_t::square_duty_correction(double duty)
{
    return 0.3785 * std::sin((duty - 50) * 3.141592654 / 100);
}

void drv_wave_manage_mirel_t::select_square_path(int ch, double duty)
{
    const drv_duty_line_t line = drv_cali_get_duty_line(ch);
    drv_get_fpga()->set_square_duty_level(ch, square_duty_correction(duty) * line.slope + line.delta);
    // A relay is shifted out only when it changes.
    drv_hc595_t* relays = drv_get_hc595();
    int on = 0;
    // The sine path is switched off before the square path goes on, so this method does not turn
    // both on together; select_sine_path keeps the same order the other way round.
    relays->get_sine_path(ch, on);
    if (on) {
        relays->set_sine_path(ch, 0);
    }
    relays->get_square_path(ch, on);
    if (!on) {
        relays->set_square_path(ch, 1);
    }
}

void drv_wave_manage_mirel_t::select_sine_path(int ch)
{
    drv_hc595_t* relays = drv_get_hc595();
    int on = 0;
    relays->get_square_path(ch, on);
    if (on) {
        relays->set_square_path(ch, 0);
    }
    relays->get_sine_path(ch, on);
    if (!on) {
        relays->set_sine_path(ch, 1);
    }
}

double drv_wave_manage_mirel_t::get_noise_stdev_ratio()
{
    // Designs whose high version field is 0 have the older noise generator.
    return (drv_get_fpga()->fpga_get_version() >> 12) == 0 ? 0.09916 : 0.1038;
}

double drv_wave_manage_mirel_t::get_noise_band_max_amp(double, double amplitude)
{
    return amplitude;
}

// At or below SQUARE_FRQ_LIMIT neither value is written, so the caller has to fill in its own
// range first.
void drv_wave_manage_mirel_t::narrow_square_duty_range(double* min_duty, double* max_duty, double frequency)
{
    if (!min_duty || !max_duty) {
        return;
    }
    if (frequency > 40e6) {
        *min_duty = 50;
        *max_duty = 50;
    } else if (frequency > SQUARE_FRQ_LIMIT) {
        *min_duty = 41;
        *max_duty = 59;
    }
}

// --- larger series ---------------------------------------------------------

double drv_wave_manage_tovan_t::square_duty_correction(double)
{
    return 0.0;
}

double drv_wave_manage_tovan_t::get_noise_band_max_amp(double bandwidth, double amplitude)
{
    // A bandwidth that is not finite, or lies within 1 Hz of zero, leaves the amplitude as it is.
    if (!std::isfinite(bandwidth) || std::trunc(bandwidth) == 0) {
        return amplitude;
    }
    // At 20 MHz the bracket's first term is practically 0, so x is 185138.58 / 917578.66, about
    // 0.2018. Halving the logarithm takes a square root, so the result is amplitude * sqrt(x),
    // about 0.449 of the amplitude.
    double x = ((bandwidth / 150e6 - 0.13333333333333333) * 1048576 + 185138.579710648) / 917578.660479496;
    // Written as !(x > 0) so that the logarithm is not taken of zero, a negative number or NaN.
    if (!(x > 0)) {
        return amplitude;
    }
    double g = 1.0 / gos_powf(10.0f, static_cast<float>(gos_log10(x) / 2));
    return amplitude / g;
}

// This series sets no limit of its own: the caller's duty range stays as passed at any frequency.
void drv_wave_manage_tovan_t::narrow_square_duty_range(double*, double*, double)
{
}
