// Stand-in: the wave combine menu (wave_combine_menu.h).
#include "ui/menus/combine/wave_combine_menu.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Apart from building its menu, the code here changes no state itself: the refresh, the exit and
// the two channel choices each leave a note with the function's own name.
void utility_wave_combine_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_wave_combine_menu"); }

void wave_combine_ui_update_combine_window() { ui_lib_stand_in_note("wave_combine_ui_update_combine_window"); }

int wave_combine_ui_exit_combine_window()
{
    ui_lib_stand_in_note("wave_combine_ui_exit_combine_window");
    return 1;
}

VEK_STAND_IN void wave_combine_ui_change_ch1() { ui_lib_stand_in_note("wave_combine_ui_change_ch1"); }

VEK_STAND_IN void wave_combine_ui_change_ch2() { ui_lib_stand_in_note("wave_combine_ui_change_ch2"); }
