/*
 * Keeps one channel's run mode, polarity and output switch, and brings them to the driver together
 * with the basic wave and the modulation, sweep and burst parts. Loading fills the fields without
 * output; apply then pushes them. A run mode change tells the interlock and the driver, switches
 * off the modes being left, and enters the new one if the wave type can carry it. Such groups of
 * changes run between mute_enter and mute_leave, whose shared count keeps the gate closed until
 * the outermost pair ends, so the calls must stay balanced.
 */
#include "cfg/channel/cfg_wv_main.h"

#include <glog/logging.h>

#include "cfg/instrument/panel/cfg_led.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/mode/interlock/cfg_mode_interlock.h"
#include "cfg/mode/sync/cfg_sync_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/root/cfg_lib_xml.h"
#include "core/result.h"

namespace {

drv_if_t& drv() { return drv_if_t::get_instance(); }

}  // namespace

void cfg_wv_main_t::init(int ch)
{
    set_ch(ch);
    run_mode = CFG_WAVE_SWITCH_NONE;
    reset_polarity();
    cfg_bswv_main_t::init(ch);
    mod.init(ch);
    sweep.init(ch);
    burst.init(ch);
    wave_combine.init(ch);
    xml.init(ch);
}

void cfg_wv_main_t::set_ch(int ch)
{
    channel = ch;
    cfg_bswv_main_t::set_ch(ch);
    mod.set_channel(ch);
    sweep.set_channel(ch);
    burst.set_channel(ch);
    wave_combine.set_channel(ch);
    xml.init(ch);
}

void cfg_wv_main_t::save(const std::string& path)
{
    cfg_bswv_main_t::save(path);
    mod.save(path);
    sweep.save(path);
    burst.save(path);
    wave_combine.save(path);
    xml.save_switch(path, run_mode);
    xml.save_polarity(path, polarity);
}

void cfg_wv_main_t::load(const std::string& path)
{
    int value = 0;
    if (xml.load_switch(path, &value) > 0) {
        // The stored number is checked before it replaces run_mode, because apply later passes the
        // field on. A refused value leaves the field as it was.
        if (value >= CFG_WAVE_SWITCH_MOD && value <= CFG_WAVE_SWITCH_NONE) {
            run_mode = value;
        } else {
            cfg_refuse_loaded(path, xml.get_switch_key(), value);
        }
    }
    cfg_bswv_main_t::load(path);
    mod.load(path);
    sweep.load(path);
    burst.load(path);
    wave_combine.load(path);
    if (xml.load_polarity(path, &value) > 0) {
        if (cfg_is_bit(value)) {
            polarity = value;
        } else {
            cfg_refuse_loaded(path, xml.get_polarity_key(), value);
        }
    }
}

void cfg_wv_main_t::apply()
{
    // This outer pair spans both steps. switch_mode raises the count from 1 to 2 and back to 1, so
    // its own leave does not open the gate before the polarity is out.
    mute_enter();
    set_wave_switch(run_mode);
    set_polarity(polarity);
    mute_leave();
    drv().set_output_state(channel, output_switch);
    cfg_main_get_led()->update_output_leds();
}

void cfg_wv_main_t::set_ch_switch(int on)
{
    int old = output_switch;
    output_switch = on;
    drv().set_output_state(channel, on);
    cfg_coupling_main_t* coupling = cfg_main_get_coupling();
    // The coupling bracket is opened just for a real change, but the settings are applied and
    // strobed even when the same state is set again.
    bool changed = old != on;
    if (changed) {
        coupling->change_begin();
    }
    apply();
    cfg_main_get_sync()->refresh();
    drv().take_effect();
    if (changed) {
        coupling->change_end();
    }
}

int cfg_wv_main_t::set_wave_switch(int mode)
{
    if (mode < CFG_WAVE_SWITCH_MOD || mode > CFG_WAVE_SWITCH_NONE) {
        LOG(WARNING) << "channel " << channel << ": run mode " << mode << " refused";
        return RESULT_INVALID_PARAM;
    }
    // Stored before the wave type is checked, so the interlock and the driver see the requested
    // mode even if entering it is then refused.
    run_mode = mode;
    cfg_main_get_mode_interlock()->on_wave_switch(channel);
    cfg_wave_switch_t state = static_cast<cfg_wave_switch_t>(mode);
    drv_ch_wave_state_set_run_mode(drv_get_ch_wave_state(), channel, &state);
    return switch_mode(mode);
}

int cfg_wv_main_t::switch_mode(int mode)
{
    mute_enter();
    // The modes being left go off before the new one is entered. For the mode "none" this switches
    // off all three.
    if (mode != CFG_WAVE_SWITCH_MOD) {
        mod.set_state(0);
    }
    if (mode != CFG_WAVE_SWITCH_SWEEP) {
        sweep.set_state(0);
    }
    if (mode != CFG_WAVE_SWITCH_BURST) {
        burst.set_state(0);
    }
    int rc = 0;
    switch (mode) {
    case CFG_WAVE_SWITCH_MOD:
        rc = enter_mod();
        break;
    case CFG_WAVE_SWITCH_SWEEP:
        rc = enter_sweep();
        break;
    case CFG_WAVE_SWITCH_BURST:
        rc = enter_burst();
        break;
    default:
        rc = enter_mode_none();
        break;
    }
    // The limits of the new run mode apply to the frequency.
    reapply_frq();
    mute_leave();
    return rc;
}

int cfg_wv_main_t::enter_mode_none()
{
    output_with_led();
    return RESULT_OK;
}

int cfg_wv_main_t::enter_mod()
{
    if (!mod_allowed(get_wave_type())) {
        return RESULT_REFUSED;
    }
    mod.set_state(1);
    output_with_led();
    return RESULT_OK;
}

int cfg_wv_main_t::enter_sweep()
{
    if (!sweep_allowed(get_wave_type())) {
        return RESULT_REFUSED;
    }
    sweep.set_state(1);
    output_with_led();
    return RESULT_OK;
}

int cfg_wv_main_t::enter_burst()
{
    if (!burst_allowed(get_wave_type())) {
        return RESULT_REFUSED;
    }
    burst.set_state(1);
    return RESULT_OK;
}

int cfg_wv_main_t::mod_allowed(int type) const
{
    switch (type) {
    case CFG_WAVE_SINE:
        // A sine with harmonics on cannot be modulated; the sweep and burst checks hold the same
        // rule.
        return get_harmonic_switch() == 1 ? 0 : 1;
    case CFG_WAVE_NOISE:
    case CFG_WAVE_DC:
        return 0;
    default:
        return 1;
    }
}

int cfg_wv_main_t::sweep_allowed(int type) const
{
    switch (type) {
    case CFG_WAVE_SINE:
        return get_harmonic_switch() == 1 ? 0 : 1;
    case CFG_WAVE_PULSE:
    case CFG_WAVE_NOISE:
    case CFG_WAVE_DC:
        return 0;
    default:
        return 1;
    }
}

int cfg_wv_main_t::burst_allowed(int type) const
{
    switch (type) {
    case CFG_WAVE_SINE:
        return get_harmonic_switch() == 1 ? 0 : 1;
    case CFG_WAVE_DC:
        return 0;
    default:
        return 1;
    }
}

void cfg_wv_main_t::set_polarity(int p)
{
    polarity = p;
    drv().set_polarity(channel, p);
    // The offset goes out again with the new polarity.
    unit_value_t offset{};
    get_offset(&offset);
    set_offset(offset);
}

int cfg_wv_main_t::set_current_basic_wave(int type)
{
    if (type < -1 || type > 30) {
        return 0;
    }
    if (cfg_wave_combine_any_on() && type == CFG_WAVE_SQUARE && get_square_wave_combine_support() == 0) {
        return 0;
    }
    bool carried = true;
    switch (run_mode) {
    case CFG_WAVE_SWITCH_MOD:
        carried = mod_allowed(type) == 1;
        break;
    case CFG_WAVE_SWITCH_SWEEP:
        carried = sweep_allowed(type) == 1;
        break;
    case CFG_WAVE_SWITCH_BURST:
        carried = burst_allowed(type) == 1;
        break;
    default:
        break;
    }
    // The run mode is left while the old wave type is still stored, before the new one is set. For
    // example, choosing a pulse during a sweep makes sweep_allowed answer 0, so the channel drops
    // to "none" first.
    if (!carried) {
        set_wave_switch(CFG_WAVE_SWITCH_NONE);
    }
    cfg_main_get_sync()->on_wave_change(channel, type);
    set_wave_type(type);
    // The three parts are updated after the type is stored, so they can work from the new wave.
    mod.update();
    sweep.update();
    burst.update();
    return 1;
}

int cfg_wv_main_t::is_output_active() const
{
    return (output_switch == 1 || cfg_wave_combine_any_on() == 1) ? 1 : 0;
}

void cfg_wv_main_t::mute_enter()
{
    // The gate is closed on the step from 0 to 1; deeper nesting merely counts.
    if (++mute_count == 1) {
        drv().set_output_gate(channel, 0);
    }
}

void cfg_wv_main_t::mute_leave()
{
    if (mute_count > 0) {
        --mute_count;
    } else {
        mute_count = 0;
    }
    if (mute_count == 0) {
        // The gate returns to the output switch, not simply to open, so a channel that is off
        // stays closed.
        drv().set_output_gate(channel, output_switch);
    }
}
