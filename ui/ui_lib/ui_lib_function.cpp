// Stand-in: the UI function library (ui_lib_function.h).
#include "ui/ui_lib/ui_lib_function.h"

#include <atomic>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "platform/gui/GUI.h"
#include "ui/menus/channel/load_ui.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_id_map.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

std::atomic<int> g_runs{0};
std::atomic<int> g_mode_refreshes{0};

}  // namespace

void ui_lib_update_input_windows() { ++g_runs; }

void ui_lib_update_function_mode_ui() { ++g_mode_refreshes; }

int ui_lib_check_touch_pressed_msg(const WM_MESSAGE* msg)
{
    const auto* state = msg != nullptr ? static_cast<const GUI_PID_STATE*>(msg->Data.p) : nullptr;
    if (state == nullptr || state->Pressed != 1) {
        return 0;
    }
    cfg_if_set_beeping(0);
    return 1;
}

int ui_lib_set_curr_ch(uint16_t ch)
{
    if (ui_lib_if_set_curr_ch(ch) != 1) {
        return 0;
    }
    const int ui_ch = ch;
    int cfg_ch = 0;
    ui_lib_ch_ui_to_cfg(&ui_ch, &cfg_ch);
    return cfg_if_set_current_ch(cfg_ch) < 0 ? 0 : 1;
}

int ui_lib_check_curr_load_is_hiz()
{
    load_ui_load_t load{};
    return load_ui_get_curr_ch_load(&load) == 1 && load.type == 1 ? 1 : 0;
}
void ui_lib_exit_all_screens() { ui_lib_stand_in_note("exit_all_screens"); }
void ui_lib_update_sampex_menu_focus() { ui_lib_stand_in_note("update_sampex_menu_focus"); }

int ui_lib_update_input_windows_runs() { return g_runs; }
int ui_lib_update_function_mode_ui_runs() { return g_mode_refreshes; }
