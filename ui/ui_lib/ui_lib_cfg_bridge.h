// The bridge between the UI and the configuration: a UI parameter's value
// read from the configuration and written to it through the setters
// (ui_lib_para_setter.h), the re-reads that rebuild a parameter's panel
// text from what the configuration holds, and the per-channel state the UI
// data keeps (current channel, wave, run mode, load, output, arbitrary-wave
// mode and selection, polarity) copied both ways. Channels, units, waves
// and run modes cross through the id maps. UI task only; each
// configuration call waits for the Config task's answer.
#pragma once

#include <stdint.h>

#include "ui/ui_lib/ui_lib_data.h"

// Parameter values. The read of an id on the UI current channel's
// configuration channel: 1 with the value and its configuration unit code
// (14 the base unit); 0, the outputs left alone, for an id that has no
// read, when the channel cannot be had, or when the configuration could
// not be read. Id 39 answers 1 with 0.0 and 14.
int ui_lib_get_para_value_from_cfg(uint16_t id, double* value, uint8_t* unit);
// Writes the value in a UI unit (5 to 16; any other is refused) through
// the id's setter on the UI channel. 1 after a setter ran, the setter's
// answer for ids 102 to 104 (0 when clamped); 1 without a request for 39
// and 55 to 58; 0 without a request for a refused unit or an id without a
// setter.
int ui_lib_set_para_value_to_cfg(uint16_t ch, uint16_t id, double value, uint8_t unit);
// The knob's, keypad's and unit keys' entry: the value on the UI current
// channel, then the wave previews redrawn when the value changes them. 1
// without a request for id 0 and ids above 111.
int ui_lib_if_set_para_value(ui_lib_para_id_t id, double value, uint8_t unit);
// 1 when a set of the id changes the previews: ids 1 to 21, and 28 to 43
// while the current channel runs a modulation.
int ui_lib_check_para_needs_preview_redraw(ui_lib_para_id_t id);
// Redraws the previews when the id changes them; 1 when it did.
int ui_lib_redraw_preview_after_set(ui_lib_para_id_t id);

// Re-reads. The parameter's value read again and analysed into its record:
// 1; 0 for id 0, an id without a record, or a read that failed (the record
// keeps its value and texts).
int ui_lib_if_update_para_from_cfg(ui_lib_para_id_t id);
// The same for the focused parameter; 0 when none has the focus.
int ui_lib_if_update_focus_para_from_cfg();
// Stores the value (base units) in the focused parameter's record and
// analyses it; 0 when none has the focus.
int ui_lib_if_set_focus_para_value(double value);
// The same re-read for the parameter a panel row shows.
int ui_lib_if_update_show_para_from_cfg(uint16_t row);
// The parameter's text after a re-read; null when it has no record.
const char* ui_lib_if_get_para_show_str(ui_lib_para_id_t id);

// Per-channel state. ch is a UI channel 0 or 1; the _chs_ operations run
// channel 0, then 1, and answer 1; the _curr_ch_ ones use the UI current
// channel.
int ui_lib_get_cfg_ch_of_ui_ch(uint16_t ch, int* cfg_ch);
int ui_lib_if_get_curr_cfg_ch(int* cfg_ch);
int ui_lib_update_curr_ch_from_cfg();
int ui_lib_update_curr_ch_to_cfg();
int ui_lib_update_ch_wave_from_cfg(uint16_t ch);
int ui_lib_update_ch_wave_to_cfg(uint16_t ch);
int ui_lib_update_chs_wave_from_cfg();
// Run modes: UI 0 none, 1 modulation, 2 burst, 3 sweep.
int ui_lib_get_ch_function_mode_from_cfg(uint16_t ch, uint16_t* mode);
int ui_lib_set_ch_function_mode_to_cfg(uint16_t ch, uint16_t mode);
int ui_lib_update_ch_function_mode_from_cfg(uint16_t ch);
int ui_lib_update_ch_function_mode_to_cfg(uint16_t ch);
int ui_lib_update_chs_function_mode_from_cfg();
int ui_lib_update_curr_ch_function_mode_from_cfg();
int ui_lib_init_chs_function_mode_from_cfg();
int ui_lib_update_function_mode_switch_to_cfg(uint16_t mode);
int ui_lib_get_curr_function_mode_from_cfg(uint16_t* mode);
// Loads: 50 ohm type 0, 1000000 (high impedance) type 1, any other type 2.
int ui_lib_update_ch_load_from_cfg(uint16_t ch);
int ui_lib_update_ch_load_to_cfg(uint16_t ch, double ohms);
int ui_lib_update_curr_ch_load_from_cfg();
int ui_lib_update_chs_load_from_cfg();
// Outputs: UI state 0 on, 1 off.
int ui_lib_update_ch_output_from_cfg(uint16_t ch);
int ui_lib_update_ch_output_to_cfg(uint16_t ch);
int ui_lib_update_chs_output_from_cfg();
// Arbitrary-wave mode (0 DDS, 1 Sampex) and the selected wave.
int ui_lib_update_ch_arb_mode_from_cfg(uint16_t ch);
int ui_lib_update_chs_arb_mode_from_cfg();
int ui_lib_set_arb_mode_to_cfg(int mode);
int ui_lib_get_arb_mode_from_cfg(int* sampex);
int ui_lib_set_arb_current_wave_to_cfg(int index);
int ui_lib_get_arb_current_wave_from_cfg(int* index);
// Output polarity in the configuration's codes (1 normal, 0 inverted).
int ui_lib_set_polarity_to_cfg(const int* state);
int ui_lib_get_polarity_from_cfg(int* state);
