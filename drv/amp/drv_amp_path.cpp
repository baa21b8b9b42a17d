/*
 * Turns an amplitude and an offset at the source into relay stages, extra attenuation, a source
 * level and an adder code, using the calibration values of the channel. apply_wave_level is the
 * entry for waves: it loads the frequency response table that fits and passes its largest
 * compensation to apply_level, which switches the path in a fixed order. set_dc_output takes the
 * separate DC path instead. The stored route, the DC flag and the freq_resp_ record of each
 * channel link the calls, so relays moved behind their back would make the next route change be
 * judged wrongly.
 */
#include "drv/amp/drv_amp_path.h"

#include <cmath>
#include <cstdio>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/result.h"
#include "drv/amp/drv_ad9122.h"
#include "drv/amp/drv_amp_bands.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/amp/drv_hc595.h"
#include "drv/drv_cali_if.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/drv_op_scope.h"
#include "platform/board_io.h"

namespace {

// False when no reader is installed, when it lacks this function, or when it does not answer 1;
// the callers then fail before writing a register.
bool read_values(int ch, drv_amp_cali_values_t& out)
{
    const drv_amp_cali_reader_t* r = drv_cali_get_amp_reader();
    return r != nullptr && r->values != nullptr && r->values(ch, &out) == 1;
}

// Clamps before the cast, because converting a double outside the int16_t range is undefined.
// Fractions are cut toward zero: -1.9 gives -1, 40000 gives 32767, and a value that is not a
// number gives 0.
int16_t saturate_i16(double code)
{
    if (!(code == code)) {
        return 0;
    }
    double c = std::trunc(code);
    return static_cast<int16_t>(c > 32767.0 ? 32767.0 : (c < -32768.0 ? -32768.0 : c));
}

bool valid_ch(int ch) { return ch == 0 || ch == 1; }

}  // namespace

// --- FPGA DACs of the amplitude path --------------------------------------

uint16_t drv_fpga_t::ctl_volt_to_code(double volt)
{
    // The test is written as a negated range so that a value that is not a number also ends at
    // code 0. Within the range, 1.5 V gives 16383 and 3.0 V gives 32766.
    if (!(volt >= 0.0 && volt <= 3.0)) {
        return 0;
    }
    return static_cast<uint16_t>(static_cast<uint32_t>(volt * 10922.333));
}

int drv_fpga_t::set_ctl_dac_volt(int ch, double volt)
{
    set_ctl_dac_code(ch, ctl_volt_to_code(volt));
    return RESULT_OK;
}

int drv_fpga_t::set_ctl_dac_code(int ch, uint16_t code)
{
    if (!valid_ch(ch)) {
        return RESULT_FAIL;
    }
    reg_write(DRV_REG_CTL_DAC[ch], code);
    return RESULT_OK;
}

int drv_fpga_t::set_multiplier_ctrl_volt(int ch, double volt)
{
    if (!valid_ch(ch) || !(volt >= -1.0 && volt <= 1.0)) {
        console_line("EEROR:multiplier_ctrl_volt(-1.0~1.0): error ctrl_volt = %f!!\n", volt);
        return RESULT_FAIL;
    }
    // The step through int16_t keeps the sign as two's complement; a negative double cast straight
    // to unsigned would be undefined. 0.5 V gives 5461 and -1.0 V gives -10922, written as 0xD556.
    reg_write(DRV_REG_MULTIPLIER[ch], static_cast<uint16_t>(static_cast<int16_t>(volt * 32767 / 3)));
    return RESULT_OK;
}

void drv_fpga_t::fpga_set_wave_ram_flag(int ch)
{
    reg_set_bits(drv_ch_regs(ch).ctrl, DRV_CH_CTRL_WAVE_RAM_FLAG, true);
}

void drv_fpga_t::fpga_clear_wave_ram_flag(int ch)
{
    reg_set_bits(drv_ch_regs(ch).ctrl, DRV_CH_CTRL_WAVE_RAM_FLAG, false);
}

// --- routes and stages -----------------------------------------------------

int drv_amp_t::get_route(double amplitude, double offset, drv_amp_setting_t& out) const
{
    // Only looks up, nothing is switched. On the smaller series 0.02 V without offset gives route
    // 12 with -10 dB; with 3.5 V of offset it gives route 28 with -20 dB.
    const drv_amp_band_t& band = drv_amp_band(drv_get_series(), amplitude, offset);
    out.extra_atten_db = band.extra_atten_db;
    return band.code;
}

// Returns 1 when a stage is added or the DC path is in, 0 when stages are only dropped, and 2 when
// the relays can stay. From route 12 to 4 is 0; from 4 to 8 is 1, although stage 4 is dropped as
// well.
int drv_amp_t::classify_route_change(int ch, double amplitude, double offset) const
{
    drv_amp_setting_t setting;
    const int next = get_route(amplitude, offset, setting);
    const int now = get_ch_route(ch);
    if (dc_path_[ch == 0 ? 0 : 1] || (next & ~now)) {
        return 1;
    }
    return (now & ~next) ? 0 : 2;
}

// Translates the route word, which is the same for both channels, into the relay bits of this
// channel.
uint16_t drv_amp_t::route_bits(int ch, int route) const
{
    uint16_t bits = 0;
    for (int stage = 1; stage <= stage_count(); ++stage) {
        if (route & route_mask(stage)) {
            bits |= stage_bit(ch, stage);
        }
    }
    return bits;
}

uint16_t drv_amp_t::all_stage_bits(int ch) const
{
    uint16_t bits = 0;
    for (int stage = 1; stage <= stage_count(); ++stage) {
        bits |= stage_bit(ch, stage);
    }
    return bits;
}

void drv_amp_t::set_coarse_stage(int ch, int stage, int on)
{
    if (valid_ch(ch) && stage >= 1 && stage <= stage_count()) {
        const uint16_t bit = stage_bit(ch, stage);
        // The mask limits the change to this one relay. Any value of on other than 1 takes the
        // stage out.
        drv_get_hc595()->set_masked(bit, on == 1 ? bit : 0);
    }
}

void drv_amp_t::set_all_coarse_out(int ch)
{
    if (valid_ch(ch)) {
        drv_get_hc595()->set_masked(all_stage_bits(ch), 0);
    }
}

void drv_amp_t::set_all_coarse_in(int ch)
{
    if (valid_ch(ch)) {
        drv_get_hc595()->set_masked(all_stage_bits(ch), all_stage_bits(ch));
    }
}

// Moves no relay and does not store the route; apply_level does both separately, through
// drv_set_route_relays and set_ch_route.
void drv_amp_t::set_route(int ch, int route)
{
    // The FPGA's side of the route: the overload window of its stages.
    drv_if_t::get_instance().set_amp_range_code(ch, route);
}

void drv_set_route_relays(drv_hc595_t* relays, int ch, int route)
{
    drv_amp_t* amp = drv_get_amp();
    if (relays != nullptr && valid_ch(ch)) {
        // The route's stages; the DC path is released.
        const uint16_t mask = static_cast<uint16_t>(amp->all_stage_bits(ch) | amp->dc_path_bit(ch));
        relays->set_masked(mask, amp->route_bits(ch, route));
        // Kept in step with the relay, since classify_route_change would otherwise go on asking
        // for a full relay switch.
        amp->set_dc_path_flag(ch, false);
    }
}

// --- DC path, offset, amplitude ---------------------------------------------

int drv_amp_t::set_dc_output(drv_fpga_t* fpga, int ch, double volts)
{
    // A facade operation of its own: the calibration sets DC levels outside
    // any other, and the board shows its registers at an operation's end.
    drv_trace::op_scope_t scope("set_dc_output", ch, [&] { return drv_trace::args_t()("volts", volts).str(); });
    if (!valid_ch(ch) || fpga == nullptr) {
        return RESULT_FAIL;
    }
    // One masked write takes the stages out and the DC path in together.
    drv_get_hc595()->set_masked(static_cast<uint16_t>(all_stage_bits(ch) | dc_path_bit(ch)), dc_path_bit(ch));
    set_dc_path_flag(ch, true);
    // Keeps a later table reload from putting the last wave level over this DC level.
    freq_resp_[ch].path_holds = false;
    drv_set_offset_word(fpga, ch, drv_amp_setting_t());
    // Route 0 has no amplifier stage, so the plain adder calibration applies.
    return set_offset(ch, 0, volts);
}

int drv_amp_t::set_offset(int ch, int route, double offset)
{
    drv_amp_cali_values_t v{};
    if (!valid_ch(ch) || !read_values(ch, v)) {
        return RESULT_FAIL;
    }
    // The amplifier has an adder line of its own, with its own zero point and slope. With a delta
    // of 100 and a slope of 2000, an offset of 1.5 V gives code 3100.
    const bool amplifier = (route & route_mask(amplifier_stage())) != 0;
    const double delta = amplifier ? v.adder_amplifier_delta : v.adder_delta;
    const double slope = amplifier ? v.adder_amplifier_slope : v.adder_slope;
    drv_get_fpga()->fpga_set_adder_dac(ch, static_cast<uint16_t>(saturate_i16(delta + slope * offset)));
    return RESULT_OK;
}

void drv_amp_t::set_offset_word(int ch, const drv_amp_setting_t& setting)
{
    drv_set_offset_word(drv_get_fpga(), ch, setting);
}

void drv_set_offset_word(drv_fpga_t* fpga, int ch, const drv_amp_setting_t& setting)
{
    if (fpga == nullptr || !valid_ch(ch)) {
        return;
    }
    // Any negative value switches the attenuator on: -20 dB or lower selects the 20 dB word,
    // anything above that the 10 dB word. At 0 only the enable bit is cleared and the word is left
    // as it was.
    const bool on = setting.extra_atten_db < 0.0;
    fpga->reg_set_bits(DRV_REG_OUTPUT_CTRL, DRV_OUTPUT_CTRL_EXTRA_ATTEN[ch], on);
    if (on) {
        fpga->reg_write(DRV_REG_EXTRA_ATTEN_WORD[ch],
                        setting.extra_atten_db <= -20.0 ? DRV_EXTRA_ATTEN_20DB : DRV_EXTRA_ATTEN_10DB);
    }
}

int drv_amp_t::set_amplitude(int ch, int route, const drv_amp_setting_t& setting, double amplitude, double comp_db)
{
    drv_amp_cali_values_t v{};
    if (!valid_ch(ch) || !read_values(ch, v)) {
        return RESULT_FAIL;
    }
    // The path's gain: the AC adder, the stages in the route, the output
    // network and the extra attenuation. The source gives the rest.
    double gain_db = v.ac_adder_gain_db + v.output_gain_db + setting.extra_atten_db;
    for (int stage = 1; stage <= stage_count(); ++stage) {
        if (route & route_mask(stage)) {
            gain_db += v.stage_gain_db[stage - 1];
        }
    }
    // What the path loses, the source has to add. With a path gain of -20 dB and no compensation,
    // 0.1 V needs a level of 1.0 V; a positive comp_db raises it further.
    const double level = amplitude * std::pow(10.0, (comp_db - gain_db) / 20.0);
    return set_source_level(ch, level);
}

// route_offset chooses the band, while offset is the value written to the adder, so a caller can
// hold a route while the offset differs.
int drv_amp_t::apply_level(int ch, double amplitude, double route_offset, double offset, double comp_db)
{
    if (!valid_ch(ch)) {
        return RESULT_FAIL;
    }
    freq_resp_[ch].path_holds = false;
    drv_fpga_t* fpga = drv_get_fpga();
    drv_amp_setting_t setting;
    const int route = get_route(amplitude, route_offset, setting);
    // Compares with the stored route, so it has to run before set_ch_route below.
    const int change = classify_route_change(ch, amplitude, route_offset);
    const bool was_on = drv_get_output_switch(fpga, ch) == 1;
    // An output that is on goes off before the route changes, with 3 ms for the switch. A change
    // of level within the same route leaves it on.
    if (was_on && route != get_ch_route(ch)) {
        drv_set_output_switch(fpga, ch, 0);
        drv_delay_ms(3);
    }
    // Added stages go in before the new level is set, dropped ones come out after it. Going from
    // 12 to 4 on the smaller series removes 10 dB of attenuation, so the source is lowered first.
    if (change == 1) {
        drv_set_route_relays(drv_get_hc595(), ch, route);
    }
    set_route(ch, route);
    drv_set_offset_word(fpga, ch, setting);
    const int amplitude_set = set_amplitude(ch, route, setting, amplitude, comp_db);
    const int offset_set = set_offset(ch, route, offset);
    if (change == 0) {
        drv_set_route_relays(drv_get_hc595(), ch, route);
    }
    set_ch_route(ch, route);
    // The output returns only if it was on at entry, and also when a level could not be set; the
    // failure is told by the return value.
    if (was_on) {
        drv_delay_ms(3);
        drv_set_output_switch(fpga, ch, 1);
    }
    return amplitude_set == RESULT_OK && offset_set == RESULT_OK ? RESULT_OK : RESULT_FAIL;
}

int drv_amp_t::apply_wave_level(int ch, double amplitude, double offset)
{
    if (!valid_ch(ch)) {
        return RESULT_FAIL;
    }
    freq_resp_t& f = freq_resp_[ch];
    // Remembers the request so that reload_freq_resp_table can repeat it with new points.
    f.followed = true;
    f.amplitude = amplitude;
    f.offset = offset;
    drv_amp_setting_t setting;
    const int route = get_route(amplitude, offset, setting);
    const int sheet = freq_resp_sheet(amplitude, offset);
    // A changed sheet or route needs other points, and a failed load is tried again. This comes
    // before apply_level because the load supplies largest_db; without a table the compensation is
    // 0 dB.
    if (!f.loaded || f.sheet != sheet || f.route != route) {
        load_freq_resp_for(ch, route, sheet);
    }
    const int set = apply_level(ch, amplitude, offset, offset, f.loaded ? f.largest_db : 0.0);
    // Has to follow apply_level, which clears the flag.
    f.path_holds = true;
    return set;
}

int drv_amp_t::reload_freq_resp_table(int ch)
{
    if (!valid_ch(ch)) {
        return RESULT_FAIL;
    }
    freq_resp_t& f = freq_resp_[ch];
    // Before the first wave level, zero amplitude and offset stand in, which select the lowest
    // band.
    const double amplitude = f.followed ? f.amplitude : 0.0;
    const double offset = f.followed ? f.offset : 0.0;
    drv_amp_setting_t setting;
    const int loaded = load_freq_resp_for(ch, get_route(amplitude, offset, setting), freq_resp_sheet(amplitude, offset));
    // Skipped when a DC output or a direct apply_level has taken over the path since. After a
    // failed load, apply_wave_level tries once more.
    if (f.path_holds) {
        // The largest compensation may have changed with the points.
        apply_wave_level(ch, amplitude, offset);
    }
    return loaded;
}

int drv_amp_t::freq_resp_sheet(double amplitude, double offset)
{
    const drv_amp_cali_reader_t* r = drv_cali_get_amp_reader();
    return r != nullptr && r->freq_resp_sheet != nullptr ? r->freq_resp_sheet(amplitude, offset) : 0;
}

int drv_amp_t::load_freq_resp_for(int ch, int route, int sheet)
{
    freq_resp_t& f = freq_resp_[ch];
    // Sheet and route are noted even when the load fails; the cleared loaded flag is what makes
    // the next call try again.
    f.sheet = sheet;
    f.route = route;
    f.loaded = load_freq_resp_table(ch, sheet) == RESULT_OK;
    return f.loaded ? RESULT_OK : RESULT_FAIL;
}

int drv_amp_t::load_freq_resp_table(int ch, int sheet)
{
    const drv_amp_cali_reader_t* r = drv_cali_get_amp_reader();
    static drv_freq_resp_table_t table;  // only the Config task loads tables
    if (!valid_ch(ch) || r == nullptr || r->freq_resp_table == nullptr || r->freq_resp_table(ch, sheet, &table) != 1) {
        return RESULT_FAIL;
    }
    drv_fpga_t* fpga = drv_get_fpga();
    // All words go to the same register, so their position follows from the order of the writes,
    // and the address has to return to the start first.
    fpga->reg_write(DRV_REG_FREQ_RESP_ADDR_RESET[ch], 0);
    const uint32_t n = table.count < DRV_FREQ_RESP_TABLE_WORDS ? table.count : DRV_FREQ_RESP_TABLE_WORDS;
    for (uint32_t i = 0; i < n; ++i) {
        // Too large a word is held at full scale instead of wrapping: 0x10000 becomes 0xFFFF, not
        // 0.
        fpga->reg_write(DRV_REG_FREQ_RESP_TABLE[ch], static_cast<uint16_t>(table.words[i] > 0xFFFF ? 0xFFFF : table.words[i]));
    }
    // This value enters the power of ten in set_amplitude, where infinity or a value that is not a
    // number would spoil the level.
    freq_resp_[ch].largest_db = std::isfinite(table.largest_db) ? table.largest_db : 0.0;
    return RESULT_OK;
}

// --- the two series ------------------------------------------------------------

uint16_t drv_amp_mirel_t::stage_bit(int ch, int stage) const
{
    // Stages count from 1 and the table from 0; the callers keep stage within 1 to stage_count().
    return DRV_RELAY_MIREL_STAGES[ch == 0 ? 0 : 1][stage - 1];
}

int drv_amp_mirel_t::set_dac_fsc(int, int)
{
    LOG(INFO) << "drv_amp_mirel_t::set_dac_fsc not need !";
    return RESULT_OK;
}

// The smaller series sets its level through the multiplier. A control voltage outside -1 to 1 V is
// refused there, and the failure comes back through apply_level.
int drv_amp_mirel_t::set_source_level(int ch, double level)
{
    const drv_amp_cali_reader_t* r = drv_cali_get_amp_reader();
    if (r == nullptr || r->multiplier_ctrl_volt == nullptr) {
        return RESULT_FAIL;
    }
    return drv_get_fpga()->set_multiplier_ctrl_volt(ch, r->multiplier_ctrl_volt(ch, level));
}

uint16_t drv_amp_tovan_t::stage_bit(int ch, int stage) const
{
    return DRV_RELAY_TOVAN_STAGES[ch == 0 ? 0 : 1][stage - 1];
}

int drv_amp_tovan_t::set_dac_fsc(int ch, int code)
{
    if (!valid_ch(ch)) {
        return RESULT_FAIL;
    }
    const int low = ch == 0 ? 0x44 : 0x40;
    // The code has ten bits, split over two chip registers with the low byte first. On channel 0,
    // 0x2A5 writes 0xA5 to 0x44 and 0x02 to 0x45; values outside 0 to 0x3FF are held at the nearer
    // end.
    const int c = code < 0 ? 0 : (code > 0x3FF ? 0x3FF : code);
    ad9122_t& dac = ad9122_get_instance();
    dac.write_reg(low, static_cast<uint8_t>(c & 0xFF));
    dac.write_reg(low + 1, static_cast<uint8_t>(c >> 8));
    return RESULT_OK;
}

int drv_amp_tovan_t::set_source_level(int ch, double level)
{
    const drv_amp_cali_reader_t* r = drv_cali_get_amp_reader();
    if (r == nullptr || r->dac_line_code == nullptr) {
        return RESULT_FAIL;
    }
    return set_dac_fsc(ch, r->dac_line_code(ch, level));
}

// --- multiplexer, output switch, instances -------------------------------------

void drv_hc4051_t::select_input(int n)
{
    drv_get_fpga()->reg_write(DRV_REG_HC4051,
                              static_cast<uint16_t>((static_cast<uint16_t>(n) & DRV_HC4051_INPUT_MASK) | DRV_HC4051_ENABLE));
}

void drv_set_output_switch(drv_fpga_t* fpga, int ch, int on)
{
    if (fpga != nullptr && valid_ch(ch)) {
        fpga->fpga_set_output_switch(ch, on);
    }
}

int drv_get_output_switch(drv_fpga_t* fpga, int ch)
{
    return fpga != nullptr && valid_ch(ch) ? fpga->fpga_get_output_switch(ch) : 0;
}

// Both objects exist from the first call on, and the series picks one at each call. Stored routes
// and flags belong to the object, so they do not carry over from one series to the other.
drv_amp_t* drv_get_amp()
{
    static drv_amp_mirel_t mirel;
    static drv_amp_tovan_t tovan;
    if (drv_get_series() == DRV_SERIES_TOVAN) {
        return &tovan;
    }
    return &mirel;
}

drv_hc4051_t* drv_get_hc4051()
{
    static drv_hc4051_t hc4051;
    return &hc4051;
}
