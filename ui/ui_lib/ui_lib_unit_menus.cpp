// The unit menus of the keypad entry (ui_lib_unit_menus.h).
#include "ui/ui_lib/ui_lib_unit_menus.h"

#include <string>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_format.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

// Builds the keypad's unit menus from one table and carries out their keys. A parameter id is
// looked up to find its menu, and the menu's builder hands each titled button a handler. Pressing
// a unit key ends in ui_lib_apply_num_input_unit, which scales the typed number and writes it to
// the parameter focused at that moment. The amplitude and harmonic handlers therefore move the
// focus before they call it. Menu numbers index the table directly, so the first and last menu
// here must match its rows.
constexpr uint16_t kFirstUnitMenu = 18, kLastUnitMenu = 30;
constexpr uint16_t kAmplMenu = 20, kHarmMenu = 29;
// Also the size of each key array: unit keys are 0 to 4, and Cancel sits behind them without a
// table entry.
constexpr unsigned kCancelKey = 5;
constexpr ui_lib_para_id_t kVpp = 3, kVrms = 4, kDbm = 5, kHarmVpp = 25, kHarmDbc = 26, kAmplDev = 103,
                           kLoad = 105;
constexpr uint16_t kArbWave = 6;

// One button of a menu. The unit code means the same scale in every menu: titles with a leading m
// carry 7, those with k carry 9, and plain ones such as Hz, Vpp or Done carry 8.
struct unit_key_t {
    const char* title;  // null: a blank button
    uint8_t unit;
};

// One menu as build() reads it. The selected index names a titled key in every row, for example 3
// in the phase menu, whose other unit keys are blank.
struct unit_menu_t {
    const char* key_word;
    uint8_t selected;
    unit_key_t keys[kCancelKey];
};

// Menus 18 to 30 in order; key 5 of each is Cancel.
const unit_menu_t kMenus[] = {
    {"freq_units_menu", 2, {{"MHz", 10}, {"kHz", 9}, {"Hz", 8}, {"mHz", 7}, {"uHz", 6}}},
    {"time_units_menu", 0, {{" s", 8}, {"ms", 7}, {"us", 6}, {"ns", 5}, {nullptr, 0}}},
    {"ampl_units_menu", 0, {{"Vpp", 8}, {"mVpp", 7}, {"Vrms", 8}, {"mVrms", 7}, {"dBm", 8}}},
    {"level_units_menu", 0, {{"xxxxV", 8}, {"mV", 7}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}}},
    {"trig_level_units_menu", 0, {{"V", 8}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}}},
    {"offset_units_menu", 0, {{"Vdc", 8}, {"mVdc", 7}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}}},
    {"phase_units_menu", 3, {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {"\xA1\xE3", 8}, {nullptr, 0}}},
    {"rate_units_menu", 3, {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {" %", 8}, {nullptr, 0}}},
    {"cycle_units_menu", 3, {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {"cycle", 8}, {nullptr, 0}}},
    {"srate_units_menu", 0, {{"MSa/s", 10}, {"kSa/s", 9}, {"Sa/s", 8}, {"mSa/s", 7}, {"uSa/s", 6}}},
    {"load_units_menu", 1, {{"k\xA6\xB8", 9}, {"\xA6\xB8", 8}, {nullptr, 0}, {nullptr, 0}, {nullptr, 0}}},
    {"ampl_and_dbc_units_menu", 0, {{"Vpp", 8}, {"mVpp", 7}, {nullptr, 0}, {nullptr, 0}, {"dBc", 8}}},
    {"no_units_menu", 3, {{nullptr, 0}, {nullptr, 0}, {nullptr, 0}, {"Done", 8}, {nullptr, 0}}},
};

// One menu with the parameters that open it. A row may use all 18 slots, as the one for menu 18
// does, and then has no ending 0, so a search must be bounded by the array.
struct para_menu_t {
    uint16_t menu;
    ui_lib_para_id_t paras[18];  // ended by 0
};

const para_menu_t kParaMenus[] = {
    {18, {1, 19, 29, 30, 31, 33, 34, 35, 36, 37, 40, 41, 45, 46, 47, 48, 59, 102}},
    {19, {2, 12, 14, 15, 16, 42, 44, 50, 53}},
    {20, {3, 4, 5, 103}},
    {21, {6, 8, 17, 18}},
    {22, {60}},
    {23, {7, 20}},
    {24, {9, 27, 32, 38, 49, 104}},
    {25, {10, 11, 13, 28, 43}},
    {26, {51, 52}},
    {27, {21}},
    {28, {105}},
    {29, {25, 26}},
    {30, {23, 99, 100, 101, 107}},
};

// Set by the last harmonic unit key or through the setter; Vpp until then. It is one value for the
// whole program, not one per channel.
ui_lib_para_id_t g_harm_ampl_para = kHarmVpp;

ui_lib_para_id_t focus()
{
    // Preset so that the caller gets PARA_NOTHING if the read leaves the id untouched; its result
    // is not looked at.
    ui_lib_para_id_t id = PARA_NOTHING;
    ui_lib_if_get_focus_para(&id);
    return id;
}

uint8_t unit_of(uint16_t menu_id, uint16_t button_id)
{
    // Checked before indexing: menu 18 is row 0 and menu 30 is row 12. Anything outside acts as
    // Cancel, so a stray key writes nothing.
    if (menu_id < kFirstUnitMenu || menu_id > kLastUnitMenu || button_id >= kCancelKey) {
        return UI_LIB_UNIT_CANCEL;
    }
    return kMenus[menu_id - kFirstUnitMenu].keys[button_id].unit;
}

int unit_key(uint16_t menu_id, ui_if_key_info_t, uint16_t button_id)
{
    return ui_lib_apply_num_input_unit(unit_of(menu_id, button_id));
}

// Vpp, mVpp; Vrms, mVrms where they apply; dBm where it applies too: the
// amplitude is shown in that unit from then on.
int ampl_unit_key(uint16_t menu_id, ui_if_key_info_t key, uint16_t button_id)
{
    int type = 0;
    ui_lib_para_id_t para = kVpp;
    // Keys 2 and 3 are Vrms and mVrms. The check is repeated here although entering the menu hides
    // these keys; a refusal returns before the shown type, the focus or the typed number changes.
    if (button_id == 2 || button_id == 3) {
        if (ui_lib_check_ampl_rms_allowed() != 1) {
            return 0;
        }
        type = 1;
        para = kVrms;
    } else if (button_id == 4) {
        if (ui_lib_check_ampl_rms_allowed() != 1 || ui_lib_check_ampl_dbm_allowed() != 1) {
            return 0;
        }
        type = 2;
        para = kDbm;
    }
    ui_lib_if_set_show_amp_type(0, type);
    // Must come before the write, which goes to the focused parameter. With 3 focused, mVrms moves
    // the focus to 4 and the number is written there. The amplitude deviation (103) also uses this
    // menu but keeps its focus.
    if (ui_lib_check_focus_is_ampl() == 1) {
        ui_lib_change_focus_para(para);
    }
    return unit_key(menu_id, key, button_id);
}

// Vpp and mVpp write the harmonic's amplitude, dBc its level.
int harm_unit_key(uint16_t menu_id, ui_if_key_info_t key, uint16_t button_id)
{
    const ui_lib_para_id_t para = button_id == 4 ? kHarmDbc : kHarmVpp;
    // The choice is stored and the focus moved first, so that the number is written to 25 or 26 to
    // match the key.
    ui_lib_set_harm_ampl_para_id(para);
    ui_lib_change_focus_para(para);
    return unit_key(menu_id, key, button_id);
}

int cancel_key(uint16_t, ui_if_key_info_t, uint16_t) { return ui_lib_apply_num_input_unit(UI_LIB_UNIT_CANCEL); }

void build(unsigned menu_id)
{
    if (menu_id < kFirstUnitMenu || menu_id > kLastUnitMenu) {
        return;
    }
    const unit_menu_t& m = kMenus[menu_id - kFirstUnitMenu];
    // Only menus 20 and 29 have to change the focused parameter before the write; the others share
    // the plain handler.
    const ui_if_button_key_fn handler =
        menu_id == kAmplMenu ? ampl_unit_key : menu_id == kHarmMenu ? harm_unit_key : unit_key;
    ui_lib_if_creat_menu(menu_id, m.selected, nullptr, m.key_word);
    for (unsigned b = 0; b < kCancelKey; ++b) {
        if (m.keys[b].title != nullptr) {
            ui_lib_if_create_button(menu_id, b, m.keys[b].title, handler);
        } else {
            // Blank keys are still created, so the button number stays the table index that
            // unit_of() uses.
            ui_lib_if_create_blank_button(menu_id, b);
        }
    }
    ui_lib_if_create_button(menu_id, kCancelKey, "Cancel", cancel_key);
    // Which keys apply depends on focus, wave and load, which can change after building, so this
    // menu decides it on each entry.
    if (menu_id == kAmplMenu) {
        ui_lib_menu_ops_t ops;
        ops.on_enter = ui_lib_ampl_units_menu_on_enter;
        ui_lib_if_register_menu_ops(static_cast<uint16_t>(menu_id), ops);
    }
}

}  // namespace

// The builders differ in name only: the row is chosen by the menu number passed, so each must be
// called with its own number.
void freq_units_menu(unsigned menu_id) { build(menu_id); }
void time_units_menu(unsigned menu_id) { build(menu_id); }
void ampl_units_menu(unsigned menu_id) { build(menu_id); }
void level_units_menu(unsigned menu_id) { build(menu_id); }
void trig_level_units_menu(unsigned menu_id) { build(menu_id); }
void offset_units_menu(unsigned menu_id) { build(menu_id); }
void phase_units_menu(unsigned menu_id) { build(menu_id); }
void rate_units_menu(unsigned menu_id) { build(menu_id); }
void cycle_units_menu(unsigned menu_id) { build(menu_id); }
void srate_units_menu(unsigned menu_id) { build(menu_id); }
void load_units_menu(unsigned menu_id) { build(menu_id); }
void ampl_and_dbc_units_menu(unsigned menu_id) { build(menu_id); }
void no_units_menu(unsigned menu_id) { build(menu_id); }

int ui_lib_get_unit_menu_id_by_para_id(ui_lib_para_id_t id, uint16_t* menu_id)
{
    if (menu_id == nullptr || id == PARA_NOTHING) {
        return 0;
    }
    // Walks whole rows rather than stopping at a 0, which a full row does not have.
    for (const para_menu_t& pm : kParaMenus) {
        for (ui_lib_para_id_t p : pm.paras) {
            if (p == id) {
                *menu_id = pm.menu;
                return 1;
            }
        }
    }
    return 0;
}

int ui_lib_if_show_unit_menu()
{
    ui_lib_para_id_t id = PARA_NOTHING;
    const int got = ui_lib_if_get_focus_para(&id);
    if (got != 1) {
        console_line("[ERROR]%s()TRUE!= ui_lib_if_get_focus_para(&para_id)=%d;\n", "ui_lib_if_show_unit_menu", got);
        return got;
    }
    uint16_t menu_id = 0;
    if (ui_lib_get_unit_menu_id_by_para_id(id, &menu_id) != 1) {
        console_line("[WARNING]%s()Can't get parameter unit menu ID.\n", "ui_lib_if_show_unit_menu");
        return 0;
    }
    ui_lib_if_switch_menu(menu_id);
    return 1;
}

int ui_lib_apply_num_input_unit(uint8_t unit)
{
    // Returns before the clearing at the end, so the typed number is kept and the menu stays open.
    if (unit > UI_LIB_UNIT_CANCEL) {
        const std::string line = "[WARNNING]set para_unit =" + std::to_string(unit) + " failed!\n";
        err_lib_print_error(line);
        console_line("%s", line.c_str());
        return 1;
    }
    if (unit == UI_LIB_UNIT_CANCEL) {
        ui_lib_if_rebound_last_menu();
    } else {
        // Number and focus are both read before any menu change, since going back may move the
        // focus. Example: kHz pressed for parameter 1 scales with code 9, and id stays 1 for the
        // write.
        const double value = ui_lib_value_to_base_unit(ui_lib_if_get_num_input_value(), unit);
        const ui_lib_para_id_t id = focus();
        if (id == kLoad) {
            // The load goes to the menu of the function mode instead of the previous one, so its
            // focus has to be set again before the input windows are updated.
            ui_lib_change_menu_by_function_mode();
            ui_lib_change_focus_para(kLoad);
            ui_lib_update_input_windows();
        } else {
            ui_lib_if_rebound_last_menu();
        }
        // Parameter, wave windows and channel bar are refreshed only when the setter answers 1;
        // otherwise the menu has still closed and the entry is still cleared.
        if (ui_lib_if_set_para_value(id, value, UI_UNIT_BASE) == 1) {
            // The parameter written, which the return to the menu before
            // may have taken the focus from.
            ui_lib_if_update_para_from_cfg(id);
            ui_lib_redraw_wave_windows();
            ui_lib_update_ch_bar();
        }
    }
    ui_lib_if_clear_num_input();
    return 1;
}

int ui_lib_check_unit_menu_is_open() { return ui_lib_check_unit_menu_open(); }

int ui_lib_exit_unit_menu()
{
    // Cleared even when no unit menu is open.
    ui_lib_if_clear_num_input();
    const int open = ui_lib_check_unit_menu_is_open();
    if (open == 1) {
        ui_lib_if_rebound_last_menu();
    }
    return open;
}

int ui_lib_check_ampl_rms_allowed()
{
    uint16_t wave = 0;
    // A wave that cannot be read does not count as Arb, so Vrms stays allowed then.
    return focus() != kAmplDev && !(ui_lib_if_get_curr_ch_wave(&wave) == 1 && wave == kArbWave) ? 1 : 0;
}

int ui_lib_check_ampl_dbm_allowed()
{
    // Built on the Vrms check, so dBm is never allowed where Vrms is not.
    return ui_lib_check_ampl_rms_allowed() == 1 && ui_lib_check_curr_load_is_hiz() != 1 ? 1 : 0;
}

int ui_lib_check_focus_is_ampl()
{
    // The deviation (103) is left out on purpose of the amplitude keys, which then do not move its
    // focus.
    const ui_lib_para_id_t id = focus();
    return id == kVpp || id == kVrms || id == kDbm ? 1 : 0;
}

void ui_lib_set_harm_ampl_para_id(ui_lib_para_id_t id) { g_harm_ampl_para = id; }
ui_lib_para_id_t ui_lib_get_harm_ampl_para_id() { return g_harm_ampl_para; }

void ui_lib_ampl_units_menu_on_enter(uint16_t menu_id)
{
    if (menu_id != kAmplMenu) {
        return;
    }
    const int rms = ui_lib_check_ampl_rms_allowed();
    for (unsigned b : {2u, 3u}) {
        // Both branches are needed: a key hidden on an earlier entry must be shown again once its
        // unit applies.
        rms == 1 ? ui_lib_if_show_menu_button(menu_id, b) : ui_lib_if_hide_menu_button(menu_id, b);
    }
    ui_lib_check_ampl_dbm_allowed() == 1 ? ui_lib_if_show_menu_button(menu_id, 4)
                                         : ui_lib_if_hide_menu_button(menu_id, 4);
}
