// The UI data: what the screens and menus know of the front panel without
// asking the configuration. The current channel, each channel's menus,
// wave, run mode, load and output with the channel bar's texts, the table
// of parameter records with the focus and the panel rows, the custom draw
// routines, the menus' callbacks and the wave preview now shown. One
// instance, used by the UI task only; nothing is locked.
#pragma once

#include <stdint.h>

#include <string>

#include "ui/ui_lib/ui_lib_format.h"
#include "ui/ui_lib/ui_lib_menu.h"

typedef uint16_t ui_lib_para_id_t;
typedef uint8_t ui_lib_unit_id_t;

// No parameter: focusing it clears the focus.
constexpr ui_lib_para_id_t PARA_NOTHING = 0;
// Parameter ids a record may have (0 to 111; 1 to 108 are registered).
constexpr int UI_LIB_PARA_SLOTS = 112;
// UI unit ids 0 to 18: SI prefixes yocto (0) to peta (13) in steps of
// 1000, 8 none; 14 scales like milli, 15 and 16 like none; 18 the unit
// menus' Cancel.
enum : ui_lib_unit_id_t {
    UI_UNIT_PICO = 4,
    UI_UNIT_NANO = 5,
    UI_UNIT_MICRO = 6,
    UI_UNIT_MILLI = 7,
    UI_UNIT_BASE = 8,
    UI_UNIT_KILO = 9,
    UI_UNIT_MEGA = 10,
    UI_UNIT_GIGA = 11,
    UI_UNIT_PETA = 13,
    UI_UNIT_CANCEL = 18,
};
constexpr int UNIT_ID_SUM = 19;
// Units a unit-name set names (0 to 13).
constexpr int UI_LIB_UNIT_NAMES = 14;
// Rows of the parameter panel.
constexpr int UI_LIB_PARA_ID_SUM = 47;
// Draw patterns (ui pattern ids 0 to 71) and soft-key menus (0 to 97).
constexpr int UI_PATTERN_SUM = 72;
constexpr int UI_LIB_MENU_SUM = 98;

// A value to {unit id, value in that unit}; a unit fix moving the pair to
// a unit the parameter's unit menu offers (1 accepted, 0 refused); a text
// shown in place of the number (1 filled, 0 show the number).
typedef ui_lib_show_value_t (*ui_lib_get_value_unit_t)(double value);
typedef int (*ui_lib_fix_value_unit_t)(ui_lib_show_value_t* value);
typedef int (*ui_lib_get_option_str_t)(std::string* text);
// Paints one custom element; the argument picks a cell where it has several.
typedef void (*ui_lib_pattern_t)(int arg);

// One parameter, kept from its first registration until the process ends.
struct ui_lib_para_data_t {
    ui_lib_para_data_t();
    // Zeroes the id, the value, the byte fields and the texts; the
    // callbacks, unit texts, digits and cursor place stay.
    void clear();
    void printf_self() const;

    uint16_t para_id;
    double value;  // base units before analysis, then the shown unit's
    uint8_t unit_id;
    uint8_t len;
    uint8_t bits;
    uint8_t point;
    char sign;
    uint8_t start;
    uint8_t cursor;
    int cursor_exp;
    int cursor_zone;
    uint8_t decimal[UNIT_ID_SUM];
    char para_str[30];
    char value_str[30];
    char unit_str[10];
    std::string unit_list[UNIT_ID_SUM];
    char show_str[40];
    char digit_str[18];  // exactly 18 digits, not terminated
    struct {
        ui_lib_get_value_unit_t get_value_unit_if;
        ui_lib_fix_value_unit_t fix_value_unit_if;
        ui_lib_get_option_str_t get_option_str_if;
    } func;
};

// The parameter table.
struct ui_lib_para_t {
    ui_lib_para_t();
    // The record of the id, made on first use (null for an id of 112 or
    // more, or when it cannot be made).
    ui_lib_para_data_t* create_instance(ui_lib_para_id_t id);
    // The record of the id, null when it has none.
    ui_lib_para_data_t* instance(ui_lib_para_id_t id) const;
    // Makes or reuses the record, clears it and fills it: id, name, unit
    // texts 0 to 13, decimals of units 0 to 17, and the callbacks given
    // (a null callback keeps an earlier one). 1; 0 when refused.
    int instance_register_para_name(ui_lib_para_id_t id, const char* name, const char* const* unit_names,
                                    const uint8_t* decimals, ui_lib_fix_value_unit_t fix,
                                    ui_lib_get_option_str_t option);
    int register_para_name(ui_lib_para_id_t id, const char* name);
    void printf_self() const;

    uint16_t focus_id;
    uint16_t show_para[UI_LIB_PARA_ID_SUM];
    int show_amp_type;  // 0 Vpp (parameter 3), 1 Vrms (4), 2 dBm (5)
    ui_lib_para_data_t* p_instance[UI_LIB_PARA_SLOTS];
    uint8_t instances;
};

// The channel bar's texts of one channel, each cut to 9 characters.
struct ui_lib_ch_info_t {
    char name[10];
    char wave[10];
    char mode[10];
    char load[10];
    char output[10];
};

struct ui_lib_data_t {
    // The start state: channel 1 current on menu 2 with a square wave and
    // 50 ohms, channel 2 on menu 5 with noise at high impedance, outputs
    // on, no callbacks, no routines, no parameters.
    ui_lib_data_t();

    uint16_t curr_ch;
    uint16_t last_menu_id[2];
    uint16_t curr_menu_id[2];
    uint16_t wave[2];    // 0 Sine ... 6 Arb
    uint16_t mode[2];    // 0 none, 1 Mod, 2 Burst, 3 Sweep
    uint16_t load[2];    // 0 50 ohm, 1 HiZ, 2 another value
    uint16_t output[2];  // 0 ON, 1 OFF
    ui_lib_ch_info_t ch_info[2];
    ui_lib_para_t para;
    ui_lib_pattern_t pattern[UI_PATTERN_SUM];
    ui_lib_menu_ops_t menu_ops[UI_LIB_MENU_SUM];
    uint16_t wave_sketch_map_id;
};

// The one instance, made on first use and kept until the process ends.
ui_lib_data_t* ui_lib_data_instance();

// The facade. 1 for success, 0 for a refusal that changes nothing; a
// getter with a null output refuses.
int ui_lib_if_check_ch_id(int ch);
int ui_lib_if_check_menu_id(int menu_id);
int ui_lib_if_set_curr_ch(uint16_t ch);
int ui_lib_if_get_curr_ch(uint16_t* ch);
// The other channel becomes current, in the configuration too.
int ui_lib_if_toggle_curr_ch();
int ui_lib_if_set_ch_wave(uint16_t ch, uint16_t wave);
int ui_lib_if_get_ch_wave(uint16_t ch, uint16_t* wave);
int ui_lib_if_set_curr_ch_wave(uint16_t wave);
int ui_lib_if_get_curr_ch_wave(uint16_t* wave);
int ui_lib_if_set_ch_mode(uint16_t ch, uint16_t mode);
int ui_lib_if_get_ch_mode(uint16_t ch, uint16_t* mode);
int ui_lib_if_set_curr_ch_mode(uint16_t mode);
int ui_lib_if_get_curr_ch_mode(uint16_t* mode);
// The value goes only into the load text (type 2: the ohms, no decimals).
int ui_lib_if_set_ch_load(uint16_t ch, uint16_t type, double value);
int ui_lib_if_set_curr_ch_load(uint16_t type, double value);
int ui_lib_if_get_curr_ch_load(uint16_t* type);
int ui_lib_if_set_ch_output(uint16_t ch, uint16_t state);
int ui_lib_if_get_ch_output(uint16_t ch, uint16_t* state);
int ui_lib_if_set_curr_ch_output(uint16_t state);
int ui_lib_if_get_curr_ch_output(uint16_t* state);
// The channel bar's texts; null for a channel of 2 or more.
const char* ui_lib_if_get_ch_name_str(uint16_t ch);
const char* ui_lib_if_get_ch_wave_str(uint16_t ch);
const char* ui_lib_if_get_ch_mode_str(uint16_t ch);
const char* ui_lib_if_get_ch_load_str(uint16_t ch);
const char* ui_lib_if_get_ch_output_str(uint16_t ch);

int ui_lib_if_get_focus_para(ui_lib_para_id_t* id);
ui_lib_para_data_t* ui_lib_if_get_focus_para_data();
int ui_lib_if_clear_para_show();
int ui_lib_if_set_show_para(uint16_t row, ui_lib_para_id_t id);
// The id in the row; 0 for a row of 47 or more.
ui_lib_para_id_t ui_lib_if_get_show_para_id(uint16_t row);
// The row holding the focused parameter, the highest when several do.
int ui_lib_if_get_focus_show_index(uint16_t* row);
// The row's parameter's name and shown text; null without a record.
const char* ui_lib_if_get_show_para_name(uint16_t row);
const char* ui_lib_if_get_show_str(uint16_t row);
int ui_lib_if_set_show_amp_type(int slot, int type);
int ui_lib_if_get_show_amp_type(int slot, int* type);

int ui_lib_if_register_pattern(int id, ui_lib_pattern_t routine);
int ui_lib_if_draw_pattern(int id, int arg);
int ui_lib_if_set_wave_sketch_map_id(uint16_t id);
int ui_lib_if_get_wave_sketch_map_id(uint16_t* id);
// Registers the screens' draw routines (every id but 36).
void ui_lib_register_patterns();

// Debug dump: the panel rows and the focused record.
int ui_lib_if_printf_data();
