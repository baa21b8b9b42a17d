/*
 * Switches off whichever feature stands in the way when another one is switched on or a channel
 * enters a new run mode. The setter hooks ignore values that mean off and pass the rest to
 * resolve, which asks find_conflict about channel 0 and then channel 1, and switches the first hit
 * off with a notice. on_wave_switch goes its own way: it takes a snapshot of both channels,
 * decides whether the changed channel claims anything, and clears the other channel directly.
 * Nothing is remembered between calls; the features' own objects hold the state.
 */
#include "cfg/mode/interlock/cfg_mode_interlock.h"

#include <glog/logging.h>

#include "cfg/channel/cfg_wv_main.h"
#include "cfg/mode/burst/cfg_burst_main.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/mode/mod/cfg_mod_main.h"
#include "cfg/mode/sweep/cfg_sweep_main.h"
#include "cfg/mode/sync/cfg_sync_main.h"
#include "cfg/root/cfg_access.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

constexpr int kSourceExternal = 1;
constexpr int kSourceInternal = 0;
constexpr int kBurstTrigOff = 2;

// A channel without an object counts as having no run mode, so none of its mode features is seen
// as active.
int run_mode_of(int ch)
{
    cfg_wv_main_t* w = cfg_main_get_channel(ch);
    return w ? w->get_wave_switch() : CFG_WAVE_SWITCH_NONE;
}

bool tracking_on()
{
    cfg_coupling_main_t* c = cfg_main_get_coupling();
    return c->is_track_master(c->get_basic_ch()) == 1;
}

// Whether the feature of that kind is active on the channel.
bool active(int ch, int kind)
{
    // A stored source or trigger setting counts only while the channel is in the matching run
    // mode; in another mode it is dormant and this answers false.
    int mode = run_mode_of(ch);
    switch (kind) {
    case CFG_INTERLOCK_MOD_SOURCE:
        return mode == CFG_WAVE_SWITCH_MOD && cfg_main_get_mod(ch)->get_source() == kSourceExternal;
    case CFG_INTERLOCK_SYNC:
        // There is one sync object for both channels, so ch plays no part here.
        return cfg_main_get_sync()->get_state() == 1;
    case CFG_INTERLOCK_SWEEP_SOURCE:
        return mode == CFG_WAVE_SWITCH_SWEEP && cfg_main_get_sweep(ch)->get_source() == kSourceExternal;
    case CFG_INTERLOCK_SWEEP_TRIG_OUT:
        return mode == CFG_WAVE_SWITCH_SWEEP && cfg_main_get_sweep(ch)->get_trig_out() == 1;
    case CFG_INTERLOCK_BURST_SOURCE:
        return mode == CFG_WAVE_SWITCH_BURST && cfg_main_get_burst(ch)->get_source() == kSourceExternal;
    case CFG_INTERLOCK_BURST_TRIG_OUT:
        return mode == CFG_WAVE_SWITCH_BURST && cfg_main_get_burst(ch)->get_trig_out() != kBurstTrigOff;
    default:
        return false;
    }
}

}  // namespace

int cfg_mode_interlock_t::on_mod_source(int ch, int source)
{
    // While tracking is on, an external modulation source claims nothing; on_wave_switch follows
    // the same rule.
    if (source == kSourceExternal && !tracking_on()) {
        resolve(ch, CFG_INTERLOCK_MOD_SOURCE);
    }
    return 1;
}

int cfg_mode_interlock_t::on_sync_state(int ch, int state)
{
    if (state == 1) {
        resolve(ch, CFG_INTERLOCK_SYNC);
    }
    return 1;
}

int cfg_mode_interlock_t::on_sweep_source(int ch, int source)
{
    if (source == kSourceExternal) {
        resolve(ch, CFG_INTERLOCK_SWEEP_SOURCE);
    }
    return 1;
}

int cfg_mode_interlock_t::on_sweep_trig_out(int ch, int on)
{
    if (on == 1) {
        resolve(ch, CFG_INTERLOCK_SWEEP_TRIG_OUT);
    }
    return 1;
}

int cfg_mode_interlock_t::on_burst_source(int ch, int source)
{
    if (source == kSourceExternal) {
        resolve(ch, CFG_INTERLOCK_BURST_SOURCE);
    }
    return 1;
}

int cfg_mode_interlock_t::on_burst_trig_out(int ch, int trig_out)
{
    if (trig_out != kBurstTrigOff) {
        resolve(ch, CFG_INTERLOCK_BURST_TRIG_OUT);
    }
    return 1;
}

// Later tests overwrite earlier ones, so a trigger output outranks an external source, which
// outranks sync. With sync on and channel e sweeping from an external source with its trigger
// output on, k = CFG_INTERLOCK_MOD_SOURCE passes through all three and answers
// CFG_INTERLOCK_SWEEP_TRIG_OUT.
int cfg_mode_interlock_t::find_conflict(int s, int e, int k)
{
    int r = CFG_INTERLOCK_NONE;
    // The sync channel is not compared with e, so a sync that is on is found whichever channel is
    // asked about.
    if (cfg_main_get_sync()->get_state() == 1 && k != CFG_INTERLOCK_SYNC) {
        r = CFG_INTERLOCK_SYNC;
    }
    switch (run_mode_of(e)) {
    case CFG_WAVE_SWITCH_SWEEP: {
        cfg_sweep_main_t* sweep = cfg_main_get_sweep(e);
        // External sweep and burst sources tolerate each other: a burst source set to external on
        // channel 0 leaves an external sweep on channel 1 alone.
        if (sweep->get_source() == kSourceExternal && k != CFG_INTERLOCK_SWEEP_SOURCE &&
            k != CFG_INTERLOCK_BURST_SOURCE) {
            r = CFG_INTERLOCK_SWEEP_SOURCE;
        }
        // Only the feature just switched on is exempt, not its kind: for s = 0 the trigger output
        // of channel 0 is passed over, while that of channel 1 is a conflict.
        if (sweep->get_trig_out() == 1 && !(e == s && k == CFG_INTERLOCK_SWEEP_TRIG_OUT)) {
            r = CFG_INTERLOCK_SWEEP_TRIG_OUT;
        }
        break;
    }
    case CFG_WAVE_SWITCH_BURST: {
        cfg_burst_main_t* burst = cfg_main_get_burst(e);
        if (burst->get_source() == kSourceExternal && k != CFG_INTERLOCK_SWEEP_SOURCE &&
            k != CFG_INTERLOCK_BURST_SOURCE) {
            r = CFG_INTERLOCK_BURST_SOURCE;
        }
        if (burst->get_trig_out() != kBurstTrigOff && !(e == s && k == CFG_INTERLOCK_BURST_TRIG_OUT)) {
            r = CFG_INTERLOCK_BURST_TRIG_OUT;
        }
        break;
    }
    case CFG_WAVE_SWITCH_MOD:
        // Both channels may take their modulation from the external input at once, so the same
        // kind is no conflict.
        if (cfg_main_get_mod(e)->get_source() == kSourceExternal && k != CFG_INTERLOCK_MOD_SOURCE) {
            r = CFG_INTERLOCK_MOD_SOURCE;
        }
        break;
    default:
        break;
    }
    return r;
}

// Handles at most one conflict per call and stops there, even if the switch-off was refused.
void cfg_mode_interlock_t::resolve(int s, int k)
{
    for (int e = 0; e < 2; ++e) {
        int r = find_conflict(s, e, k);
        if (r == CFG_INTERLOCK_NONE) {
            continue;
        }
        // A switch-off the feature's own setter refused is not reported as
        // done: the UI would show a state the instrument is not in.
        if (switch_off(e, r) == 1) {
            cfg_main_send_ch_info(e, r, 0);
        } else {
            LOG(WARNING) << "interlock: switching off kind " << r << " on channel " << e
                         << " was refused; kind " << k << " on channel " << s << " shares it";
        }
        return;
    }
}

// The values set here are the ones the hooks ignore, so a setter that calls its hook does not
// start another round of resolve.
int cfg_mode_interlock_t::switch_off(int ch, int kind)
{
    switch (kind) {
    case CFG_INTERLOCK_MOD_SOURCE:
        cfg_main_get_mod(ch)->set_source(kSourceInternal);
        break;
    case CFG_INTERLOCK_SYNC:
        cfg_main_get_sync()->set_state(0);
        break;
    case CFG_INTERLOCK_SWEEP_SOURCE:
        cfg_main_get_sweep(ch)->set_source(kSourceInternal);
        break;
    case CFG_INTERLOCK_SWEEP_TRIG_OUT:
        cfg_main_get_sweep(ch)->set_trig_out(0);
        break;
    case CFG_INTERLOCK_BURST_SOURCE:
        cfg_main_get_burst(ch)->set_source(kSourceInternal);
        break;
    case CFG_INTERLOCK_BURST_TRIG_OUT:
        cfg_main_get_burst(ch)->set_trig_out(kBurstTrigOff);
        break;
    default:
        return 0;
    }
    // The result comes from reading the state again, not from what the setter answered.
    return active(ch, kind) ? 0 : 1;
}

int cfg_mode_interlock_t::on_wave_switch(int a)
{
    const int b = a == 0 ? 1 : 0;
    // Everything is read once, before anything changes.
    const int mode_a = run_mode_of(a);
    const int mode_b = run_mode_of(b);
    cfg_sync_main_t* sync = cfg_main_get_sync();
    const bool sync_on = sync->get_state() == 1;
    const int sync_ch = sync->get_ch();
    const bool track = tracking_on();
    const bool a_mod_ext = cfg_main_get_mod(a)->get_source() == kSourceExternal;
    const bool a_sweep_ext = cfg_main_get_sweep(a)->get_source() == kSourceExternal;
    const bool a_sweep_trig = cfg_main_get_sweep(a)->get_trig_out() == 1;
    const bool a_burst_ext = cfg_main_get_burst(a)->get_source() == kSourceExternal;
    const bool a_burst_trig = cfg_main_get_burst(a)->get_trig_out() != kBurstTrigOff;
    const bool b_mod_ext = cfg_main_get_mod(b)->get_source() == kSourceExternal;
    const bool b_sweep_ext = cfg_main_get_sweep(b)->get_source() == kSourceExternal;
    const bool b_sweep_trig = cfg_main_get_sweep(b)->get_trig_out() == 1;
    const bool b_burst_ext = cfg_main_get_burst(b)->get_source() == kSourceExternal;
    const bool b_burst_trig = cfg_main_get_burst(b)->get_trig_out() != kBurstTrigOff;

    // Tells whether channel a, in its new mode, uses anything shared; if not, the other channel
    // keeps all it has.
    bool claims = false;
    switch (mode_a) {
    case CFG_WAVE_SWITCH_NONE:
        claims = sync_on && sync_ch == a;
        break;
    case CFG_WAVE_SWITCH_MOD:
        claims = (sync_on && sync_ch == a) || (a_mod_ext && !track);
        break;
    case CFG_WAVE_SWITCH_SWEEP:
        // Tracking lifts the claim on the external input but not the one on the trigger output.
        claims = (a_sweep_ext && !track) || a_sweep_trig;
        break;
    case CFG_WAVE_SWITCH_BURST:
        claims = (a_burst_ext && !track) || a_burst_trig;
        break;
    default:
        break;
    }
    if (!claims) {
        return 1;
    }
    // External sweep and burst sources share the input with each other.
    const bool a_shares_input = (mode_a == CFG_WAVE_SWITCH_SWEEP && a_sweep_ext) ||
                                (mode_a == CFG_WAVE_SWITCH_BURST && a_burst_ext);
    switch (mode_b) {
    case CFG_WAVE_SWITCH_NONE:
        // Sync belongs to one channel, so if a claimed through sync this cannot hold; it applies
        // when a claims through an external source or a trigger output.
        if (sync_on && sync_ch == b) {
            sync->set_state(0);
        }
        break;
    case CFG_WAVE_SWITCH_MOD:
        if (sync_on && sync_ch == b) {
            sync->set_state(0);
        }
        // Two external modulation sources may stay together; b goes back to internal only when a
        // uses something else.
        if (b_mod_ext && !track && !(mode_a == CFG_WAVE_SWITCH_MOD && a_mod_ext)) {
            cfg_main_get_mod(b)->set_source(kSourceInternal);
        }
        break;
    case CFG_WAVE_SWITCH_SWEEP:
        // If a has just entered burst with an external source and b sweeps from the external input
        // with its trigger output on, b keeps its source here and loses only the trigger output
        // below.
        if (b_sweep_ext && !track && !a_shares_input) {
            cfg_main_get_sweep(b)->set_source(kSourceInternal);
        }
        if (b_sweep_trig) {
            cfg_main_get_sweep(b)->set_trig_out(0);
        }
        break;
    case CFG_WAVE_SWITCH_BURST:
        if (b_burst_ext && !track && !a_shares_input) {
            cfg_main_get_burst(b)->set_source(kSourceInternal);
        }
        if (b_burst_trig) {
            cfg_main_get_burst(b)->set_trig_out(kBurstTrigOff);
        }
        break;
    default:
        break;
    }
    return 1;
}
