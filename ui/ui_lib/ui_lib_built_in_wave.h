// The front panel's catalogue of built-in arbitrary waves: ten categories,
// each entry a display name and the built-in wave number the configuration
// stores; and the selection state the built-in list screen and the
// category menus share (current category, per category the focused entry,
// the wave count and the list page, the category last applied, the
// show-list flag). Translates both ways between a number and its (category,
// index) and writes the focused wave to the configuration, as the current
// channel's arbitrary wave or as its modulating built-in wave. UI task only.
#pragma once

#include <stdint.h>

constexpr uint8_t UI_BUILT_IN_CATEGORY_COUNT = 10;  // Common 0 ... Demo 9
constexpr uint8_t UI_BUILT_IN_PAGE_SIZE = 35;       // 7 rows of 5 on the list
constexpr uint8_t UI_BUILT_IN_SQUARE = 5;           // the one category with two pages

// The entry's display name; null when the category is above 9 or the index
// is not below the category's number of waves.
const char* ui_lib_built_in_get_wave_name(uint8_t category, uint8_t index);
// The entry's built-in wave number: 1 with it; 0 with the out untouched
// when there is no such entry (or no out).
int ui_lib_built_in_get_wave_number(uint8_t category, uint8_t index, uint8_t* number);
// The category's number of waves; 0 above 9.
uint8_t ui_lib_built_in_get_category_size(uint8_t category);

// The entry a configuration number names: the entry that carries it; 31 to
// 33 (no entry) Engine's first; any other number Common's first.
void ui_lib_built_in_find_number(int number, uint8_t* category, uint8_t* index);
// The same for the number the configuration holds for the current channel
// (its arbitrary wave, or its modulating wave when the browser's target is
// the modulation).
uint8_t ui_lib_built_in_get_cfg_wave_category();
uint8_t ui_lib_built_in_get_cfg_wave_index();

// The selection state. Per-category setters refuse a category above 9 (0,
// nothing stored) and store otherwise (1); the getters give 0 for one.
int ui_lib_built_in_set_curr_category(uint8_t category);
uint8_t ui_lib_built_in_get_curr_category();
int ui_lib_built_in_set_focus_index(uint8_t category, uint8_t index);
uint8_t ui_lib_built_in_get_focus_index(uint8_t category);
int ui_lib_built_in_set_wave_count(uint8_t category, uint8_t count);
uint8_t ui_lib_built_in_get_wave_count(uint8_t category);
int ui_lib_built_in_set_page(uint8_t category, uint8_t page);
uint8_t ui_lib_built_in_get_page(uint8_t category);
int ui_lib_built_in_set_applied_category(uint8_t category);
uint8_t ui_lib_built_in_get_applied_category();
void ui_lib_built_in_set_show_list_flag(int flag);
int ui_lib_built_in_get_show_list_flag();
// The current category's count := its number of waves.
void ui_lib_built_in_update_wave_count();

// Current category and its focus from the configuration's number (the
// category's page is left as it was, so on Square the focus may lie on the
// page not shown); the category's count set.
void ui_lib_built_in_sync_from_cfg();
// Page of the category := page, the category current, its focus on the
// page's first entry, its count set. A category above 9 changes nothing.
void ui_lib_built_in_select_page(uint8_t category, uint8_t page);

// Write the current category's focused wave, which becomes the applied
// category: as the current configuration channel's arbitrary wave, or as
// its modulating built-in wave (the modulation's shape then becomes Arb).
// Each gives the configuration's answer (1 when it took the wave), or 0
// and writes nothing when the focus names no entry.
int ui_lib_built_in_set_arb_to_bswv_wave();
int ui_lib_built_in_set_arb_to_mod_wave();

// The menu of the applied category's key: 12 for Square, Medical, Mod and
// Filter, 13 for Demo, 11 otherwise. 1, or 0 for a null out.
int ui_lib_built_in_get_category_menu(uint16_t* menu_id);
