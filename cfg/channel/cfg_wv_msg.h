// Client functions of the channel object and its basic wave: channel
// selection, output switch, run mode, polarity, load, the basic-wave
// parameters, the arbitrary-wave settings and the harmonics. Each sends one
// request to the Config task and waits for it (the arbitrary output mode
// and the user wave file are posted without waiting).
//
// ch is the channel, 0 or 1 (others: -13 from the sender). A set answers
// the request's result code; an int get answers the int, or the request's
// negative code when the request failed; a unit-value get fills value and
// unit code (14, base unit) and answers the result code.
#pragma once

#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "core/message.h"
#include "core/unit_value.h"

// Copied payloads of the two asynchronous sets.
struct cfg_arb_mode_request_t {
    int32_t channel;
    int32_t mode;  // 0 DDS, 1 Sampex
};
static_assert(sizeof(cfg_arb_mode_request_t) == 8, "arb mode payload");

// A path of at most this many characters fits the user-wave payload.
constexpr int CFG_USR_WAVE_PATH_MAX = 99;

struct cfg_usr_wave_request_t {
    int32_t channel;
    char path[CFG_USR_WAVE_PATH_MAX + 1];  // zero-terminated
};
static_assert(sizeof(cfg_usr_wave_request_t) == 104, "user wave payload");

// Registers the 49 message classes with the Config task's receiver.
void cfg_wv_register_messages(message_receive_t& receiver);

int64_t cfg_if_get_bandwidth(int ch);
int cfg_if_set_current_ch(int n);
int cfg_if_get_current_ch();
int cfg_if_set_ch_switch(int ch, int on);
int cfg_if_get_ch_switch(int ch);
int cfg_if_set_wave_switch(int ch, int mode);
int cfg_if_get_wave_switch(int ch);
int cfg_if_set_polarity(int ch, int polarity);
int cfg_if_get_polarity(int ch);
int cfg_if_set_input_load(int ch, int ohm);
int cfg_if_get_input_load(int ch);
int cfg_if_set_equal_phase();
int cfg_if_copy_ch_parameters(int dst, int src);
int cfg_if_set_current_bswv(int ch, int type);
int cfg_if_get_current_bswv(int ch);

int cfg_if_set_bswv_frq(int ch, double value, int unit);
int cfg_if_get_bswv_frq(int ch, double* value, int* unit);
int cfg_if_set_bswv_prd(int ch, double value, int unit);
int cfg_if_get_bswv_prd(int ch, double* value, int* unit);
int cfg_if_set_bswv_amp(int ch, double value, int unit);
int cfg_if_get_bswv_amp(int ch, double* value, int* unit);
int cfg_if_set_bswv_amp_by_vrms(int ch, double value, int unit);
int cfg_if_get_bswv_amp_by_vrms(int ch, double* value, int* unit);
int cfg_if_set_bswv_amp_by_dbm(int ch, double value, int unit);
int cfg_if_get_bswv_amp_by_dbm(int ch, double* value, int* unit);
int cfg_if_set_bswv_offset(int ch, double value, int unit);
int cfg_if_get_bswv_offset(int ch, double* value, int* unit);
int cfg_if_set_bswv_hlevel(int ch, double value, int unit);
int cfg_if_get_bswv_hlevel(int ch, double* value, int* unit);
int cfg_if_set_bswv_llevel(int ch, double value, int unit);
int cfg_if_get_bswv_llevel(int ch, double* value, int* unit);
int cfg_if_set_bswv_phase(int ch, double value, int unit);
int cfg_if_get_bswv_phase(int ch, double* value, int* unit);
int cfg_if_set_bswv_square_duty(int ch, double value, int unit);
int cfg_if_get_bswv_square_duty(int ch, double* value, int* unit);
int cfg_if_set_bswv_sym(int ch, double value, int unit);
int cfg_if_get_bswv_sym(int ch, double* value, int* unit);
// Always addressed to channel 0.
int cfg_if_set_bswv_pulse_duty_width_mode(int mode);
int cfg_if_get_bswv_pulse_duty_width_mode();
int cfg_if_set_bswv_pulse_duty(int ch, double value, int unit);
int cfg_if_get_bswv_pulse_duty(int ch, double* value, int* unit);
int cfg_if_set_bswv_pulse_width(int ch, double value, int unit);
int cfg_if_get_bswv_pulse_width(int ch, double* value, int* unit);
int cfg_if_set_bswv_pulse_rise(int ch, double value, int unit);
int cfg_if_get_bswv_pulse_rise(int ch, double* value, int* unit);
int cfg_if_set_bswv_pulse_fall(int ch, double value, int unit);
int cfg_if_get_bswv_pulse_fall(int ch, double* value, int* unit);
int cfg_if_set_bswv_pulse_delay(int ch, double value, int unit);
int cfg_if_get_bswv_pulse_delay(int ch, double* value, int* unit);
int cfg_if_set_bswv_noise_stdev(int ch, double value, int unit);
int cfg_if_get_bswv_noise_stdev(int ch, double* value, int* unit);
int cfg_if_set_bswv_noise_mean(int ch, double value, int unit);
int cfg_if_get_bswv_noise_mean(int ch, double* value, int* unit);
int cfg_if_set_bswv_noise_bandwidth(int ch, double value, int unit);
int cfg_if_get_bswv_noise_bandwidth(int ch, double* value, int* unit);
int cfg_if_set_bswv_noise_bandwidth_switch(int ch, int on);
int cfg_if_get_bswv_noise_bandwidth_switch(int ch);

// Posted without waiting: 1 once sent; -13 for a channel other than 0 or 1,
// when no id is known or when the send failed (nothing sent).
int cfg_if_set_arb_mode(int ch, int mode);
int cfg_if_get_arb_mode(int ch);
int cfg_if_set_arb_current_wave(int ch, int index);
int cfg_if_get_arb_current_wave(int ch);
// Posted without waiting: the send's result; -13 for a path longer than
// CFG_USR_WAVE_PATH_MAX, a bad channel or when no id is known.
int cfg_if_set_arb_usr_defined_wave(int ch, const std::string& path);
std::string cfg_if_get_arb_usr_defined_wave(int ch);
int cfg_if_set_arb_sample_rate(int ch, double value, int unit);
int cfg_if_get_arb_sample_rate(int ch, double* value, int* unit);
int cfg_if_get_arb_current_wave_points(int ch);
int cfg_if_get_sampex_support(int ch);
int cfg_if_get_noise_bandset_support(int ch);
int cfg_if_get_timebase_calib_support(int ch);
int cfg_if_get_square_wave_combine_support(int ch);
int cfg_if_get_current_basic_wave_data(int ch, std::vector<int16_t>* samples);

int cfg_if_set_harmonic_switch(int ch, int on);
int cfg_if_get_harmonic_switch(int ch);
int cfg_if_set_harmonic_order(int ch, unit_value_t order);
unit_value_t cfg_if_get_harmonic_order(int ch);
int cfg_if_set_harmonic_type(int ch, int type);
int cfg_if_get_harmonic_type(int ch);
int cfg_if_set_harmonic_amp(int ch, double value, int unit);
int cfg_if_get_harmonic_amp(int ch, double* value, int* unit);
int cfg_if_set_harmonic_dbc(int ch, double value, int unit);
int cfg_if_get_harmonic_dbc(int ch, double* value, int* unit);
int cfg_if_set_harmonic_phase(int ch, double value, int unit);
int cfg_if_get_harmonic_phase(int ch, double* value, int* unit);
int cfg_if_get_harmonic_amp_parameter(int ch, std::map<int, double>* amplitudes);
