// The unit menus of the keypad entry (menus 18 to 30): which one a
// parameter opens, their builders, and the unit keys that scale the typed
// number to the base unit, write it to the focused parameter and return to
// the menu before; Cancel returns without writing. The amplitude menu's
// Vrms and dBm keys only where those units apply. UI task only.
#pragma once

#include <stdint.h>

#include "ui/ui_lib/ui_lib_data.h"

// The unit code of the menus' Cancel key.
constexpr uint8_t UI_LIB_UNIT_CANCEL = 18;

// The builders: each makes its menu under its key word with its unit keys,
// blank buttons in between and Cancel on key 5.
void freq_units_menu(unsigned menu_id);
void time_units_menu(unsigned menu_id);
void ampl_units_menu(unsigned menu_id);
void level_units_menu(unsigned menu_id);
void trig_level_units_menu(unsigned menu_id);
void offset_units_menu(unsigned menu_id);
void phase_units_menu(unsigned menu_id);
void rate_units_menu(unsigned menu_id);
void cycle_units_menu(unsigned menu_id);
void srate_units_menu(unsigned menu_id);
void load_units_menu(unsigned menu_id);
void ampl_and_dbc_units_menu(unsigned menu_id);
void no_units_menu(unsigned menu_id);

// The unit menu of the parameter: 1 and the menu; 0 for a parameter
// without one (the output unchanged) or a null output.
int ui_lib_get_unit_menu_id_by_para_id(ui_lib_para_id_t id, uint16_t* menu_id);
// Switches to the focused parameter's unit menu: 1; 0 with a warning when
// it has none; the failing answer when the focus cannot be read.
int ui_lib_if_show_unit_menu();
// A unit key's work: Cancel (18) returns to the menu before; another unit
// (0 to 17) scales the typed number by it, returns (the load, 105, to its
// run mode's menu with the focus kept) and writes it to the focused
// parameter in the base unit, re-reading it when the setter took it. The
// entry is cleared in both cases. A unit above 18 is reported and changes
// nothing. 1.
int ui_lib_apply_num_input_unit(uint8_t unit);
// 1 while a unit menu is current.
int ui_lib_check_unit_menu_is_open();
// Ends the entry and, when a unit menu is current, returns to the menu
// before; whether one was.
int ui_lib_exit_unit_menu();
// Vrms applies unless the amplitude deviation (103) is focused or the
// current channel plays Arb; dBm besides wants a load that is not high
// impedance.
int ui_lib_check_ampl_rms_allowed();
int ui_lib_check_ampl_dbm_allowed();
// 1 when the amplitude (3, 4 or 5) is focused.
int ui_lib_check_focus_is_ampl();
// Which harmonic amplitude the harmonic menu shows: 25 (Vpp) or 26 (dBc).
void ui_lib_set_harm_ampl_para_id(ui_lib_para_id_t id);
ui_lib_para_id_t ui_lib_get_harm_ampl_para_id();
// On entering menu 20: keys 2 and 3 (Vrms) and 4 (dBm) shown only where
// they apply; any other menu: nothing.
void ui_lib_ampl_units_menu_on_enter(uint16_t menu_id);
