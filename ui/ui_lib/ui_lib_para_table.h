// The UI parameter table: every value the front panel shows or edits is a
// parameter, with its id (1 to 108; 0 the empty " "), its name, the unit
// texts of its quantity, the decimals per unit, and optional unit-fix and
// replacement-text callbacks. Also the UI's start-up of the parameter
// model.
#pragma once

#include <stdint.h>

#include "ui/ui_lib/ui_lib_data.h"

// The highest registered parameter id.
constexpr ui_lib_para_id_t UI_LIB_PARA_LAST = 108;

// The unit texts following the digits, by UI unit id 0 to 13 (each set's
// texts; a unit it does not name holds one blank). Degree and ohm are
// GB2312 signs.
extern const char* const unit_str_frq[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_time[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_vpp[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_vrms[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_dbm[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_dbc[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_volt[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_trig_volt[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_vdc[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_percent[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_degree[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_ohm[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_ppm[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_srate[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_cycle[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_pts[UI_LIB_UNIT_NAMES];
extern const char* const unit_str_none[UI_LIB_UNIT_NAMES];

// Registers one parameter: the name (at most 29 characters kept), a unit
// text set, a decimals row of 19 entries, and the callbacks (each may be
// null; a null one keeps what an earlier registration gave). 1; 0 for an id
// above 111 or a null name or table, with its line.
int ui_lib_if_register_para(ui_lib_para_id_t id, const char* name, const char* const* unit_names,
                            const uint8_t* decimals, ui_lib_fix_value_unit_t fix, ui_lib_get_option_str_t option);
// Registers ids 0 to 108.
int ui_lib_init_para_table();
// Gives the parameters their placeholder values, each analysed into its
// texts, until the first read from the configuration.
int ui_lib_init_para_values();

// The UI task's start-up of the parameter model: the id maps, the keypad's
// entry and key map, the remote menu codes, the UI data, the number format,
// the draw routines, the sine preview, the parameters with their
// placeholders, and the coupling menus' data, in that order. Answers what
// the last step answers.
int ui_lib_init_ui_data();
