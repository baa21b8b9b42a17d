// Client functions of a channel's burst. Each sends one request to the
// Config task and waits until it was handled. A set answers the burst
// model's result (1 done, -10/-11 clamped, -12 refused, -13 a bad channel
// or a value outside its list; 0 for a trigger output asked of the tracking
// slave). The int getters answer the value, 0 when the request failed; the
// unit-value getters the value answered. Values with a unit reach the
// Config task in the base unit (seconds, degrees).
#pragma once

#include "core/unit_value.h"

int cfg_if_set_burst_period(int ch, unit_value_t value);
unit_value_t cfg_if_get_burst_period(int ch);
// The carrier phase while burst is on.
int cfg_if_set_burst_start_phase(int ch, unit_value_t value);
unit_value_t cfg_if_get_burst_start_phase(int ch);
int cfg_if_set_burst_delay(int ch, unit_value_t value);
unit_value_t cfg_if_get_burst_delay(int ch);
// 0 N-cycle, 1 gated.
int cfg_if_set_burst_ncycle_gated(int ch, int gated);
int cfg_if_get_burst_ncycle_gated(int ch);
// 0 INT, 1 EXT, 2 MAN.
int cfg_if_set_burst_source(int ch, int source);
int cfg_if_get_burst_source(int ch);
// 0 RISE, 1 FALL, 2 OFF.
int cfg_if_set_burst_trig_out(int ch, int mode);
int cfg_if_get_burst_trig_out(int ch);
// 0 counted, 1 infinite.
int cfg_if_set_burst_cycles_mode(int ch, int mode);
int cfg_if_get_burst_cycles_mode(int ch);
int cfg_if_set_burst_cycles(int ch, int cycles);
int cfg_if_get_burst_cycles(int ch);
// 0 NEG, 1 POS.
int cfg_if_set_burst_polarity(int ch, int polarity);
int cfg_if_get_burst_polarity(int ch);
// 0 rising, 1 falling.
int cfg_if_set_burst_ext_trigger_edge(int ch, int edge);
int cfg_if_get_burst_ext_trigger_edge(int ch);
// One manual burst (both channels while the channel is the tracking master).
int cfg_if_set_burst_mannual_trigger(int ch);
