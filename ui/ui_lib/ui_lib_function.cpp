// Stand-in: the UI function library (ui_lib_function.h).
#include "ui/ui_lib/ui_lib_function.h"

#include <atomic>

#include "ui/ui_lib/ui_lib_stand_in.h"

#include "cfg/instrument/system/cfg_beeper_format_msg.h"
#include "platform/gui/GUI.h"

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

void ui_lib_exit_all_screens() { ui_lib_stand_in_note("exit_all_screens"); }
void ui_lib_update_sampex_menu_focus() { ui_lib_stand_in_note("update_sampex_menu_focus"); }

int ui_lib_update_input_windows_runs() { return g_runs; }
int ui_lib_update_function_mode_ui_runs() { return g_mode_refreshes; }
