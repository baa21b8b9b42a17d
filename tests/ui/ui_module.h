// The UI tests' UI module without the UI task: the Config task running,
// and in module 9 the kit, the menus and the screens made as the UI task's
// start-up makes them. A job runs there with a chosen current menu and
// focused parameter and gives back the stand-ins' notes, the soft-key
// presses of the recording buttons and the console output it caused.
#pragma once

#include <stdint.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/module.h"
#include "platform/gui/GUI_Trace.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_presses.h"
#include "ui/pui_if/pui_if_init.h"
#include "ui/pui_if/pui_if_menu_wm.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_id_map.h"
#include "ui/ui_lib/ui_lib_stand_in.h"
#include "ui/ui_lib/ui_lib_task.h"

namespace ui_test {

// Once per test program; the menus listed get six buttons that note their
// presses (presses()).
inline void start_ui_module(const std::vector<uint16_t>& recording_menus)
{
    vek_test::start_config_task(vek_test::cfg_env_options{});
    vek_test::run_in_module(MOD_ID_UI, [&] {
        ui_if_gui_init();
        pui_if_init();
        ui_lib_init_id_maps();
        ui_if_task_ui_init();
        for (uint16_t m : recording_menus) {
            for (unsigned b = 0; b < PUI_BUTTON_COUNT; ++b) {
                ui_lib_if_create_button(m, b, "key", note_press);
            }
        }
    });
}

struct seen_t {
    std::vector<std::string> notes;
    std::vector<press_t> presses;
    std::string printed;
};

// Runs the job in the UI module with the menu current and the parameter
// focused; both go back to menu 2 and no focus after it.
inline seen_t run_in_ui(uint16_t menu, ui_lib_para_id_t focus, const std::function<void()>& job)
{
    seen_t seen;
    vek_test::run_in_module(MOD_ID_UI, [&] {
        ui_lib_data_t* data = ui_lib_data_instance();
        data->curr_menu_id[data->curr_ch] = menu;
        data->para.focus_id = focus;
        presses().clear();
        const size_t mark = ui_lib_stand_in_notes().size();
        ::testing::internal::CaptureStdout();
        job();
        seen.printed = ::testing::internal::GetCapturedStdout();
        const std::vector<std::string> all = ui_lib_stand_in_notes();
        seen.notes.assign(all.begin() + static_cast<long>(std::min(mark, all.size())), all.end());
        seen.presses = presses();
        data->curr_menu_id[data->curr_ch] = 2;
        data->para.focus_id = 0;
    });
    return seen;
}

// The notes of the special screens' exits, in the order closing every
// screen runs them (none of those screens is built yet).
inline const std::vector<std::string>& screen_exit_notes()
{
    static const std::vector<std::string> notes = {
        "pui_counter_exit",      "pui_edit_info_exit",    "pui_store_recall_exit",    "pui_gpib_setting_exit",
        "pui_eth_setting_exit",  "pui_scrtest_exit",      "pui_keytest_exit",         "pui_ledtest_exit",
        "pui_board_test_exit",   "pui_touch_adjust_exit", "pui_help_top_exit",        "pui_help_index_list_exit",
        "pui_help_sys_info_exit", "wave_combine_ui_exit_combine_window", "mode_ui_exit_mode_window"};
    return notes;
}

// Whether the window is shown (its own flag, whatever its parents are).
inline bool shown(WM_HWIN h)
{
    for (const WM_DUMP_ITEM& d : WM_DumpTree()) {
        if (d.hWin == h) {
            return (d.flags & WM_CF_SHOW) != 0;
        }
    }
    return false;
}

}  // namespace ui_test
