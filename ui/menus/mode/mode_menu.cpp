// Stand-in: the channel mode menu (mode_menu.h).
#include "ui/menus/mode/mode_menu.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Builds the menu through the shared helper and turns the window refresh, the exit and the two
// mode choices into notes; no mode is stored or sent to the configuration here.
void utility_mode_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_mode_menu"); }

void mode_ui_update_mode_window() { ui_lib_stand_in_note("mode_ui_update_mode_window"); }

int mode_ui_exit_mode_window()
{
    ui_lib_stand_in_note("mode_ui_exit_mode_window");
    return 1;
}

VEK_STAND_IN void mode_ui_select_phase_locked() { ui_lib_stand_in_note("mode_ui_select_phase_locked"); }

VEK_STAND_IN void mode_ui_select_independent() { ui_lib_stand_in_note("mode_ui_select_independent"); }
