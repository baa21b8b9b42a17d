// Client functions of the frequency counter. Each sends one device-wide
// request (channel 0) to the Config task and waits, except the periodic
// update, which is posted. A set answers the handler's result; an int get
// answers the value, or the request's negative code when the request fails
// (the switch answers 0 then); a statistics get fills the
// caller's record and answers the request's result (-14 for a null record,
// nothing sent).
#pragma once

#include "core/unit_value.h"

int cfg_if_set_frq_counter_switch(int on);
int cfg_if_get_frq_counter_switch();
unit_value_t cfg_if_get_frq_counter_frequency();
// From the frequency: {1 / value, its unit}; infinite for 0 Hz.
unit_value_t cfg_if_get_frq_counter_period();
unit_value_t cfg_if_get_frq_counter_pwidth();
unit_value_t cfg_if_get_frq_counter_nwidth();
unit_value_t cfg_if_get_frq_counter_duty();
unit_value_t cfg_if_get_frq_counter_freq_deviation();
// All the counter's values from one request, as the single gets answer
// them: the request's result (-14 for a null record, nothing sent).
struct cfg_frq_counter_readings_t {
    int on = 0;
    unit_value_t frequency, duty, refe_frq, trig_lev, pwidth, nwidth, freq_deviation;
    int mode = 0;
    int hfr = 0;
};
int cfg_if_get_frq_counter_readings(cfg_frq_counter_readings_t* out);
// Converted to unit code 14 before sending; clamped by the Config task.
int cfg_if_set_frq_counter_refe_frq(unit_value_t hz);
unit_value_t cfg_if_get_frq_counter_refe_frq();
int cfg_if_set_frq_counter_trig_lev(unit_value_t volts);
unit_value_t cfg_if_get_frq_counter_trig_lev();
// The raw trigger DAC code, the model unchanged.
int cfg_if_set_frq_counter_trig_lev_register(int code);
int cfg_if_get_frq_counter_trig_lev_register();
int cfg_if_set_frq_counter_hfr(int on);
int cfg_if_get_frq_counter_hfr();
// 0 AC, 1 DC.
int cfg_if_set_frq_counter_mode(int coupling);
int cfg_if_get_frq_counter_mode();
// HFR off and AC coupling.
int cfg_if_set_frq_counter_default();
int cfg_if_clear_frq_counter_statistics();
int cfg_if_get_frq_counter_statistics_frq(measure_stats_result_t* out);
int cfg_if_get_frq_counter_statistics_period(measure_stats_result_t* out);
int cfg_if_get_frq_counter_statistics_positive_width(measure_stats_result_t* out);
int cfg_if_get_frq_counter_statistics_negative_width(measure_stats_result_t* out);
int cfg_if_get_frq_counter_statistics_duty(measure_stats_result_t* out);
int cfg_if_get_frq_counter_statistics_frq_deviation(measure_stats_result_t* out);
// Posts the periodic step: 1 once sent, 0 when no message id could be had
// or the send failed.
int cfg_if_frq_counter_update();
