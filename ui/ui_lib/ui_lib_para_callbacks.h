// The parameters' callbacks: the unit fixes that keep a shown value in the
// units its unit menu offers, and the texts shown in place of a number.
#pragma once

#include <string>

#include "ui/ui_lib/ui_lib_data.h"

// Moves the pair to unit n, rescaling by 1000 per step. 1; 0 for null.
int ui_lib_para_change_unit(ui_lib_show_value_t* value, ui_lib_unit_id_t n);

// Each answers 1 when the pair is acceptable or was moved, 0 when it is
// left as it is (null, or a prefix outside the fix's range).
// Amplitudes and levels: k and M to none, u and n to m.
int ui_lib_unit_fix_ampl(ui_lib_show_value_t* value);
int ui_lib_unit_fix_level(ui_lib_show_value_t* value);
// Everything from p to P in the base unit.
int ui_lib_unit_fix_base(ui_lib_show_value_t* value);
// Sweep frequencies: n to u, G to P to M.
int ui_lib_unit_fix_sweep_frq(ui_lib_show_value_t* value);
// Delays and width deviations: k to P to none, y to p to n.
int ui_lib_unit_fix_delay(ui_lib_show_value_t* value);
int ui_lib_unit_fix_width_dev(ui_lib_show_value_t* value);

// Each fills the text and answers 1 when it replaces the number, else 0.
// "--.--" while the channels are independent.
int ui_lib_phase_option_cb(std::string* text);
// The current channel's harmonic type.
int ui_lib_harm_type_option_cb(std::string* text);
// The modulation's and the burst gate's polarity.
int ui_lib_mod_polarity_option_cb(std::string* text);
int ui_lib_burst_polarity_option_cb(std::string* text);
// Always ".....".
int ui_lib_cycles_option_cb(std::string* text);
// "--" while the counter measures above 75 MHz.
int ui_lib_counter_option_cb(std::string* text);
// "HiZ" while the load is high impedance.
int ui_lib_load_option_cb(std::string* text);
// The current channel's output text.
int ui_lib_output_option_cb(std::string* text);
