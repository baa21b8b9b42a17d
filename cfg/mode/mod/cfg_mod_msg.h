// Client functions of a channel's modulation. Each sends one request to the
// Config task and waits until it was handled. A set answers the modulation
// manager's result (1 done, -10/-11 clamped, -12 refused, -13 a bad
// channel or shape); the type, shape and source getters answer the value
// itself, or the request's negative code when the request failed.
// Values with a unit reach the Config task in the base unit (hertz,
// seconds, degrees, percent).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "core/unit_value.h"

int cfg_if_set_mod_type(int ch, int type);
int cfg_if_get_mod_type(int ch);
int cfg_if_set_mod_build_in_arb_wave(int ch, int index);
int cfg_if_get_mod_build_in_arb_wave(int ch, int* index);
// The path of a ".bin", ".csv" or ".dat" file in the caller's string.
int cfg_if_set_mod_arb_wave(int ch, std::string* path);
// The name of the current type's arbitrary modulating wave, copied into the
// caller's string.
int cfg_if_get_mod_arb_wave(int ch, std::string* name);
int cfg_if_set_mod_wave_id(int ch, int id);
int cfg_if_get_mod_wave_id(int ch);
int cfg_if_set_mod_source(int ch, int source);
int cfg_if_get_mod_source(int ch);
int cfg_if_set_mod_frq(int ch, double value, int unit);
int cfg_if_get_mod_frq(int ch, double* value, int* unit);
// AM depth in percent, FM deviation in hertz, PM deviation in degrees, PWM
// width deviation in seconds: the current type decides.
int cfg_if_set_mod_deviation(int ch, double value);
int cfg_if_get_mod_deviation(int ch, double* value);
int cfg_if_set_mod_fsk_key_frq(int ch, double value, int unit);
int cfg_if_get_mod_fsk_key_frq(int ch, double* value, int* unit);
int cfg_if_set_mod_fsk_jump_frq(int ch, double value, int unit);
int cfg_if_get_mod_fsk_jump_frq(int ch, double* value, int* unit);
int cfg_if_set_mod_ask_key_frq(int ch, double value, int unit);
int cfg_if_get_mod_ask_key_frq(int ch, double* value, int* unit);
int cfg_if_set_mod_psk_key_frq(int ch, const unit_value_t* value);
int cfg_if_get_mod_psk_key_frq(int ch, unit_value_t* out);
int cfg_if_set_mod_psk_phase(int ch, const unit_value_t* value);
int cfg_if_get_mod_psk_phase(int ch, unit_value_t* out);
// 0 negative, 1 positive.
int cfg_if_set_mod_psk_polarity(int ch, int polarity);
int cfg_if_get_mod_psk_polarity(int ch, int* polarity);
int cfg_if_set_pwm_frq(int ch, double value, int unit);
int cfg_if_get_pwm_frq(int ch, double* value, int* unit);
// Percent of the carrier period.
int cfg_if_set_pwm_deviation_duty(int ch, double percent);
int cfg_if_get_pwm_deviation_duty(int ch, double* percent);
int cfg_if_set_pwm_deviation_width(int ch, double value, int unit);
int cfg_if_get_pwm_deviation_width(int ch, double* value, int* unit);
// The current modulating wave's samples.
int cfg_if_get_current_mod_wave_data(int ch, std::vector<int16_t>* samples);
