// Stand-in: the sweep menu logic (sweep_ui.h).
#include "ui/menus/sweep/sweep_ui.h"

#include "cfg/mode/sweep/cfg_sweep_msg.h"
#include "cfg/types/cfg_mode_types.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

void sweep_ui_init_id_maps() {}

// The output is left unwritten, so a caller must test the result before it reads the id.
int sweep_ui_get_menu_id_by_para(uint16_t*) { return 0; }

int sweep_ui_init_attr()
{
    ui_lib_stand_in_note("sweep_ui_init_attr");
    return 0;
}

void sweep_ui_update_para_show() { ui_lib_stand_in_note("sweep_ui_update_para_show"); }
void sweep_ui_update_focus_para() { ui_lib_stand_in_note("sweep_ui_update_focus_para"); }
void sweep_ui_update_wave_sketch_map_id() { ui_lib_stand_in_note("sweep_ui_update_wave_sketch_map_id"); }

void sweep_ui_change_menu_by_source()
{
    int ch = 0;
    ui_lib_if_get_curr_cfg_ch(&ch);
    // The source belongs to the current configuration channel, so the two channels can open
    // different menus. In the menu table 83 is sweep_fst_edge_menu and 82 sweep_fst_menu.
    ui_lib_if_switch_menu(cfg_if_get_sweep_source(ch) == CFG_SWEEP_SOURCE_EXT ? 83 : 82);
}
