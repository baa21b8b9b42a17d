/*
 * Keeps the timing, frequency range and trigger settings of one channel's sweep and programs them
 * into the driver. Most setters check or clamp their argument, store it and end in apply(), which
 * sends the whole sweep from the stored fields. The centre is not stored here but read from the
 * carrier, so a new start or stop goes through derive_and_apply(), which moves the carrier. That
 * frequency set can lead back into update(), which recomputes start and stop from the carrier and
 * the span, so the span has to be right before the carrier moves.
 */
#include "cfg/mode/sweep/cfg_sweep_main.h"

#include <glog/logging.h>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/channel/cfg_wv_main.h"
#include "cfg/instrument/panel/cfg_led.h"
#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/limits/cfg_limit_data_xml.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/mode/interlock/cfg_mode_interlock.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/task/cfg_msg.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

drv_if_t& drv() { return drv_if_t::get_instance(); }

// Both ends are included: listed(2, 2) is true, listed(3, 2) and listed(-1, 2) are false.
bool listed(int value, int highest) { return value >= 0 && value <= highest; }

int refuse(int ch, const char* what, int value)
{
    LOG(WARNING) << "sweep of channel " << ch << ": " << what << " " << value << " refused";
    return RESULT_INVALID_PARAM;
}

}  // namespace

void cfg_sweep_main_t::init(int ch)
{
    channel = ch;
    keys.table.set_defaults(key_fields());
    cfg_limit_data_t& limits = cfg_limit_data_instance();
    double v = 0;
    // The condition runs the getter before v is read, so v holds the limit by the time it is
    // chosen.
    max_time = limits.get_sweep_max_time(v, ch) < 0 ? 500 : v;
    min_time = limits.get_sweep_min_time(v, ch) < 0 ? 0.001 : v;
    keys.init(ch);
}

void cfg_sweep_main_t::set_channel(int ch)
{
    channel = ch;
    keys.set_channel(ch);
}

// These are addresses of this object's own members, built anew at each call, so a copied object
// never works on the fields of its source. The state is not among them and is neither saved nor
// loaded.
cfg_sweep_xml_t::fields_t cfg_sweep_main_t::key_fields()
{
    return {&time, &start_frq, &stop_frq, &span_frq, &source.value, &extern_trig_edge, &trig_out.value, &sweep_mode,
            &direction};
}

void cfg_sweep_main_t::save(const std::string& path)
{
    keys.table.save(path, key_fields());
}

// Loading fills the fields only; the sweep is not applied here.
void cfg_sweep_main_t::load(const std::string& path)
{
    keys.table.load(path, key_fields());
}

// --- state and hardware ----------------------------------------------------

template <typename change_t>
void cfg_sweep_main_t::bracketed(bool changed, change_t change)
{
    // The change runs in either case; only the bracket depends on changed. Setting the same value
    // again therefore still programs the hardware, but without change_begin and change_end.
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    if (changed) {
        coupling->change_begin();
    }
    change();
    if (changed) {
        coupling->change_end();
    }
}

int cfg_sweep_main_t::set_state(int on)
{
    if (!listed(on, 1)) {
        return refuse(channel, "state", on);
    }
    // Compared before the lambda stores the new state, since afterwards the two would be equal.
    const bool changed = on != state;
    bracketed(changed, [&] {
        state = on;
        // The LEDs show the run mode, which changes only with the state.
        if (changed) {
            cfg_main_get_led()->update_mode_leds();
        }
        apply();
        drv().take_effect();
    });
    return RESULT_OK;
}

void cfg_sweep_main_t::apply()
{
    // Counted in the off branch too, so derive_and_apply sees every pass through here.
    ++applies;
    // With the sweep off, the stored settings are not sent. A time set now reaches the driver when
    // set_state(1) applies the sweep.
    if (state == 0) {
        drv().set_sweep_state(channel, 0);
        drv_ch_dds_reset(channel);
        return;
    }
    cfg_bswv_main_t* carrier = cfg_main_get_bswv(channel);
    cfg_wv_main_t* wave = cfg_main_get_channel(channel);
    unit_value_t centre{};
    unit_value_t phase{};
    carrier->get_frq(&centre);
    carrier->get_phase(&phase);
    drv().set_sweep_edge(channel, extern_trig_edge);
    drv().set_sweep_source(channel, get_source());
    // The trigger output is sent as on only while the channel's switch is 1; trig_out keeps the
    // setting meanwhile.
    drv().set_sweep_trig_out(channel, wave->get_ch_switch() == 1 ? get_trig_out() : 0);
    drv().set_sweep_time(channel, time.value);
    drv().set_sweep_frq(channel, centre.value, span_frq.value, phase.value);
    drv().set_sweep_mode(channel, sweep_mode, direction, start_frq.value, stop_frq.value);
    // Switched on after the parameters above have been sent.
    drv().set_sweep_state(channel, 1);
    carrier->output(0);
}

double cfg_sweep_main_t::get_max_span() const
{
    cfg_bswv_main_t* carrier = cfg_main_get_bswv(channel);
    unit_value_t c{};
    carrier->get_frq(&c);
    const double max = carrier->get_max_frq();
    if (c.value <= carrier->get_min_frq()) {
        return 0;
    }
    // Twice the distance to the nearer end, taking 0 as the lower one. With a maximum of 60 MHz, a
    // carrier at 40 MHz allows 2 * (60 - 40) = 40 MHz, and one at 10 MHz allows 20 MHz. In the
    // lower half start can come out as 0, so callers still clamp it to the minimum.
    return c.value > max * 0.5 ? 2 * (max - c.value) : 2 * c.value;
}

void cfg_sweep_main_t::update()
{
    if (state == 0) {
        return;
    }
    cfg_bswv_main_t* carrier = cfg_main_get_bswv(channel);
    unit_value_t c{};
    carrier->get_frq(&c);
    // The span is cut first because both ends are derived from it. The smaller span is stored and
    // does not grow back when the carrier returns.
    cfg_range_clamp(get_max_span(), 0, &span_frq.value);
    start_frq = cfg_base(c.value - span_frq.value / 2);
    stop_frq = cfg_base(c.value + span_frq.value / 2);
    // Start is settled first because it is the lower bound for stop in the next line.
    cfg_range_clamp(stop_frq.value, carrier->get_min_frq(), &start_frq.value);
    cfg_range_clamp(carrier->get_max_frq(), start_frq.value, &stop_frq.value);
    apply();
}

void cfg_sweep_main_t::derive_and_apply()
{
    // Stored before the carrier moves, because update() derives both ends from it. With 500 to
    // 1500 Hz and start set to 700, the span is 800 and the carrier 1100, so update() finds 700
    // and 1500 again. With the old span of 1000 it would give 600 and 1600.
    span_frq = cfg_base(stop_frq.value - start_frq.value);
    // While the sweep is on, the carrier's frequency set applies it through
    // update; otherwise it is applied here.
    const unsigned long before = applies;
    cfg_main_get_bswv(channel)->set_frq(cfg_base((start_frq.value + stop_frq.value) * 0.5));
    if (applies == before || !cfg_skip_repeated_applies()) {
        apply();
    }
}

// --- values ----------------------------------------------------------------

int cfg_sweep_main_t::set_time(unit_value_t* value)
{
    // A clamped value is still stored and applied; rc only reports the clamp. Just the invalid
    // result leaves early.
    int rc = cfg_range_clamp(max_time, min_time, &value->value);
    if (rc == RESULT_INVALID_PARAM) {
        return rc;
    }
    time = cfg_base(value->value);
    *value = time;
    apply();
    return rc;
}

int cfg_sweep_main_t::set_start_frq(unit_value_t* value)
{
    // Start cannot pass stop. To move 500 to 1500 Hz up to 2000 to 3000 Hz, set stop first; a
    // start of 2000 set first would be clamped to 1500.
    int rc = cfg_range_clamp(stop_frq.value, cfg_main_get_bswv(channel)->get_min_frq(), &value->value);
    if (rc == RESULT_INVALID_PARAM) {
        return rc;
    }
    start_frq = cfg_base(value->value);
    *value = start_frq;
    derive_and_apply();
    return rc;
}

int cfg_sweep_main_t::set_stop_frq(unit_value_t* value)
{
    // Stop cannot fall below start, so moving the range down needs start set first.
    int rc = cfg_range_clamp(cfg_main_get_bswv(channel)->get_max_frq(), start_frq.value, &value->value);
    if (rc == RESULT_INVALID_PARAM) {
        return rc;
    }
    stop_frq = cfg_base(value->value);
    *value = stop_frq;
    derive_and_apply();
    return rc;
}

int cfg_sweep_main_t::set_span_frq(unit_value_t* value)
{
    int rc = cfg_range_clamp(get_max_span(), 0, &value->value);
    if (rc == RESULT_INVALID_PARAM) {
        return rc;
    }
    span_frq = cfg_base(value->value);
    *value = span_frq;
    cfg_bswv_main_t* carrier = cfg_main_get_bswv(channel);
    unit_value_t c{};
    carrier->get_frq(&c);
    // The carrier stays where it is and both ends move around it, so the result is applied
    // directly and not through derive_and_apply().
    double start = c.value - span_frq.value / 2;
    cfg_range_clamp(stop_frq.value, carrier->get_min_frq(), &start);
    start_frq = cfg_base(start);
    double stop = c.value + span_frq.value / 2;
    cfg_range_clamp(carrier->get_max_frq(), start_frq.value, &stop);
    stop_frq = cfg_base(stop);
    apply();
    return rc;
}

int cfg_sweep_main_t::set_center_frq(unit_value_t value)
{
    int rc = cfg_main_get_bswv(channel)->set_frq(value);
    // Runs whatever the frequency set returned. While the sweep is off, start and stop keep their
    // values, because update() returns early.
    apply();
    return rc;
}

void cfg_sweep_main_t::get_center_frq(unit_value_t* out) const { cfg_main_get_bswv(channel)->get_frq(out); }

// --- enumerations ----------------------------------------------------------

int cfg_sweep_main_t::set_source(int s)
{
    if (!listed(s, CFG_SWEEP_SOURCE_MAN)) {
        return refuse(channel, "source", s);
    }
    bracketed(s != get_source(), [&] {
        mode_source_set(&source, s);
        // Told after the new source is stored and before apply(), which then sends the fields as
        // the interlock leaves them.
        cfg_main_get_mode_interlock()->on_sweep_source(channel, s);
        apply();
        drv().take_effect();
    });
    return RESULT_OK;
}

int cfg_sweep_main_t::set_extern_trig_edge(int edge)
{
    if (!listed(edge, 1)) {
        return refuse(channel, "edge", edge);
    }
    extern_trig_edge = edge;
    // Neither bracketed nor committed here; the caller gives the take-effect strobe.
    apply();
    return RESULT_OK;
}

int cfg_sweep_main_t::set_trig_out(int on)
{
    if (!listed(on, 1)) {
        return refuse(channel, "trigger output", on);
    }
    sweep_trig_out_set(&trig_out, on);
    cfg_main_get_mode_interlock()->on_sweep_trig_out(channel, on);
    // Sends this one setting instead of the whole sweep, also while the sweep is off.
    drv().set_sweep_trig_out(channel, cfg_main_get_channel(channel)->get_ch_switch() == 1 ? on : 0);
    return RESULT_OK;
}

int cfg_sweep_main_t::set_sweep_mode(int mode)
{
    if (!listed(mode, CFG_SWEEP_MODE_LOG)) {
        return refuse(channel, "mode", mode);
    }
    // Unlike set_source, the lambda does not commit; that is left to the caller.
    bracketed(mode != sweep_mode, [&] {
        sweep_mode = mode;
        apply();
    });
    return RESULT_OK;
}

int cfg_sweep_main_t::set_direction(int d)
{
    if (!listed(d, CFG_SWEEP_DIRECTION_DOWN)) {
        return refuse(channel, "direction", d);
    }
    bracketed(d != direction, [&] {
        direction = d;
        apply();
    });
    return RESULT_OK;
}

// Neither trigger tests the state, and both need a take-effect strobe from the caller.
void cfg_sweep_main_t::manual_trigger() { drv().sweep_manual_trigger(channel); }

void cfg_sweep_main_t::manual_trigger_both() { drv().sweep_manual_trigger_both(); }
