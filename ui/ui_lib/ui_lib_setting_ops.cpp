// The front panel's setting operations (ui_lib_setting_ops.h).
#include "ui/ui_lib/ui_lib_setting_ops.h"

#include <string.h>

#include <array>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/clock/cfg_clock_source_msg.h"
#include "cfg/instrument/counter/cfg_frq_counter_msg.h"
#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "cfg/instrument/system/cfg_scrnsvr_msg.h"
#include "cfg/mode/burst/cfg_burst_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "cfg/root/cfg_settings_save.h"
#include "cfg/types/cfg_mode_types.h"
#include "core/console_line.h"
#include "dev/dev_if.h"
#include "dev/dev_types.h"
#include "drv/panel/drv_lcd.h"

namespace {

// Reads, tests and changes the settings behind the panel's keys and menus through thin calls on
// the configuration and device layers. Channel settings go to the channel that is current at the
// moment of the call, unless a channel number is passed in. The toggle and cycle functions mostly
// share one path: read the value, let a rule name the next one, and write it through step_setting,
// which writes nothing when the rule refuses. Burst gating, source and cycle mode depend on one
// another, so their functions consult each other before a change. The selectors of the two
// channels are the only state kept here.
constexpr int kHighImpedance = 1000000;

// These four are values of a single switch per channel, so setting one mode replaces the mode
// before it. Zero means modulation, and the plain wave is 3, so a zero must not be read as "no
// mode".
constexpr int kRunModeMod = 0;
constexpr int kRunModeSweep = 1;
constexpr int kRunModeBurst = 2;
constexpr int kRunModeNone = 3;

// Gating and cycle mode are both coded 0 and 1, which is what lets the toggled rule step the
// gating.
constexpr int kBurstNcycle = 0;
constexpr int kBurstGated = 1;
constexpr int kCyclesCounted = 0;
constexpr int kCyclesInfinite = 1;

// Normal is 1 and inverted is 0, so the value cannot be read as an "inverted" flag.
constexpr int kPolarityNormal = 1;
constexpr int kPolarityInverted = 0;

// Asked afresh at each call, so after a channel change the next get or set already goes to the new
// channel.
int ch() { return cfg_if_get_current_ch(); }

// The step rules: the value that follows, or -1 when the value is not one
// the rule steps.
int toggled(int v) { return v == 0 ? 1 : v == 1 ? 0 : -1; }
// Steps 0 to 1, 1 to 2 and 2 back to 0. The range test matters for a failed read: without it -1
// would become (-1 + 1) % 3 = 0 and be written as a real setting.
int cycled(int v) { return v >= 0 && v <= 2 ? (v + 1) % 3 : -1; }

// Reads, steps and sets: 1 when it set something.
template <typename Set>
int step_setting(int value, int (*rule)(int), Set set)
{
    const int next = rule(value);
    // Catches a value outside the rule's range, including a negative answer from a failed read,
    // before anything is written.
    if (next < 0) {
        return 0;
    }
    set(next);
    // The set's own answer is dropped, so 1 says that a new value was handed over, not that the
    // configuration accepted it.
    return 1;
}

// For configuration calls that report failure by a negative number: 0 and above become 1, and -1
// becomes 0.
int not_negative(int result) { return result >= 0 ? 1 : 0; }

}  // namespace

// Burst gating.
int ui_lib_get_burst_ncycle_gated() { return cfg_if_get_burst_ncycle_gated(ch()); }
int ui_lib_set_burst_ncycle_gated(int gated) { return cfg_if_set_burst_ncycle_gated(ch(), gated); }
int ui_lib_set_burst_ncycle() { return ui_lib_set_burst_ncycle_gated(kBurstNcycle); }
int ui_lib_set_burst_gated() { return ui_lib_set_burst_ncycle_gated(kBurstGated); }
int ui_lib_check_burst_is_ncycle() { return ui_lib_get_burst_ncycle_gated() == kBurstNcycle ? 1 : 0; }
// A read that gives neither 0 nor 1 makes this check and the N-cycle check both answer 0. One of
// them being 0 does not prove the other.
int ui_lib_check_burst_is_gated() { return ui_lib_get_burst_ncycle_gated() == kBurstGated ? 1 : 0; }
int ui_lib_toggle_burst_ncycle_gated()
{
    return step_setting(ui_lib_get_burst_ncycle_gated(), toggled, ui_lib_set_burst_ncycle_gated);
}

// Burst gate polarity.
int ui_lib_get_burst_polarity() { return cfg_if_get_burst_polarity(ch()); }
int ui_lib_set_burst_polarity(int polarity) { return cfg_if_set_burst_polarity(ch(), polarity); }
// Positive is 1 and negative 0, whereas the edge settings below use 0 for rising and 1 for
// falling.
int ui_lib_check_burst_polarity_is_positive() { return ui_lib_get_burst_polarity() == 1 ? 1 : 0; }
int ui_lib_check_burst_polarity_is_negative() { return ui_lib_get_burst_polarity() == 0 ? 1 : 0; }
int ui_lib_toggle_burst_polarity()
{
    return step_setting(ui_lib_get_burst_polarity(), toggled, ui_lib_set_burst_polarity);
}

// Burst source.
int ui_lib_get_burst_source() { return cfg_if_get_burst_source(ch()); }
int ui_lib_set_burst_source(int source) { return cfg_if_set_burst_source(ch(), source); }
int ui_lib_check_burst_source_is_internal() { return ui_lib_get_burst_source() == CFG_BURST_SOURCE_INT ? 1 : 0; }
int ui_lib_check_burst_source_is_external() { return ui_lib_get_burst_source() == CFG_BURST_SOURCE_EXT ? 1 : 0; }
int ui_lib_check_burst_source_is_manual() { return ui_lib_get_burst_source() == CFG_BURST_SOURCE_MAN ? 1 : 0; }

namespace {

// Swaps the two values; any other value gives -1.
int swapped(int v, int a, int b) { return v == a ? b : v == b ? a : -1; }

// The source that follows, or -1 when the Source key changes nothing.
int next_burst_source(int gating, int source, int cycles)
{
    // A gated burst swaps between internal and external. From the manual source the answer is -1,
    // so the key does nothing.
    if (gating == kBurstGated) {
        return swapped(source, CFG_BURST_SOURCE_INT, CFG_BURST_SOURCE_EXT);
    }
    // A gating that is neither of the two, such as a failed read, leaves the source alone.
    if (gating != kBurstNcycle) {
        return -1;
    }
    // With counted cycles all three sources take turns. The step goes by number through 0, 1 and
    // 2, not by the named source codes.
    if (cycles == kCyclesCounted) {
        return cycled(source);
    }
    // Infinite cycles leave the internal source out, in line with ui_lib_set_burst_cycles_mode,
    // which moves an internal source to external. Should the source be internal all the same, the
    // key changes nothing.
    return cycles == kCyclesInfinite ? swapped(source, CFG_BURST_SOURCE_EXT, CFG_BURST_SOURCE_MAN) : -1;
}

}  // namespace

// Reads the three settings first and leaves the decision to next_burst_source, which works on
// those numbers alone and touches no configuration.
int ui_lib_step_burst_source()
{
    const int gating = ui_lib_get_burst_ncycle_gated();
    const int source = ui_lib_get_burst_source();
    const int cycles = ui_lib_get_burst_cycles_mode();
    const int next = next_burst_source(gating, source, cycles);
    if (next < 0) {
        return 0;
    }
    ui_lib_set_burst_source(next);
    return 1;
}

// Burst trigger output and external edge.
int ui_lib_get_burst_trig_out() { return cfg_if_get_burst_trig_out(ch()); }
int ui_lib_set_burst_trig_out(int mode) { return cfg_if_set_burst_trig_out(ch(), mode); }
int ui_lib_get_burst_ext_trigger_edge() { return cfg_if_get_burst_ext_trigger_edge(ch()); }
int ui_lib_set_burst_ext_trigger_edge(int edge) { return cfg_if_set_burst_ext_trigger_edge(ch(), edge); }
int ui_lib_check_burst_trig_out_is_rising() { return ui_lib_get_burst_trig_out() == 0 ? 1 : 0; }
int ui_lib_check_burst_trig_out_is_falling() { return ui_lib_get_burst_trig_out() == 1 ? 1 : 0; }
// The codes are 0 rising, 1 falling and 2 off, so the trigger key goes from rising to falling, to
// off and back to rising.
int ui_lib_check_burst_trig_out_is_off() { return ui_lib_get_burst_trig_out() == 2 ? 1 : 0; }

int ui_lib_step_burst_trigger()
{
    // One key serves two settings. With an external source it flips the edge of the incoming
    // trigger and leaves the trigger output untouched; with any other source it steps the output.
    if (ui_lib_check_burst_source_is_external() == 1) {
        return step_setting(ui_lib_get_burst_ext_trigger_edge(), toggled, ui_lib_set_burst_ext_trigger_edge);
    }
    return step_setting(ui_lib_get_burst_trig_out(), cycled, ui_lib_set_burst_trig_out);
}

// Burst cycle mode and the manual trigger.
int ui_lib_get_burst_cycles_mode() { return cfg_if_get_burst_cycles_mode(ch()); }
int ui_lib_check_burst_cycles_is_counted() { return ui_lib_get_burst_cycles_mode() == kCyclesCounted ? 1 : 0; }
int ui_lib_check_burst_cycles_is_infinite() { return ui_lib_get_burst_cycles_mode() == kCyclesInfinite ? 1 : 0; }

// Refuses with -1 and writes nothing while the burst is gated.
int ui_lib_set_burst_cycles_mode(int mode)
{
    if (ui_lib_check_burst_is_gated() == 1) {
        return -1;
    }
    // The source is moved before the mode is written, so that infinite cycles do not meet an
    // internal source. Going back to counted cycles does not bring the internal source back.
    if (mode == kCyclesInfinite && ui_lib_check_burst_source_is_internal() == 1) {
        ui_lib_set_burst_source(CFG_BURST_SOURCE_EXT);
    }
    return cfg_if_set_burst_cycles_mode(ch(), mode);
}

int ui_lib_burst_manual_trigger()
{
    // The configuration's answer, if there is one, is not passed on: the caller gets 1 each time.
    cfg_if_set_burst_mannual_trigger(ch());
    return 1;
}

// Modulation.
int ui_lib_get_mod_type() { return cfg_if_get_mod_type(ch()); }
int ui_lib_set_mod_type(int type) { return cfg_if_set_mod_type(ch(), type); }
int ui_lib_get_mod_wave_id() { return cfg_if_get_mod_wave_id(ch()); }
int ui_lib_set_mod_wave_id(int id) { return cfg_if_set_mod_wave_id(ch(), id); }
int ui_lib_get_mod_source() { return cfg_if_get_mod_source(ch()); }
int ui_lib_set_mod_source(int source) { return cfg_if_set_mod_source(ch(), source); }

// Sweep source: the configuration's set answers nothing.
int ui_lib_get_sweep_source() { return cfg_if_get_sweep_source(ch()); }
int ui_lib_set_sweep_source(int source)
{
    cfg_if_set_sweep_source(ch(), source);
    return 1;
}
int ui_lib_check_sweep_source_is_internal() { return ui_lib_get_sweep_source() == CFG_SWEEP_SOURCE_INT ? 1 : 0; }
int ui_lib_check_sweep_source_is_external() { return ui_lib_get_sweep_source() == CFG_SWEEP_SOURCE_EXT ? 1 : 0; }
int ui_lib_check_sweep_source_is_manual() { return ui_lib_get_sweep_source() == CFG_SWEEP_SOURCE_MAN ? 1 : 0; }
// Steps 0, 1, 2 and round again by number; ui_lib_set_sweep_source gives step_setting a callable
// with the channel already filled in.
int ui_lib_cycle_sweep_source() { return step_setting(ui_lib_get_sweep_source(), cycled, ui_lib_set_sweep_source); }

// Sweep trigger output.
int ui_lib_get_sweep_trig_out() { return cfg_if_get_sweep_trig_out(ch()); }
int ui_lib_set_sweep_trig_out(int on) { return cfg_if_set_sweep_trig_out(ch(), on); }
int ui_lib_check_sweep_trig_out_is_on() { return ui_lib_get_sweep_trig_out() == 1 ? 1 : 0; }
int ui_lib_check_sweep_trig_out_is_off() { return ui_lib_get_sweep_trig_out() == 0 ? 1 : 0; }
int ui_lib_toggle_sweep_trig_out()
{
    return step_setting(ui_lib_get_sweep_trig_out(), toggled, ui_lib_set_sweep_trig_out);
}

// Sweep external edge.
int ui_lib_get_sweep_extern_trig_edge() { return cfg_if_get_sweep_extern_trig_edge(ch()); }
int ui_lib_set_sweep_extern_trig_edge(int edge) { return cfg_if_set_sweep_extern_trig_edge(ch(), edge); }
int ui_lib_check_sweep_edge_is_rising() { return ui_lib_get_sweep_extern_trig_edge() == 0 ? 1 : 0; }
int ui_lib_check_sweep_edge_is_falling() { return ui_lib_get_sweep_extern_trig_edge() == 1 ? 1 : 0; }
int ui_lib_flip_sweep_extern_trig_edge()
{
    // Does not go through a step rule, so it writes each time: 0 becomes 1, and any other reading,
    // a negative one included, becomes 0. The answer is that of the set, not the 1 or 0 of
    // step_setting.
    return ui_lib_set_sweep_extern_trig_edge(ui_lib_get_sweep_extern_trig_edge() == 0 ? 1 : 0);
}

// Sweep mode.
int ui_lib_get_sweep_mode() { return cfg_if_get_sweep_mode(ch()); }
int ui_lib_set_sweep_mode(int mode) { return cfg_if_set_sweep_mode(ch(), mode); }
int ui_lib_check_sweep_mode_is_linear() { return ui_lib_get_sweep_mode() == 0 ? 1 : 0; }
int ui_lib_check_sweep_mode_is_log() { return ui_lib_get_sweep_mode() == 1 ? 1 : 0; }
int ui_lib_toggle_sweep_mode() { return step_setting(ui_lib_get_sweep_mode(), toggled, ui_lib_set_sweep_mode); }

// Sweep direction.
int ui_lib_get_sweep_direction() { return cfg_if_get_sweep_direction(ch()); }
int ui_lib_set_sweep_direction(int direction)
{
    const int result = cfg_if_set_sweep_direction(ch(), direction);
    // Larger positive answers are cut to 1, while 0 and negative ones pass unchanged: 3 gives 1,
    // and -1 stays -1.
    return result > 1 ? 1 : result;
}
int ui_lib_check_sweep_direction_is_up() { return ui_lib_get_sweep_direction() == 0 ? 1 : 0; }
int ui_lib_check_sweep_direction_is_down() { return ui_lib_get_sweep_direction() == 1 ? 1 : 0; }
int ui_lib_toggle_sweep_direction()
{
    return step_setting(ui_lib_get_sweep_direction(), toggled, ui_lib_set_sweep_direction);
}

// The key beeper.
int ui_lib_check_beeper_on() { return cfg_if_get_beeper() == 1 ? 1 : 0; }
// The beeper belongs to the instrument, so no channel is involved.
int ui_lib_toggle_beeper() { return step_setting(cfg_if_get_beeper(), toggled, cfg_if_set_beeper); }

// The power-on type.
int ui_lib_check_power_on_is_default()
{
    int type = -1;
    // The type counts only when the read answered 1. A failed read therefore answers 0, the same
    // as a type other than the default.
    return dev_if_get_power_on_type(&type) == 1 && type == DEV_POWER_ON_DEFAULT ? 1 : 0;
}

int ui_lib_toggle_power_on_type()
{
    int type = -1;
    // Without a good read there is no value to step from, so nothing is saved.
    if (dev_if_get_power_on_type(&type) != 1) {
        return 0;
    }
    // The type is read from the device layer but written through the configuration. Types other
    // than 0 and 1 are left as they are.
    return step_setting(type, toggled, cfg_if_save_power_on);
}

// The reference clock.
int ui_lib_set_clock_internal() { return not_negative(cfg_if_set_clock_source(0)); }
int ui_lib_set_clock_external() { return not_negative(cfg_if_set_clock_source(1)); }
int ui_lib_check_clock_is_internal() { return cfg_if_get_clock_source() == 0 ? 1 : 0; }
int ui_lib_toggle_clock_source() { return step_setting(cfg_if_get_clock_source(), toggled, cfg_if_set_clock_source); }

// The number format.
int ui_lib_check_decimal_point_is_dot() { return cfg_if_get_number_format_point() == 1 ? 1 : 0; }
int ui_lib_toggle_decimal_point()
{
    return step_setting(cfg_if_get_number_format_point(), toggled, cfg_if_set_number_format_point);
}
int ui_lib_check_separator_is_off() { return cfg_if_get_number_format_seperator() == 0 ? 1 : 0; }
int ui_lib_check_separator_is_on() { return cfg_if_get_number_format_seperator() == 1 ? 1 : 0; }
int ui_lib_check_separator_is_space() { return cfg_if_get_number_format_seperator() == 2 ? 1 : 0; }
int ui_lib_cycle_separator()
{
    // Goes from off to on, to space and back to off, following the codes 0, 1 and 2 tested above.
    return step_setting(cfg_if_get_number_format_seperator(), cycled, cfg_if_set_number_format_seperator);
}

// The screen saver.
int ui_lib_set_scrnsvr_minutes(int minutes) { return cfg_if_set_scrnsvr_time(minutes * 60); }
int ui_lib_get_scrnsvr_minutes()
{
    const int seconds = cfg_if_get_scrnsvr_time();
    // Whole minutes only: 90 seconds read as 1. Without the sign test, -1 / 60 would come out as 0
    // and look like a real time.
    return seconds < 0 ? seconds : seconds / 60;  // a failed read stays a failure
}

// The current channel.
int ui_lib_get_cfg_curr_ch() { return cfg_if_get_current_ch(); }
int ui_lib_set_cfg_curr_ch(int n) { return cfg_if_set_current_ch(n); }
int ui_lib_toggle_cfg_curr_ch() { return step_setting(ui_lib_get_cfg_curr_ch(), toggled, ui_lib_set_cfg_curr_ch); }

// The basic wave.
int ui_lib_get_cfg_curr_wave_type(int* type)
{
    const int answer = cfg_if_get_current_bswv(ch());
    if (answer < 0) {
        return answer;
    }
    // A null output is allowed, for a caller that only wants to know whether the read worked.
    if (type != nullptr) {
        *type = answer;
    }
    return 1;
}
int ui_lib_set_cfg_curr_wave_type(int type) { return cfg_if_set_current_bswv(ch(), type); }
// Answers 0 for every type when the read fails, so the wave checks built on it all answer 0 then
// too.
int ui_lib_check_cfg_curr_wave_is(int type)
{
    int t = -1;
    return ui_lib_get_cfg_curr_wave_type(&t) >= 0 && t == type ? 1 : 0;
}
int ui_lib_check_cfg_curr_wave_is_sine() { return ui_lib_check_cfg_curr_wave_is(0); }
int ui_lib_check_cfg_curr_wave_is_square() { return ui_lib_check_cfg_curr_wave_is(1); }
int ui_lib_check_cfg_curr_wave_is_ramp() { return ui_lib_check_cfg_curr_wave_is(2); }
int ui_lib_check_cfg_curr_wave_is_pulse() { return ui_lib_check_cfg_curr_wave_is(3); }
int ui_lib_check_cfg_curr_wave_is_noise() { return ui_lib_check_cfg_curr_wave_is(4); }
int ui_lib_check_cfg_curr_wave_is_dc() { return ui_lib_check_cfg_curr_wave_is(5); }
int ui_lib_check_cfg_curr_wave_is_arb() { return ui_lib_check_cfg_curr_wave_is(6); }
// Being the reverse of the noise check, this answers 1 when the type cannot be read.
int ui_lib_check_cfg_curr_wave_not_noise() { return ui_lib_check_cfg_curr_wave_is_noise() == 1 ? 0 : 1; }
int ui_lib_check_cfg_curr_wave_not_pulse_noise()
{
    // A failed read leaves -1 in place, which is neither pulse (3) nor noise (4), so the answer is
    // 1 in that case.
    int t = -1;
    ui_lib_get_cfg_curr_wave_type(&t);
    return t == 3 || t == 4 ? 0 : 1;
}
// Has the same form as the other wave checks, so it can stand where a check is expected and no
// wave is to be excluded.
int ui_lib_check_cfg_curr_wave_any() { return 1; }

// The run mode.
int ui_lib_set_ch_run_mode_none() { return cfg_if_set_wave_switch(ch(), kRunModeNone); }
int ui_lib_set_ch_mod_on() { return cfg_if_set_wave_switch(ch(), kRunModeMod); }
int ui_lib_set_ch_sweep_on() { return cfg_if_set_wave_switch(ch(), kRunModeSweep); }
int ui_lib_set_ch_burst_on()
{
    // Burst already on gives 0 without a write. Modulation and sweep have no such test and are
    // written each time.
    if (ui_lib_check_ch_burst_on() == 1) {
        return 0;
    }
    return cfg_if_set_wave_switch(ch(), kRunModeBurst);
}
int ui_lib_check_ch_mod_on() { return cfg_if_get_wave_switch(ch()) == kRunModeMod ? 1 : 0; }
int ui_lib_check_ch_sweep_on() { return cfg_if_get_wave_switch(ch()) == kRunModeSweep ? 1 : 0; }
int ui_lib_check_ch_burst_on() { return cfg_if_get_wave_switch(ch()) == kRunModeBurst ? 1 : 0; }

// The outputs.
int ui_lib_toggle_cfg_ch_switch(int n)
{
    // The rule and the step know only the value, so the lambda carries the channel to the write.
    // The read and the write both use n.
    return step_setting(cfg_if_get_ch_switch(n), toggled, [n](int on) { return cfg_if_set_ch_switch(n, on); });
}
int ui_lib_toggle_curr_ch_switch() { return ui_lib_toggle_cfg_ch_switch(ch()); }
// Channels are numbered from 0, so channel 1 is 0 and channel 2 is 1.
int ui_lib_set_ch1_switch_on() { return cfg_if_set_ch_switch(0, 1); }
int ui_lib_set_ch1_switch_off() { return cfg_if_set_ch_switch(0, 0); }
int ui_lib_set_ch2_switch_on() { return cfg_if_set_ch_switch(1, 1); }
int ui_lib_set_ch2_switch_off() { return cfg_if_set_ch_switch(1, 0); }
int ui_lib_set_all_ch_switch_off()
{
    // This answer is dropped: channel 2 is switched off whatever happens here, and only its result
    // reaches the caller.
    ui_lib_set_ch1_switch_off();
    return ui_lib_set_ch2_switch_off();
}

// The load.
int ui_lib_check_cfg_load_is_hiz() { return ui_lib_get_cfg_load() == kHighImpedance ? 1 : 0; }
int ui_lib_set_cfg_load(int ohm) { return cfg_if_set_input_load(ch(), ohm); }
int ui_lib_get_cfg_load() { return cfg_if_get_input_load(ch()); }

// The polarity.
int ui_lib_get_cfg_polarity() { return cfg_if_get_polarity(ch()); }
// Works on the channel passed in, not on the current one.
int ui_lib_set_polarity_inverted(int n) { return not_negative(cfg_if_set_polarity(n, kPolarityInverted)); }
int ui_lib_set_polarity_normal(int n) { return not_negative(cfg_if_set_polarity(n, kPolarityNormal)); }
int ui_lib_set_ch1_polarity_inverted() { return ui_lib_set_polarity_inverted(0); }
int ui_lib_set_ch2_polarity_inverted() { return ui_lib_set_polarity_inverted(1); }
int ui_lib_check_polarity_is_inverted() { return ui_lib_get_cfg_polarity() == kPolarityInverted ? 1 : 0; }
int ui_lib_toggle_polarity()
{
    // The channel is asked for once and kept, so the polarity that was read and the one that is
    // written belong to the same channel.
    const int n = ch();
    return step_setting(cfg_if_get_polarity(n), toggled, [n](int p) { return cfg_if_set_polarity(n, p); });
}

int ui_lib_set_equal_phase() { return not_negative(cfg_if_set_equal_phase()); }

// The frequency counter.
int ui_lib_check_counter_is_dc() { return cfg_if_get_frq_counter_mode() == 1 ? 1 : 0; }
int ui_lib_check_counter_is_ac() { return cfg_if_get_frq_counter_mode() == 0 ? 1 : 0; }
int ui_lib_toggle_counter_coupling()
{
    // Swaps AC (0) and DC (1) by the same numbers that the two checks above compare with.
    return step_setting(cfg_if_get_frq_counter_mode(), toggled, cfg_if_set_frq_counter_mode);
}
int ui_lib_check_counter_hfr_on() { return cfg_if_get_frq_counter_hfr() == 1 ? 1 : 0; }
int ui_lib_toggle_counter_hfr() { return step_setting(cfg_if_get_frq_counter_hfr(), toggled, cfg_if_set_frq_counter_hfr); }
int ui_lib_set_counter_default() { return cfg_if_set_frq_counter_default(); }
int ui_lib_set_counter_switch(int on) { return cfg_if_set_frq_counter_switch(on); }

// The selector store: lives for the run (UI task only).
namespace {
// One selector per channel, both 0 at start. There is no lock, so calls from another task would
// race.
std::array<int, 2> g_selectors{0, 0};
}

int ui_lib_get_ch_selector(int* value)
{
    const int n = ch();
    // The channel is tested before it is cast to an unsigned index; a failed read of -1 would
    // otherwise become a huge one. On refusal the output keeps its old content.
    if (n < 0 || n > 1 || value == nullptr) {
        return 0;
    }
    *value = g_selectors[static_cast<size_t>(n)];
    return 1;
}

int ui_lib_set_ch_selector(int value)
{
    const int n = ch();
    // Accepts 0 to 2. A refused value or channel leaves the stored selector as it was.
    if (n < 0 || n > 1 || value < 0 || value > 2) {
        return 0;
    }
    g_selectors[static_cast<size_t>(n)] = value;
    return 1;
}

// The device texts.
namespace {

// The item's text: true when it was read and is not empty.
bool read_item(int item, std::string* value)
{
    // Zeroed so that the text field starts out empty; item then names what is asked for.
    dev_info_record_t rec{};
    rec.item = item;
    // The text is taken with a bounded length below, so a value that fills the whole field without
    // an ending zero is not read past its end.
    if (dev_if_get_device_info(&rec) != 1) {
        return false;
    }
    *value = std::string(rec.value, strnlen(rec.value, sizeof(rec.value)));
    // An empty text counts as not read, although the output has been overwritten with it by then.
    return !value->empty();
}

// Reads into a local string first, then writes either the value or the failure text. The output is
// written on both paths, so it must not be null, and the caller can display it whatever the
// answer.
int item_text(int item, const char* failure, std::string* text)
{
    std::string value;
    if (read_item(item, &value)) {
        *text = value;
        return 1;
    }
    *text = failure;
    return 0;
}

}  // namespace

int ui_lib_get_startup_times_text(std::string* text)
{
    return item_text(DEV_INFO_STARTUP_COUNT, "can't get starup times", text);
}

int ui_lib_get_software_version_text(std::string* text)
{
    return item_text(DEV_INFO_SOFTWARE_VERSION, "can't get software version", text);
}

int ui_lib_get_product_type_text(std::string* text)
{
    return item_text(DEV_INFO_PRODUCT_TYPE, "can't get product type", text);
}

int ui_lib_get_serial_number_text(std::string* text)
{
    return item_text(DEV_INFO_SERIAL_NUMBER, "can't get serial number", text);
}

int ui_lib_get_hardware_version_text(std::string* text)
{
    std::string mid, high, low;
    // All three parts are needed, and the first one that cannot be read ends the attempt. The
    // output is then left unchanged, unlike the other texts, which are replaced by a failure
    // message. With parts 1, 2 and 3 in reading order the result is 1-2-00-3-00.
    if (!read_item(DEV_INFO_FPGA_VERSION_MID, &mid) || !read_item(DEV_INFO_FPGA_VERSION_HIGH, &high) ||
        !read_item(DEV_INFO_FPGA_VERSION_LOW, &low)) {
        return 0;
    }
    *text = mid + "-" + high + "-00-" + low + "-00";
    return 1;
}

int ui_lib_get_gpib_version_text(std::string* text)
{
    *text = "can't get gpib version";
    return 0;
}

void ui_lib_clean_screen()
{
    console_line(CONSOLE_WARN "\n", __func__, __LINE__);
    // Cleared where the kit draws, then copied out: the next copy cannot
    // bring the old picture back.
    lcd_clear_back_buffer();
    // Must follow the clear: copied out first, the old picture would go to the screen once more
    // and the blank one would stay behind.
    lcd_flush();
}
