// Stand-in: the menu switching of the parameter model (ui_lib_menu.h).
#include "ui/ui_lib/ui_lib_menu.h"

#include <atomic>
#include <string>

#include "ui/ui_lib/ui_lib_stand_in.h"

#include "ui/ui_lib/ui_lib_data.h"

namespace {

// Channel 1's current menu at the start.
const uint16_t kStartMenu = 2;
const uint16_t kMenuIds = 98;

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
    *menu_id = kStartMenu;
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

void ui_lib_if_clear_num_input() { ++g_clears; }

void ui_lib_init_num_input_key_map() {}

int ui_lib_sync_ui_from_cfg_runs() { return g_sync_runs; }

ui_lib_menu_ops_t ui_lib_menu_ops_of(uint16_t menu_id)
{
    return menu_id < kMenuIds ? ops_table()[menu_id] : ui_lib_menu_ops_t();
}

int ui_lib_if_clear_num_input_runs() { return g_clears; }
