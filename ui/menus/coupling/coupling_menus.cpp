// Stand-in: the channel coupling and track menus (coupling_menus.h).
#include "ui/menus/coupling/coupling_menus.h"

#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Builds the two menus and answers for the coupling rows with fixed zeros; only the track switch
// is read from the configuration.
void channel_coupling_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 1, "channel_coupling_menu"); }
void channel_track_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "channel_track_menu"); }

// Only 1 counts as on; 0, a negative answer or any other number becomes 0.
int track_ui_check_track_is_on() { return cfg_if_get_coupling_track() == 1 ? 1 : 0; }

int coupling_ui_check_is_active() { return 0; }
int coupling_ui_get_menu_by_focus_para(uint16_t*) { return 0; }
void coupling_ui_update_panel() { ui_lib_stand_in_note("coupling_ui_update_panel"); }
void coupling_ui_update_para_show() { ui_lib_stand_in_note("coupling_ui_update_para_show"); }
