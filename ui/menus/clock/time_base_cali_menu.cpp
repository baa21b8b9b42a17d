// Stand-in: the time-base calibration menu (time_base_cali_menu.h).
#include "ui/menus/clock/time_base_cali_menu.h"

#include <atomic>

#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Builds the menu through the shared helper, notes the two refreshes, and answers the active check
// from one flag that a test can set.
void utility_calibrate_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_calibrate_menu"); }

void time_base_cali_ui_update_para_show() { ui_lib_stand_in_note("time_base_cali_ui_update_para_show"); }
void time_base_cali_ui_update_center_panel() { ui_lib_stand_in_note("time_base_cali_ui_update_center_panel"); }

namespace {
// Atomic, so a test may set it from one thread while the check reads it on another.
std::atomic<int> g_active_for_test{0};
}

int time_base_cali_ui_check_is_active() { return g_active_for_test; }
void time_base_cali_ui_set_active_for_test(int active) { g_active_for_test = active; }
