// Small setting operations of the front panel on the configuration's own
// current channel (cfg_if_get_current_ch), with the configuration's codes:
// no id maps. A get answers the configuration's answer; a set its result
// code; a check 1 for yes, else 0. A toggle reads the value and sets 1 for
// 0 and 0 for 1, a cycle steps 0 -> 1 -> 2 -> 0; any other value is left
// alone. Toggles, cycles and steps answer 1 when they set something, else
// 0. UI task; each call waits for the Config task (or the device service).
#pragma once

#include <string>

// Burst gating: 0 N-cycle, 1 gated.
int ui_lib_get_burst_ncycle_gated();
int ui_lib_set_burst_ncycle_gated(int gated);
int ui_lib_set_burst_ncycle();
int ui_lib_set_burst_gated();
int ui_lib_check_burst_is_ncycle();
int ui_lib_check_burst_is_gated();
int ui_lib_toggle_burst_ncycle_gated();

// Burst gate polarity: 0 negative, 1 positive.
int ui_lib_get_burst_polarity();
int ui_lib_set_burst_polarity(int polarity);
int ui_lib_check_burst_polarity_is_positive();
int ui_lib_check_burst_polarity_is_negative();
int ui_lib_toggle_burst_polarity();

// Burst source: 0 internal, 1 external, 2 manual.
int ui_lib_get_burst_source();
int ui_lib_set_burst_source(int source);
int ui_lib_check_burst_source_is_internal();
int ui_lib_check_burst_source_is_external();
int ui_lib_check_burst_source_is_manual();
// The Source key: gated bursts internal <-> external; N-cycle with counted
// cycles internal -> external -> manual -> internal; N-cycle with infinite
// cycles external <-> manual. Anything else stays.
int ui_lib_step_burst_source();

// Burst trigger output (0 rising, 1 falling, 2 off) and external edge
// (0 rising, 1 falling).
int ui_lib_get_burst_trig_out();
int ui_lib_set_burst_trig_out(int mode);
int ui_lib_get_burst_ext_trigger_edge();
int ui_lib_set_burst_ext_trigger_edge(int edge);
int ui_lib_check_burst_trig_out_is_rising();
int ui_lib_check_burst_trig_out_is_falling();
int ui_lib_check_burst_trig_out_is_off();
// The trigger key: with the external source the edge toggles, otherwise
// the trigger output cycles rising -> falling -> off -> rising.
int ui_lib_step_burst_trigger();

// Burst cycle mode: 0 counted, 1 infinite. The set answers -1 and sends
// nothing while the bursts are gated; infinite cycles move an internal
// source to external first.
int ui_lib_get_burst_cycles_mode();
int ui_lib_check_burst_cycles_is_counted();
int ui_lib_check_burst_cycles_is_infinite();
int ui_lib_set_burst_cycles_mode(int mode);
// One manual burst: 1.
int ui_lib_burst_manual_trigger();

// Modulation type, modulating wave and source.
int ui_lib_get_mod_type();
int ui_lib_set_mod_type(int type);
int ui_lib_get_mod_wave_id();
int ui_lib_set_mod_wave_id(int id);
int ui_lib_get_mod_source();
int ui_lib_set_mod_source(int source);

// Sweep source (0 internal, 1 external, 2 manual); the set answers 1.
int ui_lib_get_sweep_source();
int ui_lib_set_sweep_source(int source);
int ui_lib_check_sweep_source_is_internal();
int ui_lib_check_sweep_source_is_external();
int ui_lib_check_sweep_source_is_manual();
int ui_lib_cycle_sweep_source();

// Sweep trigger output: 0 off, 1 on.
int ui_lib_get_sweep_trig_out();
int ui_lib_set_sweep_trig_out(int on);
int ui_lib_check_sweep_trig_out_is_on();
int ui_lib_check_sweep_trig_out_is_off();
int ui_lib_toggle_sweep_trig_out();

// Sweep external edge: 0 rising, 1 falling. The flip sets 1 when the edge
// is 0, else 0, and answers the set's result.
int ui_lib_get_sweep_extern_trig_edge();
int ui_lib_set_sweep_extern_trig_edge(int edge);
int ui_lib_check_sweep_edge_is_rising();
int ui_lib_check_sweep_edge_is_falling();
int ui_lib_flip_sweep_extern_trig_edge();

// Sweep mode: 0 linear, 1 logarithmic.
int ui_lib_get_sweep_mode();
int ui_lib_set_sweep_mode(int mode);
int ui_lib_check_sweep_mode_is_linear();
int ui_lib_check_sweep_mode_is_log();
int ui_lib_toggle_sweep_mode();

// Sweep direction: 0 up, 1 down; the set answers its result, at most 1.
int ui_lib_get_sweep_direction();
int ui_lib_set_sweep_direction(int direction);
int ui_lib_check_sweep_direction_is_up();
int ui_lib_check_sweep_direction_is_down();
int ui_lib_toggle_sweep_direction();

// The key beeper: 1 on.
int ui_lib_check_beeper_on();
int ui_lib_toggle_beeper();

// The power-on type (0 default, 1 last, 2 user): the toggle switches
// default and last and stores the type through the configuration's save;
// user stays.
int ui_lib_check_power_on_is_default();
int ui_lib_toggle_power_on_type();

// The reference clock (0 internal, 1 external): the sets answer 1 when the
// result is not negative, else 0.
int ui_lib_set_clock_internal();
int ui_lib_set_clock_external();
int ui_lib_check_clock_is_internal();
int ui_lib_toggle_clock_source();

// The number format: decimal point 1 dot, 0 comma; separator 0 off, 1 on,
// 2 space.
int ui_lib_check_decimal_point_is_dot();
int ui_lib_toggle_decimal_point();
int ui_lib_check_separator_is_off();
int ui_lib_check_separator_is_on();
int ui_lib_check_separator_is_space();
int ui_lib_cycle_separator();

// The screen saver's delay in minutes (the configuration keeps seconds;
// the get divides, dropping a remainder).
int ui_lib_set_scrnsvr_minutes(int minutes);
int ui_lib_get_scrnsvr_minutes();

// The configuration's current channel (0 or 1).
int ui_lib_get_cfg_curr_ch();
int ui_lib_set_cfg_curr_ch(int ch);
int ui_lib_toggle_cfg_curr_ch();

// The current channel's basic wave: 0 sine, 1 square, 2 ramp, 3 pulse,
// 4 noise, 5 DC, 6 arbitrary. The get stores the type and answers 1, or
// the request's negative code (nothing stored).
int ui_lib_get_cfg_curr_wave_type(int* type);
int ui_lib_set_cfg_curr_wave_type(int type);
int ui_lib_check_cfg_curr_wave_is(int type);
int ui_lib_check_cfg_curr_wave_is_sine();
int ui_lib_check_cfg_curr_wave_is_square();
int ui_lib_check_cfg_curr_wave_is_ramp();
int ui_lib_check_cfg_curr_wave_is_pulse();
int ui_lib_check_cfg_curr_wave_is_noise();
int ui_lib_check_cfg_curr_wave_is_dc();
int ui_lib_check_cfg_curr_wave_is_arb();
int ui_lib_check_cfg_curr_wave_not_noise();
int ui_lib_check_cfg_curr_wave_not_pulse_noise();
// For keys shown with every wave: 1.
int ui_lib_check_cfg_curr_wave_any();

// The current channel's run mode (0 modulation, 1 sweep, 2 burst, 3 none).
// Burst set while burst is on answers 0 and sends nothing.
int ui_lib_set_ch_run_mode_none();
int ui_lib_set_ch_mod_on();
int ui_lib_set_ch_sweep_on();
int ui_lib_set_ch_burst_on();
int ui_lib_check_ch_mod_on();
int ui_lib_check_ch_sweep_on();
int ui_lib_check_ch_burst_on();

// Outputs (1 on, 0 off) of configuration channels 0 and 1.
int ui_lib_toggle_cfg_ch_switch(int ch);
int ui_lib_toggle_curr_ch_switch();
int ui_lib_set_ch1_switch_on();
int ui_lib_set_ch1_switch_off();
int ui_lib_set_ch2_switch_on();
int ui_lib_set_ch2_switch_off();
// Channel 0 off, then channel 1: the last result.
int ui_lib_set_all_ch_switch_off();

// The current channel's load in ohms (1000000 high impedance).
int ui_lib_check_cfg_load_is_hiz();
int ui_lib_set_cfg_load(int ohm);
int ui_lib_get_cfg_load();

// Output polarity (the configuration's codes: 1 normal, 0 inverted). The
// sets on a channel answer 1 when the result is not negative, else 0.
int ui_lib_get_cfg_polarity();
int ui_lib_set_polarity_inverted(int ch);
int ui_lib_set_polarity_normal(int ch);
int ui_lib_set_ch1_polarity_inverted();
int ui_lib_set_ch2_polarity_inverted();
int ui_lib_check_polarity_is_inverted();
int ui_lib_toggle_polarity();

// Aligns both channels' phase: 1 when the result is not negative, else 0.
int ui_lib_set_equal_phase();

// The frequency counter: coupling 0 AC, 1 DC; high-frequency rejection
// 1 on.
int ui_lib_check_counter_is_dc();
int ui_lib_check_counter_is_ac();
int ui_lib_toggle_counter_coupling();
int ui_lib_check_counter_hfr_on();
int ui_lib_toggle_counter_hfr();
int ui_lib_set_counter_default();
int ui_lib_set_counter_switch(int on);

// A selector (0 to 2) kept per configuration channel, both 0 at first:
// 1 when the current channel is 0 or 1 (and the value below 3), else 0.
int ui_lib_get_ch_selector(int* value);
int ui_lib_set_ch_selector(int value);

// Texts of the device information: 1 with the text, or 0 with the failure
// text when the item cannot be read or is empty.
int ui_lib_get_startup_times_text(std::string* text);
int ui_lib_get_software_version_text(std::string* text);
int ui_lib_get_product_type_text(std::string* text);
int ui_lib_get_serial_number_text(std::string* text);
// "<item 4>-<item 5>-00-<item 3>-00", stored only when all three read: 1;
// else 0 with the text unchanged.
int ui_lib_get_hardware_version_text(std::string* text);
// No GPIB version is kept: 0 and "can't get gpib version".
int ui_lib_get_gpib_version_text(std::string* text);

// A warning line, then the whole frame buffer cleared to zero.
void ui_lib_clean_screen();
