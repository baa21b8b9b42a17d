/*
 * Keeps one channel's combine switch and holds the two channels to limits they must share while
 * either switch is on. Turning a switch stores it, evens out the loads, tells the driver and sets
 * the amplitudes again. The check methods read both channels' values, cut them so that the sum
 * fits, and write them back with the store calls. With both switches off, the checks, the load
 * alignment and the scale do nothing. The free functions at the end look at both channels, so
 * either object gets the same answer from them.
 */
#include "cfg/mode/combine/cfg_wave_combine_main.h"

#include <algorithm>
#include <array>

#include <glog/logging.h>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/root/cfg_settings_keys.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

drv_if_t& drv() { return drv_if_t::get_instance(); }

double amp_of(cfg_bswv_main_t* b)
{
    unit_value_t v{};
    b->get_amp(&v);
    return v.value;
}

double offset_of(cfg_bswv_main_t* b)
{
    unit_value_t v{};
    b->get_offset(&v);
    return v.value;
}

bool is_dc(cfg_bswv_main_t* b) { return b->get_wave_type() == CFG_WAVE_DC; }

bool is_track_master(int ch) { return cfg_main_get_coupling()->is_track_master(ch) == 1; }

// The later of two codes when it is negative, else the first.
int keep_negative(int rc, int next) { return next < 0 ? next : rc; }

// Rows and fields are matched by position: a new row needs its field at the same place in the
// arrays of init, save and load.
const cfg_key_row_t kRows[] = {
    cfg_key_int("wave_combine_switch:", 0, 1, 0),
};

}  // namespace

void cfg_wave_combine_main_t::init(int ch)
{
    cfg_keys_set_defaults(kRows, std::array<cfg_key_field_t, 1>{&combine_switch});
    set_channel(ch);
}

void cfg_wave_combine_main_t::set_channel(int ch)
{
    channel = ch;
    // Channel 1 gives "ch_1:wv_main:". save and load build on this prefix, so the channel must be
    // set before either is called.
    key_prefix = "ch_" + std::to_string(ch) + ":wv_main:";
}

int cfg_wave_combine_main_t::set_switch(int on)
{
    if (!cfg_is_bit(on)) {
        LOG(WARNING) << "channel " << channel << ": combine switch " << on << " refused";
        return RESULT_INVALID_PARAM;
    }
    // While combining is not allowed even a request for 0 answers RESULT_FAIL, but the switch
    // still ends up off. update relies on this to turn the other channel off.
    if (cfg_wave_combine_allowed() == 0) {
        if (combine_switch == 1) {
            // A switch that goes off here takes the hardware with it.
            combine_switch = 0;
            drv().set_wave_combine(channel, 0);
        }
        return RESULT_FAIL;
    }
    // The switch is stored first because align_load asks whether any switch is on. Going on, this
    // channel's load wins; going off, it takes the load of the other channel, if that one still
    // combines.
    combine_switch = on;
    align_load(combine_switch == 1);
    apply_amps();
    return RESULT_OK;
}

void cfg_wave_combine_main_t::align_load(bool from_this)
{
    if (cfg_wave_combine_any_on() == 0) {
        return;
    }
    cfg_bswv_main_t* own = cfg_main_get_bswv(channel);
    cfg_bswv_main_t* other = cfg_main_get_bswv(other_ch());
    // Equal loads are left alone. With 50 here and 75 there, from_this sets the other to 50;
    // otherwise this channel goes to 75.
    if (own->get_load() == other->get_load()) {
        return;
    }
    int load = from_this ? own->get_load() : other->get_load();
    (from_this ? other : own)->set_load(&load);
}

void cfg_wave_combine_main_t::apply_amps()
{
    drv().set_wave_combine(channel, combine_switch);
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    // With amplitude coupling on, a channel that is not the basic one has the other, basic channel
    // set first and its own amplitude after it.
    if (coupling->get_switch(CFG_COUPLING_AMP) == 1 && coupling->get_basic_ch() != channel) {
        cfg_bswv_main_t* other = cfg_main_get_bswv(other_ch());
        other->set_amp(cfg_base(amp_of(other)));
    }
    cfg_bswv_main_t* own = cfg_main_get_bswv(channel);
    // The amplitude is set to the value it already has, so that setting it runs again with the new
    // switch in force.
    own->set_amp(cfg_base(amp_of(own)));
}

void cfg_wave_combine_main_t::update()
{
    if (cfg_wave_combine_allowed() == 0) {
        combine_switch = 0;
        // The other object finds combining disallowed too, so it clears its own switch and its
        // hardware. This channel's hardware follows at the driver call below.
        cfg_main_get_wave_combine(other_ch())->set_switch(0);
    }
    drv().set_wave_combine(channel, combine_switch);
    align_load(true);
    send_scale();
}

void cfg_wave_combine_main_t::send_scale()
{
    if (cfg_wave_combine_any_on() == 0) {
        return;
    }
    cfg_bswv_main_t* b1 = cfg_main_get_bswv(0);
    cfg_bswv_main_t* b2 = cfg_main_get_bswv(1);
    double scale = 0.0;
    // The scale is the first channel's share of the summed amplitude, whichever channel sends it:
    // 3 and 1 give 0.75. A DC channel has no share, and two DC channels give 0 because the first
    // is tested first.
    if (is_dc(b1)) {
        scale = 0.0;
    } else if (is_dc(b2)) {
        scale = 1.0;
    } else {
        const double a1 = amp_of(b1);
        const double sum = a1 + amp_of(b2);
        // Written as a negation so that a NaN sum is turned away as well.
        if (!(sum > 0.0)) {
            return;  // no ratio of two silent channels: the scale in force stays
        }
        scale = a1 / sum;
    }
    drv().set_wave_combine_ratio(channel, scale);
}

int cfg_wave_combine_main_t::check_amp()
{
    if (cfg_wave_combine_any_on() == 0) {
        return RESULT_OK;
    }
    cfg_bswv_main_t* c = cfg_main_get_bswv(channel);
    cfg_bswv_main_t* o = cfg_main_get_bswv(other_ch());
    // The tighter limit of the two channels applies to both.
    const double max_a = std::min(c->get_max_amp(), o->get_max_amp());
    const double min_a = std::max(c->get_min_amp(), o->get_min_amp());
    double a = amp_of(c);
    double b = amp_of(o);
    if (is_dc(c)) {
        return RESULT_OK;
    }
    if (is_dc(o)) {
        int rc = cfg_range_clamp(max_a, min_a, &a);
        c->store_amp(a);
        return rc;
    }
    int rc = RESULT_OK;
    // This channel gives way first. With limits 10 and 1, 8 beside 5 becomes 5. Beside 9.5 only
    // 0.5 would be left, below the minimum, so this one gets 1 and the other drops to 9. A partner
    // above 10 gives the same 1 and 9.
    if (a > max_a - b) {
        if (b <= max_a) {
            a = max_a - b;
            if (a < min_a) {
                b = max_a - min_a;
                a = min_a;
            }
        } else {
            b = max_a - min_a;
            a = min_a;
        }
        rc = RESULT_ABOVE_MAX;
    }
    // A tracking master must end up equal to its partner. With a limit of 10, 7 beside 4 is first
    // cut to 6, and as that still differs both become 5.
    if (is_track_master(channel) && a != b) {
        a = max_a / 2;
        b = max_a / 2;
        rc = RESULT_ABOVE_MAX;
    }
    // A clamp with nothing negative to report does not wipe out an RESULT_ABOVE_MAX set earlier.
    rc = keep_negative(rc, cfg_range_clamp(max_a, min_a, &a));
    rc = keep_negative(rc, cfg_range_clamp(max_a, min_a, &b));
    c->store_amp(a);
    o->store_amp(b);
    return rc;
}

int cfg_wave_combine_main_t::check_offset()
{
    if (cfg_wave_combine_any_on() == 0) {
        return RESULT_OK;
    }
    cfg_bswv_main_t* c = cfg_main_get_bswv(channel);
    cfg_bswv_main_t* o = cfg_main_get_bswv(other_ch());
    double max_f = std::min(c->get_max_offset(), o->get_max_offset());
    double min_f = std::max(c->get_min_offset(), o->get_min_offset());
    // Ranges that do not overlap leave 0 as the only offset for both.
    if (max_f < min_f) {
        max_f = 0;
        min_f = 0;
    }
    double x = offset_of(c);
    double y = offset_of(o);
    int rc = RESULT_OK;
    // Only this channel moves. With a range of -5 to 5, 4 beside 3 becomes 2, and -4 beside -3
    // becomes -2.
    if (x > max_f - y) {
        x = max_f - y;
        rc = RESULT_ABOVE_MAX;
    } else if (x < min_f - y) {
        x = min_f - y;
        rc = RESULT_BELOW_MIN;
    }
    if (is_track_master(channel) && x != y) {
        // The mean keeps the sum just checked: 2 and 3 become 2.5 each.
        x = (x + y) / 2;
        y = x;
        rc = RESULT_ABOVE_MAX;
    }
    rc = keep_negative(rc, cfg_range_clamp(max_f, min_f, &x));
    rc = keep_negative(rc, cfg_range_clamp(max_f, min_f, &y));
    c->store_offset(x);
    o->store_offset(y);
    return rc;
}

int cfg_wave_combine_main_t::check_coupled_amp_ratio(double ratio, double* value, double* partner)
{
    cfg_bswv_main_t* c = cfg_main_get_bswv(channel);
    const double m = c->get_max_amp();
    if (cfg_wave_combine_any_on() == 0 || *value + *partner <= m) {
        return RESULT_OK;
    }
    // The ratio is the other channel's amplitude over the basic one's. With a maximum of 10 and a
    // ratio of 4 the basic channel gets 2 and the other 8. Only this channel's value is stored;
    // the partner's goes back through the pointer.
    const bool base = cfg_main_get_coupling()->get_basic_ch() == channel;
    *value = base ? m / (ratio + 1) : m * ratio / (ratio + 1);
    *partner = base ? m * ratio / (ratio + 1) : m / (ratio + 1);
    c->store_amp(*value);
    return RESULT_ABOVE_MAX;
}

int cfg_wave_combine_main_t::check_coupled_amp_dev(double dev, double* value, double* partner)
{
    cfg_bswv_main_t* c = cfg_main_get_bswv(channel);
    const double m = c->get_max_amp();
    if (cfg_wave_combine_any_on() == 0 || *value + *partner <= m) {
        return RESULT_OK;
    }
    // The deviation is the other channel's amplitude less the basic one's: a maximum of 10 and a
    // deviation of 2 give 4 for the basic channel and 6 for the other.
    const bool base = cfg_main_get_coupling()->get_basic_ch() == channel;
    *value = base ? (m - dev) / 2 : (m + dev) / 2;
    *partner = base ? (m + dev) / 2 : (m - dev) / 2;
    c->store_amp(*value);
    return RESULT_ABOVE_MAX;
}

void cfg_wave_combine_main_t::save(const std::string& path)
{
    cfg_keys_save(path, key_prefix, kRows, std::array<cfg_key_field_t, 1>{&combine_switch});
}

void cfg_wave_combine_main_t::load(const std::string& path)
{
    // Only the member is filled; the driver hears of a loaded switch when update runs.
    cfg_keys_load(path, key_prefix, kRows, std::array<cfg_key_field_t, 1>{&combine_switch});
}

// ---------------------------------------------------------------------------

int cfg_wave_combine_allowed()
{
    cfg_bswv_main_t* b1 = cfg_main_get_bswv(0);
    cfg_bswv_main_t* b2 = cfg_main_get_bswv(1);
    // Square waves stand in the way unless both channels support combining them; one channel's
    // support is not enough. Without it, a square on either channel gives 0.
    if (b1->get_square_wave_combine_support() != 0 && b2->get_square_wave_combine_support() != 0) {
        return 1;
    }
    return (b1->get_wave_type() == CFG_WAVE_SQUARE || b2->get_wave_type() == CFG_WAVE_SQUARE) ? 0 : 1;
}

int cfg_wave_combine_any_on()
{
    return (cfg_main_get_wave_combine(0)->get_switch() == 1 || cfg_main_get_wave_combine(1)->get_switch() == 1) ? 1
                                                                                                                : 0;
}

double cfg_wave_combine_sum_amp()
{
    double sum = 0;
    for (int ch = 0; ch < 2; ++ch) {
        cfg_bswv_main_t* b = cfg_main_get_bswv(ch);
        // DC is left out here but not in the offset sum below, where its level counts.
        if (!is_dc(b)) {
            sum += amp_of(b);
        }
    }
    return sum;
}

double cfg_wave_combine_sum_offset() { return offset_of(cfg_main_get_bswv(0)) + offset_of(cfg_main_get_bswv(1)); }
