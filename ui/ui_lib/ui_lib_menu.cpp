// Menu switching of the parameter model (ui_lib_menu.h).
#include "ui/ui_lib/ui_lib_menu.h"

#include <atomic>
#include <string>

#include "cfg/instrument/panel/cfg_panel_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "core/console_line.h"
#include "ui/menus/bswv/bswv_ui.h"
#include "ui/menus/system/system_menus.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/pui_if/pui_if_pattern.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_message.h"
#include "ui/ui_lib/ui_lib_num_input.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

// Keeps, for two channels, which soft-key menu is current and which came before it, and carries
// out the change between menus. ui_lib_set_ch_curr_menu_id does the bookkeeping alone;
// ui_lib_if_switch_menu wraps it with the menu's callbacks and the redraw of the surrounding
// windows, and ui_lib_if_rebound_last_menu feeds the remembered menu back into that switch. The
// callback table and the menu state sit in the shared UI data, and menu ids are checked against
// this bound before they index or replace anything there. The number entry calls forward to one
// shared entry object, whose active state also decides what a cursor key does.
const uint16_t kMenuIds = 98;
// The parameter that cannot take the focus while the channels are
// independent.
constexpr ui_lib_para_id_t kPhase = 9;
// The message dialog never becomes a last menu.
constexpr uint16_t kMessageDialog = 95;
// The first basic-wave menu (Sine); the others follow in wave order.
constexpr uint16_t kFirstWaveMenu = 2;
// Waves 0 to 6 therefore own the menus 2 to 8.
constexpr uint16_t kWaves = 7;
// Leaving the Arb type menu for store/recall lights the Store/Recall key
// instead of the Parameter key.
constexpr uint16_t kArbTypeMenu = 10;
constexpr int kStoreRecallLed = 7;
constexpr int kParameterLed = 15;

// The keypad's keys: the digits 0 to 9 from key 9 on, the point, the sign;
// the left arrow deletes while an entry is typed.
constexpr int kDigitZeroKey = 9;
constexpr int kPointKey = 7;
constexpr int kSignKey = 8;
constexpr int kArrowLeft = 39;

std::atomic<int> g_sync_runs{0};
std::atomic<int> g_clears{0};

// The menus' callbacks live in the UI data.
ui_lib_menu_ops_t (&ops_table())[kMenuIds] { return ui_lib_data_instance()->menu_ops; }

// An out-of-range stored channel counts as channel 0, so callers can index the per-channel menu
// arrays with the result unchecked.
uint16_t curr_ch()
{
    const ui_lib_data_t* data = ui_lib_data_instance();
    return data->curr_ch < 2 ? data->curr_ch : 0;
}

}  // namespace

int ui_lib_if_get_curr_menu_id(uint16_t* menu_id)
{
    if (menu_id == nullptr) {
        return 0;
    }
    *menu_id = ui_lib_data_instance()->curr_menu_id[curr_ch()];
    return 1;
}

int ui_lib_if_get_last_menu_id(uint16_t* menu_id)
{
    if (menu_id == nullptr) {
        return 0;
    }
    *menu_id = ui_lib_data_instance()->last_menu_id[curr_ch()];
    return 1;
}

int ui_lib_set_ch_curr_menu_id(uint16_t ch, uint16_t menu_id)
{
    if (ch >= 2 || menu_id >= kMenuIds) {
        return 0;
    }
    ui_lib_data_t* data = ui_lib_data_instance();
    const uint16_t curr = data->curr_menu_id[ch];
    // Without this early return, reopening the current menu would make it its own last menu, and a
    // rebound would have nowhere to go back to.
    if (menu_id == curr) {
        return 1;
    }
    // Example: current 4, last 2. Opening 95 keeps last at 2, and going from 95 back to 4 keeps it
    // too. A rebound while the dialog is current therefore goes to 2, not to 4.
    if (menu_id != kMessageDialog && curr != kMessageDialog) {
        data->last_menu_id[ch] = curr;
    }
    data->curr_menu_id[ch] = menu_id;
    return 1;
}

int ui_lib_if_set_curr_menu_id(uint16_t menu_id) { return ui_lib_set_ch_curr_menu_id(curr_ch(), menu_id); }

int ui_lib_set_ch_menu_by_wave(uint16_t ch)
{
    uint16_t wave = 0;
    // A failed read or an unknown wave leaves the channel's menu as it was. Wave 3 gives menu 5.
    if (ui_lib_if_get_ch_wave(ch, &wave) != 1 || wave >= kWaves) {
        return 0;
    }
    return ui_lib_set_ch_curr_menu_id(ch, static_cast<uint16_t>(kFirstWaveMenu + wave));
}

int ui_lib_if_switch_menu(uint16_t menu_id)
{
    uint16_t curr = 0;
    // Has to be tested before the switch below, which overwrites the current menu. Only the
    // targets 43 to 45 change the LEDs.
    if (ui_lib_if_get_curr_menu_id(&curr) && curr == kArbTypeMenu && menu_id >= 43 && menu_id <= 45) {
        cfg_if_set_led(kStoreRecallLed, 1);
        cfg_if_set_led(kParameterLed, 0);
    }
    if (menu_id < kMenuIds) {
        // The menu being left is still current here, so on_enter can ask where the switch came
        // from.
        ui_lib_run_menu_on_enter(menu_id);
        // Setting the menu that is already current also answers 1, so a switch to the same menu
        // runs both callbacks and activates the window again.
        if (ui_lib_if_set_curr_menu_id(menu_id)) {
            pui_if_set_curr_menu(menu_id);
        }
        ui_lib_run_menu_on_refresh(menu_id);
    }
    if (!ui_lib_check_unit_menu_open()) {
        ui_lib_update_mode_windows();
    }
    ui_lib_update_ch_bar();
    ui_lib_update_input_windows();
    // The hook gets the id as passed, even one of 98 or more that was not made current.
    ui_lib_menu_switch_hook(menu_id);
    return 1;
}

int ui_lib_if_rebound_last_menu()
{
    uint16_t last = 0;
    if (!ui_lib_if_get_last_menu_id(&last)) {
        console_line("[WARNNING][UI_LIB]rebound_last_menu failed!\n");
        return 0;
    }
    return ui_lib_if_switch_menu(last);
}

int ui_lib_if_move_window_to(ui_hwnd_t hwnd, int x, int y)
{
    if (hwnd == 0) {
        return 0;
    }
    WM_MoveTo(hwnd, x, y);
    return 1;
}

int ui_lib_sync_ui_from_cfg()
{
    ++g_sync_runs;
    uint16_t menu = 0;
    ui_lib_if_get_curr_menu_id(&menu);
    bswv_ui_set_wave_para_show(menu);
    bswv_ui_set_default_focus_para(menu);
    ui_lib_update_curr_ch_from_cfg();
    ui_lib_update_chs_wave_from_cfg();
    // Needs the waves loaded just before. Both channels only get their bookkeeping set here, with
    // no callbacks run; the menu to open is chosen by the run mode in the last call.
    ui_lib_set_ch_menu_by_wave(0);
    ui_lib_set_ch_menu_by_wave(1);
    ui_lib_init_chs_function_mode_from_cfg();
    ui_lib_update_sketch_id_by_function_mode();
    ui_lib_update_chs_load_from_cfg();
    ui_lib_update_chs_output_from_cfg();
    ui_lib_reset_wave_window_color();
    number_format_ui_update_from_cfg();
    // The panel and the LEDs come after the loading above because they show its results.
    ui_lib_update_para_panel();
    ui_lib_update_key_leds();
    return ui_lib_change_menu_by_function_mode();
}

int ui_lib_if_register_menu_ops(uint16_t menu_id, ui_lib_menu_ops_t ops)
{
    if (menu_id >= kMenuIds) {
        return 0;
    }
    // Runs before the table is written: a lookup from inside on_enter still finds the old
    // callbacks, and anything it stores for this id is replaced afterwards.
    if (ops.on_enter != nullptr) {
        ops.on_enter(menu_id);
    }
    ops_table()[menu_id] = ops;
    return 1;
}

int ui_lib_if_store_menu_ops(uint16_t menu_id, ui_lib_menu_ops_t ops)
{
    if (menu_id >= kMenuIds) {
        return 0;
    }
    // The whole set is replaced, so a callback left null here removes the one kept before.
    ops_table()[menu_id] = ops;
    return 1;
}

int ui_lib_if_get_menu_ops(uint16_t menu_id, ui_lib_menu_ops_t* ops)
{
    if (menu_id >= kMenuIds || ops == nullptr) {
        return 0;
    }
    *ops = ops_table()[menu_id];
    return 1;
}

int ui_lib_if_set_focus_para(ui_lib_para_id_t id)
{
    if (id >= UI_LIB_PARA_SLOTS) {
        return 0;
    }
    // The channel mode is read only for the phase. As a refusal also answers 1, a caller that must
    // know has to look at focus_id.
    if (id == kPhase && cfg_if_get_channel_mode() == 0) {
        return 1;  // refused quietly: the phase does not apply
    }
    ui_lib_data_instance()->para.focus_id = id;
    return 1;
}

void ui_lib_if_clear_num_input()
{
    ++g_clears;
    ui_lib_num_input_instance()->clear();
}

int ui_lib_if_check_num_input_active() { return ui_lib_num_input_instance()->is_active(); }

const char* ui_lib_if_get_num_input_str() { return ui_lib_num_input_instance()->show_text(); }

double ui_lib_if_get_num_input_value() { return ui_lib_num_input_instance()->value(); }

void ui_lib_if_add_num_input_key(int key) { ui_lib_num_input_instance()->add_key(key); }

void ui_lib_if_set_num_input_key_map(int index, int key) { ui_lib_num_input_instance()->set_key_map(index, key); }

int ui_lib_if_deal_cursor_key(int key)
{
    if (ui_lib_if_check_num_input_active() == 0) {
        return ui_lib_if_move_cursor(key);
    }
    if (key == kArrowLeft) {
        ui_lib_num_input_instance()->delete_last();
    }
    return 1;
}

void ui_lib_init_num_input_key_map()
{
    // The index is the character (0 to 9 the digits, 10 the point, 11 the sign) and the value is
    // the key that types it: digit 3 sits on key 12.
    for (int digit = 0; digit < 10; ++digit) {
        ui_lib_if_set_num_input_key_map(digit, kDigitZeroKey + digit);
    }
    ui_lib_if_set_num_input_key_map(10, kPointKey);
    ui_lib_if_set_num_input_key_map(11, kSignKey);
}

int ui_lib_sync_ui_from_cfg_runs() { return g_sync_runs; }

int ui_lib_if_clear_num_input_runs() { return g_clears; }
