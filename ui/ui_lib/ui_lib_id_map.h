// Two-way integer id maps between the UI's numbering of its choices and the
// configuration's: channel, unit, basic wave, run mode, on/off state,
// decimal point, digit separator and coupling mode. The menu logic keeps
// maps of the same kind for its own choices. UI task only: a lookup may
// insert.
#pragma once

#include <map>

// The forward map (UI id to configuration id) and the reverse one. The
// first pair entered for a key wins in each direction.
struct ui_lib_id_map_t {
    std::map<int, int> forward;
    std::map<int, int> reverse;
};

// Enters UI id -> configuration id forward and the reverse pair, each only
// when its key is new. 1; 0 for a null argument.
int ui_lib_id_map_add_pair(ui_lib_id_map_t* map, const int* ui_id, const int* cfg_id);
// Forward and reverse lookups: 1 with the value. A key that is missing is
// entered with the value 0, which is delivered. 0 for a null argument.
int ui_lib_id_map_find(ui_lib_id_map_t* map, const int* key, int* value);
int ui_lib_id_map_find_reverse(ui_lib_id_map_t* map, const int* key, int* value);

// The lookups bound to the UI's eight maps, (key, out value) -> 1 as above.
// On/off state of an option key (UI 0 on, 1 off; configuration 1 on, 0 off).
int ui_lib_state_ui_to_cfg(const int* key, int* value);
int ui_lib_state_cfg_to_ui(const int* key, int* value);
int ui_lib_ch_ui_to_cfg(const int* key, int* value);
int ui_lib_ch_cfg_to_ui(const int* key, int* value);
// UI unit id to the configuration's unit code (14 the base unit).
int ui_lib_unit_ui_to_cfg(const int* key, int* value);
int ui_lib_unit_cfg_to_ui(const int* key, int* value);
int ui_lib_wave_ui_to_cfg(const int* key, int* value);
int ui_lib_wave_cfg_to_ui(const int* key, int* value);
// Run mode: UI 0 none, 1 modulation, 2 burst, 3 sweep; configuration 0
// modulation, 1 sweep, 2 burst, 3 none.
int ui_lib_function_mode_ui_to_cfg(const int* key, int* value);
int ui_lib_function_mode_cfg_to_ui(const int* key, int* value);
// Number format's decimal point: UI 0 '.', 1 ','; configuration 1 dot, 0 comma.
int ui_lib_point_ui_to_cfg(const int* key, int* value);
int ui_lib_point_cfg_to_ui(const int* key, int* value);
int ui_lib_separator_ui_to_cfg(const int* key, int* value);
int ui_lib_separator_cfg_to_ui(const int* key, int* value);
int ui_lib_coupling_mode_ui_to_cfg(const int* key, int* value);
int ui_lib_coupling_mode_cfg_to_ui(const int* key, int* value);

// Fills the eight maps, then has the modulation, sweep and burst menu logic
// fill theirs. Once, at UI start-up.
void ui_lib_init_id_maps();
