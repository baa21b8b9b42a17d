// Client functions of a channel's sweep. Each sends one request to the
// Config task and waits until it was handled. The value sets answer the
// model's clamp result (1, -10, -11; -13 for a value that is not a number),
// the centre the carrier's frequency set; the enumerated sets answer 1, or
// -13 for a value outside their list. Values with a unit reach the Config
// task in the base unit (hertz, seconds). An int get answers the value, or
// the request's negative code when the request failed.
#pragma once

#include "core/unit_value.h"

int cfg_if_set_sweep_time(int ch, const unit_value_t* value);
unit_value_t cfg_if_get_sweep_time(int ch);
int cfg_if_set_sweep_start_frq(int ch, const unit_value_t* value);
unit_value_t cfg_if_get_sweep_start_frq(int ch);
int cfg_if_set_sweep_stop_frq(int ch, const unit_value_t* value);
unit_value_t cfg_if_get_sweep_stop_frq(int ch);
int cfg_if_set_sweep_center_frq(int ch, const unit_value_t* value);
unit_value_t cfg_if_get_sweep_center_frq(int ch);
int cfg_if_set_sweep_span_frq(int ch, const unit_value_t* value);
unit_value_t cfg_if_get_sweep_span_frq(int ch);
// 0 INT, 1 EXT, 2 MAN.
void cfg_if_set_sweep_source(int ch, int source);
int cfg_if_get_sweep_source(int ch);
// 0 RISE, 1 FALL.
int cfg_if_set_sweep_extern_trig_edge(int ch, int edge);
int cfg_if_get_sweep_extern_trig_edge(int ch);
// 0 OFF, 1 ON.
int cfg_if_set_sweep_trig_out(int ch, int on);
int cfg_if_get_sweep_trig_out(int ch);
// 0 LINE, 1 LOG.
int cfg_if_set_sweep_mode(int ch, int mode);
int cfg_if_get_sweep_mode(int ch);
// 0 UP, 1 DOWN.
int cfg_if_set_sweep_direction(int ch, int direction);
int cfg_if_get_sweep_direction(int ch);
// One manual trigger; on the tracking master one for both channels.
int cfg_if_set_sweep_manual_trg(int ch);
