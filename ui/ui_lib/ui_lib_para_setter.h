// The parameter setters: each writes a UI parameter's new value to the
// configuration and turns the configuration's clamp answers (-10 above the
// maximum, -11 below the minimum) into the value message of the
// parameter's group. A value equal to the one in force sends nothing. UI
// task only.
#pragma once

#include <stdint.h>

#include "core/unit_value.h"

// A configuration value read and written alike: the configuration channel
// (not used by the device-wide settings), the value and its unit code. A
// read answers 1 with the value, 0 when the configuration could not be
// read; a write answers the configuration's result code.
typedef int (*ui_lib_cfg_get_t)(int ch, double* value, int* unit);
typedef int (*ui_lib_cfg_set_t)(int ch, double value, int unit);

// Reads the configuration value of a parameter that has a setter, or one of
// the other plain values (length 22, PSK key frequency and phase 37 and
// 38, counter display frequency 108). Null for any other id.
ui_lib_cfg_get_t ui_lib_para_cfg_getter(uint16_t id);

// The setter of the id on the configuration channel, the value in the unit
// code given. 1, also when nothing was sent; the coupling ratios and
// deviations (99 to 104) answer 0 when the value was clamped. -1 for an id
// without a setter (nothing sent).
int ui_lib_set_para_to_cfg(uint16_t id, int ch, double value, int unit);

// For -10 the text id for the maximum and 0, for -11 the text id for the
// minimum and 0; any other result answers 1 and leaves *text_id alone.
int ui_lib_check_limit_result(int* text_id, int text_min, int text_max, int result);

// A set request for the generic setter, handed over by value.
struct ui_lib_set_limit_t {
    int ch;
    unit_value_t value;
    int (*set)(int ch, const unit_value_t* value);
    void (*message)(int para_id, int text1, int text2);  // may be null
    int para_id;
    int text2;
    int text_min;
    int text_max;
};
// Sends the value without comparing it with the one in force; a clamp shows
// the message (when there is one) and answers 0, anything else 1. 0 with a
// warning when there is no set function.
int ui_lib_set_to_cfg_and_check_limit(ui_lib_set_limit_t request);

// 1 when the last offset set (parameter 7) or pulse-delay set (16) that was
// sent was clamped, 0 after any other sent one; 0 at start.
void ui_lib_set_offset_limit_flag(int flag);
int ui_lib_get_offset_limit_flag();
void ui_lib_set_delay_limit_flag(int flag);
int ui_lib_get_delay_limit_flag();
