// Stand-in: the burst menu logic (burst_ui.h).
#include "ui/menus/burst/burst_ui.h"

#include "cfg/mode/burst/cfg_burst_msg.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Answers the burst menus' questions with fixed zeros and turns refresh requests into notes, while
// the choice of menu by wave is worked out from the current channel's settings. The getters leave
// their output argument untouched, so a caller must test the answer before using it.
void burst_ui_init_id_maps() {}

int burst_ui_get_para_polarity_string(std::string*) { return 0; }

int burst_ui_get_menu_by_focus_para(uint16_t*) { return 0; }
void burst_ui_switch_polarity() { ui_lib_stand_in_note("burst_ui_switch_polarity"); }

int burst_ui_init_attr()
{
    ui_lib_stand_in_note("burst_ui_init_attr");
    return 0;
}

void burst_ui_update_para_show() { ui_lib_stand_in_note("burst_ui_update_para_show"); }
void burst_ui_update_focus_para() { ui_lib_stand_in_note("burst_ui_update_focus_para"); }
void burst_ui_update_wave_sketch_map_id() { ui_lib_stand_in_note("burst_ui_update_wave_sketch_map_id"); }

void burst_ui_change_menu_by_wave()
{
    int ch = 0;
    ui_lib_if_get_curr_cfg_ch(&ch);
    const bool gated = cfg_if_get_burst_ncycle_gated(ch) == 1;
    uint16_t wave = 0;
    ui_lib_if_get_curr_ch_wave(&wave);
    // Gating only matters for wave 3 and the waves without a case of their own: gated wave 3 opens
    // 90, while waves 4 and 5 open 88 and 7 either way.
    uint16_t menu = gated ? 87 : 86;
    if (wave == 4) {
        menu = 88;
    } else if (wave == 3) {
        menu = gated ? 90 : 89;
    } else if (wave == 5) {
        menu = 7;
    }
    ui_lib_if_switch_menu(menu);
}
