/*
 * Holds the coupling settings of a base channel and its partner and turns them into channel values
 * and driver bits. Frequency, amplitude and phase each have a switch, mode, ratio and deviation,
 * indexed by type. Setters store a setting and then recouple, which derives the partner from the
 * base channel's present value. In the other direction, the couple hooks take a new value for the
 * current channel, clamp it to what both channels can hold and set the partner. The driver bits
 * depend on tracking, on frequency coupling with equal frequencies and on the channel mode, so
 * resync must follow a change of the first two.
 */
#include "cfg/mode/coupling/cfg_coupling_main.h"

#include <algorithm>
#include <cmath>

#include <glog/logging.h>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/channel/cfg_wv_main.h"
#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/mode/burst/cfg_burst_main.h"
#include "cfg/mode/combine/cfg_wave_combine_main.h"
#include "cfg/mode/mod/cfg_mod_main.h"
#include "cfg/mode/sweep/cfg_sweep_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/root/cfg_settings_keys.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

drv_if_t& drv() { return drv_if_t::get_instance(); }

// Two frequencies closer than this are equal.
constexpr double kEqual = 1e-10;

// The ratio ranges of frequency, amplitude and phase.
const double kRatioMin[3] = {1e-6, 0.001, 0.01};
// Indexed by type, like the minimums. Since the minimums are above zero, set_ratio cannot store a
// zero or negative ratio, which matters because couple_value divides by it.
const double kRatioMax[3] = {1e6, 1000.0, 100.0};

// Here and in the three helpers below, a type that is neither frequency nor amplitude means phase,
// so callers must have checked the type first.
double present(cfg_bswv_main_t* m, int type)
{
    unit_value_t v{0.0, UNIT_CODE_BASE};
    if (type == CFG_COUPLING_FRQ) {
        m->get_frq(&v);
    } else if (type == CFG_COUPLING_AMP) {
        m->get_amp(&v);
    } else {
        m->get_phase(&v);
    }
    return v.value;
}

void set_value(cfg_bswv_main_t* m, int type, double v)
{
    if (type == CFG_COUPLING_FRQ) {
        m->set_frq(cfg_base(v));
    } else if (type == CFG_COUPLING_AMP) {
        m->set_amp(cfg_base(v));
    } else {
        m->set_phase(cfg_base(v));
    }
}

double max_of(cfg_bswv_main_t* m, int type)
{
    return type == CFG_COUPLING_FRQ ? m->get_max_frq() : (type == CFG_COUPLING_AMP ? m->get_max_amp() : m->get_max_phase());
}

double min_of(cfg_bswv_main_t* m, int type)
{
    return type == CFG_COUPLING_FRQ ? m->get_min_frq() : (type == CFG_COUPLING_AMP ? m->get_min_amp() : m->get_min_phase());
}

bool is_current(int ch) { return cfg_main_get_current_ch() == ch; }

// The coupling keys below the root of the settings file, in the order
// save writes them (integers in decimal, ratios and deviations with nine
// significant digits); the basic channel is read only where the series
// has one.
const cfg_key_row_t kRows[] = {
    cfg_key_int("coupling:basic_ch:", 0, 1, 0),
    cfg_key_int("coupling:frq:switch:", 0, 1, 0),
    cfg_key_int("coupling:amp:switch:", 0, 1, 0),
    cfg_key_int("coupling:phase:switch:", 0, 1, 0),
    cfg_key_int("coupling:track:", 0, 1, 0),
    cfg_key_int("coupling:frq:mode:", 0, 1, CFG_COUPLING_MODE_DEVIATION),
    cfg_key_int("coupling:amp:mode:", 0, 1, CFG_COUPLING_MODE_DEVIATION),
    cfg_key_int("coupling:phase:mode:", 0, 1, CFG_COUPLING_MODE_DEVIATION),
    cfg_key_digits("coupling:frq:ratio:", 9, 1),
    cfg_key_digits("coupling:amp:ratio:", 9, 1),
    cfg_key_digits("coupling:phase:ratio:", 9, 1),
    cfg_key_digits("coupling:frq:dev:", 9, 0),
    cfg_key_digits("coupling:amp:dev:", 9, 0),
    cfg_key_digits("coupling:phase:dev:", 9, 0),
    cfg_key_int("mode_select:mode:", 0, 1, CFG_CHANNEL_MODE_PHASE_LOCKED),
};
// load checks this count against the number of fields, since rows and fields are matched by
// position alone.
constexpr size_t kRowCount = sizeof kRows / sizeof kRows[0];

}  // namespace

// The defaults come from the settings table, so a changed default in kRows also changes the state
// of a new object.
cfg_coupling_main_t::cfg_coupling_main_t() { cfg_keys_set_defaults(kRows, key_fields()); }

// --- settings -----------------------------------------------------------------

void cfg_coupling_main_t::after_change(int type)
{
    // Equal-frequency coupling depends only on the frequency switch, mode, ratio and deviation. A
    // change of amplitude or phase coupling therefore leaves the driver bits as they are.
    recouple(type);
    if (type == CFG_COUPLING_FRQ) {
        resync();
    }
}

int cfg_coupling_main_t::set_switch(int type, int on)
{
    if (!valid_type(type)) {
        return RESULT_OK;
    }
    if (!cfg_is_bit(on)) {
        return RESULT_INVALID_PARAM;
    }
    // While tracking, frequency and amplitude coupling can be switched off but not on. Phase
    // coupling can be switched either way, provided its mode is deviation.
    if (track == 1 && on == 1 && type != CFG_COUPLING_PHASE) {
        return RESULT_REFUSED;
    }
    if (track == 1 && type == CFG_COUPLING_PHASE && modes[type] != CFG_COUPLING_MODE_DEVIATION) {
        return RESULT_REFUSED;
    }
    switches[type] = on;
    after_change(type);
    return RESULT_OK;
}

int cfg_coupling_main_t::get_switch(int type) const { return valid_type(type) ? switches[type] : 0; }

int cfg_coupling_main_t::set_mode(int type, int mode)
{
    if (!valid_type(type)) {
        return RESULT_OK;
    }
    if (!cfg_is_bit(mode)) {
        return RESULT_INVALID_PARAM;
    }
    // The one mode request accepted while tracking is deviation for phase, the mode set_track has
    // already chosen.
    if (track == 1 && (type != CFG_COUPLING_PHASE || mode != CFG_COUPLING_MODE_DEVIATION)) {
        return RESULT_REFUSED;
    }
    modes[type] = mode;
    after_change(type);
    return RESULT_OK;
}

int cfg_coupling_main_t::get_mode(int type) const { return valid_type(type) ? modes[type] : 0; }

int cfg_coupling_main_t::set_ratio(int type, double ratio)
{
    if (!valid_type(type)) {
        return 0;
    }
    if (track == 1) {
        return RESULT_REFUSED;
    }
    // A NaN compares false with both bounds, so range comparisons alone would not catch it. An
    // infinite ratio is refused as well, not reduced to the maximum.
    if (!std::isfinite(ratio)) {
        return RESULT_INVALID_PARAM;
    }
    int rc = cfg_range_clamp(kRatioMax[type], kRatioMin[type], &ratio);
    ratios[type] = ratio;
    after_change(type);
    return rc;
}

double cfg_coupling_main_t::get_ratio(int type) const { return valid_type(type) ? ratios[type] : 0.0; }

int cfg_coupling_main_t::set_dev(int type, double dev)
{
    if (!valid_type(type)) {
        return 0;
    }
    if (track == 1 && type != CFG_COUPLING_PHASE) {
        return RESULT_REFUSED;
    }
    if (!std::isfinite(dev)) {
        return RESULT_INVALID_PARAM;
    }
    cfg_bswv_main_t* b = cfg_main_get_bswv(basic_ch);
    cfg_bswv_main_t* o = cfg_main_get_bswv(other_ch(basic_ch));
    // The bounds are the largest and smallest possible difference, other channel minus base
    // channel. If both channels range from 1 to 10, the deviation is held between 1 - 10 = -9 and
    // 10 - 1 = 9. A deviation inside them can still narrow the usable range, which couple_value
    // works out for each value.
    int rc = cfg_range_clamp(max_of(o, type) - min_of(b, type), min_of(o, type) - max_of(b, type), &dev);
    devs[type] = dev;
    after_change(type);
    return rc;
}

double cfg_coupling_main_t::get_dev(int type) const { return valid_type(type) ? devs[type] : 0.0; }

// Any value other than 1 means off. All three coupling switches are cleared in both cases, and
// they stay cleared when the channel copy fails.
int cfg_coupling_main_t::set_track(int on)
{
    int old = track;
    track = on == 1 ? 1 : 0;
    // Switches cleared here must leave the board too, whatever tracking does.
    const bool cleared = switches[0] == 1 || switches[1] == 1 || switches[2] == 1;
    switches[0] = switches[1] = switches[2] = 0;
    int answer = RESULT_OK;
    if (track == 1) {
        // The destination comes first: the base channel's parameters overwrite the other
        // channel's.
        int rc = cfg_main_copy_ch_parameters(other_ch(basic_ch), basic_ch);
        if (rc < 0) {
            // The other channel is not a copy: it does not follow.
            LOG(WARNING) << "tracking not switched on: the channel copy failed (" << rc << ")";
            track = 0;
            answer = rc;
        } else {
            cfg_main_set_current_ch(basic_ch);
            modes[CFG_COUPLING_PHASE] = CFG_COUPLING_MODE_DEVIATION;
            switches[CFG_COUPLING_PHASE] = 1;
            // Storing the deviation again runs its clamp against the limits valid after the copy,
            // then recouples the phase. The mode and switch must be set before this, since
            // recouple does nothing while the switch is off.
            set_dev(CFG_COUPLING_PHASE, devs[CFG_COUPLING_PHASE]);
        }
    }
    // Switching tracking on again while it is on with phase coupling on leaves track equal to old,
    // but that switch was cleared on the way, so the bits are still derived again.
    if (track != old || cleared) {
        resync();
    }
    return answer;
}

void cfg_coupling_main_t::set_basic_ch(int ch)
{
    if (drv().is_coupling_basic_ch_support() == 0 || !cfg_valid_channel(ch)) {
        return;
    }
    // The stored ratios and deviations keep their values but now apply from the new base channel,
    // so each switched-on quantity is derived again in the new direction.
    basic_ch = ch;
    recouple(CFG_COUPLING_FRQ);
    recouple(CFG_COUPLING_AMP);
    recouple(CFG_COUPLING_PHASE);
}

int cfg_coupling_main_t::set_channel_mode(int mode)
{
    if (!cfg_is_bit(mode)) {
        return RESULT_INVALID_PARAM;
    }
    channel_mode = mode;
    drv().set_enable_dds_reset(mode);
    return RESULT_OK;
}

int cfg_coupling_main_t::set_track_or_special_coupling(int on)
{
    drv().set_track_or_special_coupling(on);
    return RESULT_OK;
}

int cfg_coupling_main_t::get_track_or_special_coupling() { return drv().get_track_or_special_coupling(); }

// --- settings keys --------------------------------------------------------------

std::array<cfg_key_field_t, 15> cfg_coupling_main_t::key_fields()
{
    // The order must match kRows entry by entry. Two swapped fields of the same type would still
    // compile and would load and save under each other's keys.
    return {&basic_ch, &switches[0], &switches[1], &switches[2], &track,    &modes[0], &modes[1], &modes[2],
            &ratios[0], &ratios[1],  &ratios[2],   &devs[0],     &devs[1],  &devs[2],  &channel_mode};
}

void cfg_coupling_main_t::save(const std::string& path)
{
    cfg_keys_save(path, "", kRows, key_fields());
}

void cfg_coupling_main_t::load(const std::string& path)
{
    const auto fields = key_fields();
    static_assert(std::tuple_size<decltype(fields)>::value == kRowCount, "one field per row");
    // Where the base channel cannot be chosen, the first row is skipped in the table and in the
    // field list alike, which keeps the remaining pairs aligned. Loading only fills the fields;
    // apply is needed afterwards to bring the driver bits into line.
    const size_t first = drv().is_coupling_basic_ch_support() != 0 ? 0 : 1;
    cfg_keys_load(path, "", kRows + first, fields.data() + first, kRowCount - first);
}

void cfg_coupling_main_t::apply() { resync(); }

// --- hooks -------------------------------------------------------------------------

cfg_wv_main_t* cfg_coupling_main_t::get_other_wv_main(int ch) { return cfg_main_get_channel(other_ch(ch)); }
cfg_bswv_main_t* cfg_coupling_main_t::get_other_bswv(int ch) { return cfg_main_get_bswv(other_ch(ch)); }
cfg_mod_main_t* cfg_coupling_main_t::get_other_mod(int ch) { return cfg_main_get_mod(other_ch(ch)); }
cfg_sweep_main_t* cfg_coupling_main_t::get_other_sweep(int ch) { return cfg_main_get_sweep(other_ch(ch)); }
cfg_burst_main_t* cfg_coupling_main_t::get_other_burst(int ch) { return cfg_main_get_burst(other_ch(ch)); }

int cfg_coupling_main_t::any_switch_on() const { return (switches[0] || switches[1] || switches[2]) ? 1 : 0; }

// Equal frequencies mean a ratio of 1 or a deviation of 0, within the tolerance: a deviation of
// 1e-11 still counts as zero.
bool cfg_coupling_main_t::is_special_coupling() const
{
    if (switches[CFG_COUPLING_FRQ] != 1) {
        return false;
    }
    if (modes[CFG_COUPLING_FRQ] == CFG_COUPLING_MODE_RATIO) {
        return std::fabs(ratios[CFG_COUPLING_FRQ] - 1.0) < kEqual;
    }
    return modes[CFG_COUPLING_FRQ] == CFG_COUPLING_MODE_DEVIATION && std::fabs(devs[CFG_COUPLING_FRQ]) < kEqual;
}

// The range is worked out in the base channel's terms as the overlap of its own limits and the
// partner's limits mapped back through the coupling, then mapped forward if ch is the other
// channel. With limits 1 to 10 on both and ratio 2, the base channel may take 1 to 5 and the other
// 2 to 10. Setting 8 on the base channel stores 5, sets the partner to 10 and answers -10.
int cfg_coupling_main_t::couple_value(int type, int ch, double* value)
{
    const int b = basic_ch;
    const int o = other_ch(b);
    if ((ch != b && ch != o) || (modes[type] != CFG_COUPLING_MODE_RATIO && modes[type] != CFG_COUPLING_MODE_DEVIATION)) {
        return 0;
    }
    cfg_bswv_main_t* mb = cfg_main_get_bswv(b);
    cfg_bswv_main_t* mo = cfg_main_get_bswv(o);
    const double r = ratios[type];
    const double d = devs[type];
    const bool ratio = modes[type] == CFG_COUPLING_MODE_RATIO;
    double lo = 0;
    double hi = 0;
    if (ratio) {
        lo = std::max(min_of(mb, type), min_of(mo, type) / r);
        hi = std::min(max_of(mb, type), max_of(mo, type) / r);
        if (ch == o) {
            lo *= r;
            hi *= r;
        }
    } else {
        // With limits 1 to 10 on both channels and a deviation of 3, the base channel may take 1
        // to 7 and the other channel 4 to 10.
        lo = std::max(min_of(mb, type), min_of(mo, type) - d);
        hi = std::min(max_of(mb, type), max_of(mo, type) - d);
        if (ch == o) {
            lo += d;
            hi += d;
        }
    }
    int rc = cfg_range_clamp(hi, lo, value);
    double partner = ch == b ? (ratio ? *value * r : *value + d) : (ratio ? *value / r : *value - d);
    if (type == CFG_COUPLING_AMP) {
        // While combining, the two amplitudes' sum must fit ch's maximum.
        cfg_wave_combine_main_t* combine = cfg_main_get_wave_combine(ch);
        int sum_rc = ratio ? combine->check_coupled_amp_ratio(r, value, &partner)
                           : combine->check_coupled_amp_dev(d, value, &partner);
        // The sum check may lower both the value and the partner, so the partner is written only
        // after it. A clamp code from the range check takes precedence over the sum check's
        // answer.
        rc = rc < 0 ? rc : sum_rc;
    }
    set_value(ch == b ? mo : mb, type, partner);
    return rc;
}

// Phase is wrapped before it is clamped. The partner is computed from the wrapped and clamped
// value and passed to its setter without another wrap here.
int cfg_coupling_main_t::couple_phase_value(int ch, double* value)
{
    const int b = basic_ch;
    const int o = other_ch(b);
    if ((ch != b && ch != o) ||
        (modes[CFG_COUPLING_PHASE] != CFG_COUPLING_MODE_RATIO && modes[CFG_COUPLING_PHASE] != CFG_COUPLING_MODE_DEVIATION)) {
        return 0;
    }
    cfg_bswv_main_t* mb = cfg_main_get_bswv(b);
    cfg_bswv_main_t* mo = cfg_main_get_bswv(o);
    *value = phase_wrap_360(*value);
    int rc = cfg_range_clamp(mb->get_max_phase(), mb->get_min_phase(), value);
    const bool ratio = modes[CFG_COUPLING_PHASE] == CFG_COUPLING_MODE_RATIO;
    const double r = ratios[CFG_COUPLING_PHASE];
    const double d = devs[CFG_COUPLING_PHASE];
    double partner = ch == b ? (ratio ? *value * r : *value + d) : (ratio ? *value / r : *value - d);
    (ch == b ? mo : mb)->set_phase(cfg_base(partner));
    return rc;
}

int cfg_coupling_main_t::couple_frq(int ch, unit_value_t* value)
{
    // Only a change on the current channel drives the coupling; a value set on the partner does
    // not couple back. While tracking, frequency and amplitude are left alone here, since the
    // partner is then kept as a copy.
    if (value == nullptr || !is_current(ch) || switches[CFG_COUPLING_FRQ] != 1 || track == 1) {
        return 0;
    }
    return couple_value(CFG_COUPLING_FRQ, ch, &value->value);
}

int cfg_coupling_main_t::couple_amp(int ch, unit_value_t* value)
{
    if (value == nullptr || !is_current(ch) || switches[CFG_COUPLING_AMP] != 1 || track == 1) {
        return 0;
    }
    return couple_value(CFG_COUPLING_AMP, ch, &value->value);
}

int cfg_coupling_main_t::couple_phase(int ch, unit_value_t* value)
{
    // Unlike frequency and amplitude, phase stays coupled while tracking, which lets the tracked
    // channel keep a phase deviation from the base channel.
    if (value == nullptr || !is_current(ch) || switches[CFG_COUPLING_PHASE] != 1) {
        return 0;
    }
    return couple_phase_value(ch, &value->value);
}

// Depends on tracking alone: neither the current channel nor the phase switch is consulted.
int cfg_coupling_main_t::couple_phase_if_master(int ch, unit_value_t* value)
{
    if (value == nullptr || is_track_master(ch) != 1) {
        return RESULT_REFUSED;
    }
    return couple_phase_value(ch, &value->value);
}

// The base channel is the source even when it is not the current one, because this bypasses the
// hooks that check for that.
void cfg_coupling_main_t::recouple(int type)
{
    if (!valid_type(type) || switches[type] != 1) {
        return;
    }
    cfg_bswv_main_t* mb = cfg_main_get_bswv(basic_ch);
    double read = present(mb, type);
    double v = read;
    if (type == CFG_COUPLING_PHASE) {
        couple_phase_value(basic_ch, &v);
    } else {
        couple_value(type, basic_ch, &v);
    }
    // The base channel is rewritten only when coupling had to clamp it. With limits 1 to 10 on
    // both channels, switching on ratio 2 while the base channel stands at 8 moves it to 5.
    if (v != read) {
        set_value(mb, type, v);
    }
}

// --- DDS-reset bracket ---------------------------------------------------------------

void cfg_coupling_main_t::change_begin()
{
    if (is_synchronous()) {
        drv().set_enable_dds_reset(1);
    }
}

// The state is evaluated afresh, since the bracketed change may have switched coupling on or off
// since change_begin. Locked and synchronous exclude each other, so at most one branch runs;
// independent channels run neither.
void cfg_coupling_main_t::change_end()
{
    if (is_locked()) {
        drv_ch_dds_reset(0);
    }
    if (is_synchronous()) {
        drv().set_enable_dds_reset(0);
    }
}

// With locked channels the commit also restarts the phase accumulators, with the base channel
// passed to the driver; otherwise a plain commit is enough.
int cfg_coupling_main_t::take_effect()
{
    if (is_locked()) {
        return drv().take_effect_with_dds_reset(basic_ch);
    }
    return drv().take_effect();
}

// Clears the track-or-special bit as well, so a value forwarded through
// set_track_or_special_coupling lasts only until the next resync. The reset enable is written
// after the commit, and it is on only for locked channels.
void cfg_coupling_main_t::resync()
{
    drv().set_track_or_special_coupling(0);
    drv().set_special_coupling(is_special_coupling() ? 1 : 0);
    drv().take_effect();
    drv().set_enable_dds_reset(is_locked() ? 1 : 0);
}
