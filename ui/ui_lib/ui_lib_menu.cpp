// Stand-in: the menu switching of the parameter model (ui_lib_menu.h).
#include "ui/ui_lib/ui_lib_menu.h"

#include <atomic>
#include <string>

#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_num_input.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

const uint16_t kMenuIds = 98;
// The parameter that cannot take the focus while the channels are
// independent.
constexpr ui_lib_para_id_t kPhase = 9;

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

}  // namespace

int ui_lib_if_get_curr_menu_id(uint16_t* menu_id)
{
    if (menu_id == nullptr) {
        return 0;
    }
    const ui_lib_data_t* data = ui_lib_data_instance();
    *menu_id = data->curr_menu_id[data->curr_ch < 2 ? data->curr_ch : 0];
    return 1;
}

int ui_lib_sync_ui_from_cfg()
{
    ++g_sync_runs;
    return 0;
}

int ui_lib_if_register_menu_ops(uint16_t menu_id, ui_lib_menu_ops_t ops)
{
    if (menu_id >= kMenuIds) {
        return 0;
    }
    if (ops.on_enter != nullptr) {
        ops.on_enter(menu_id);
    }
    ops_table()[menu_id] = ops;
    return 1;
}

void ui_lib_if_switch_menu(uint16_t menu_id) { ui_lib_stand_in_note("switch_menu " + std::to_string(menu_id)); }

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
    for (int digit = 0; digit < 10; ++digit) {
        ui_lib_if_set_num_input_key_map(digit, kDigitZeroKey + digit);
    }
    ui_lib_if_set_num_input_key_map(10, kPointKey);
    ui_lib_if_set_num_input_key_map(11, kSignKey);
}

int ui_lib_sync_ui_from_cfg_runs() { return g_sync_runs; }

ui_lib_menu_ops_t ui_lib_menu_ops_of(uint16_t menu_id)
{
    return menu_id < kMenuIds ? ops_table()[menu_id] : ui_lib_menu_ops_t();
}

int ui_lib_if_clear_num_input_runs() { return g_clears; }
