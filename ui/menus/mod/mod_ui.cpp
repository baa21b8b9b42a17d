// Stand-in: the modulation menu logic (mod_ui.h).
#include "ui/menus/mod/mod_ui.h"

#include "cfg/mode/mod/cfg_mod_msg.h"
#include "ui/ui_lib/ui_lib_cfg_bridge.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Turns the configured modulation type into a menu switch; the rest does nothing, answers 0 or
// leaves a note. The getters do not write to their argument, so callers must check the answer
// first.
void mod_ui_init_id_maps() {}

int mod_ui_get_para_polarity_string(std::string*) { return 0; }

int mod_ui_get_menu_id_by_para(uint16_t*) { return 0; }

int mod_ui_init_attr()
{
    ui_lib_stand_in_note("mod_ui_init_attr");
    return 0;
}

void mod_ui_update_para_show() { ui_lib_stand_in_note("mod_ui_update_para_show"); }
void mod_ui_update_focus_para() { ui_lib_stand_in_note("mod_ui_update_focus_para"); }
void mod_ui_update_wave_sketch_map_id() { ui_lib_stand_in_note("mod_ui_update_wave_sketch_map_id"); }

int mod_ui_change_menu_by_mod_type()
{
    // Types 4 and 5 map to 77 and 76, so the table cannot be replaced by adding a constant to the
    // type; entry 0 only pads the index.
    static const uint16_t menus[] = {0, 73, 74, 75, 77, 76, 78, 79, 80};  // by configuration type
    int ch = 0;
    ui_lib_if_get_curr_cfg_ch(&ch);
    const int type = cfg_if_get_mod_type(ch);
    // Keeps the index inside the nine entries; the limit of 8 must grow with the table if a type
    // is added.
    if (type < 1 || type > 8) {
        return 0;
    }
    ui_lib_if_switch_menu(menus[type]);
    return 1;
}

int mod_ui_switch_mod_shape(int shape)
{
    ui_lib_stand_in_note("mod_ui_switch_mod_shape " + std::to_string(shape));
    return 0;
}

void mod_ui_update_menu_shape_focus_button() { ui_lib_stand_in_note("mod_ui_update_menu_shape_focus_button"); }
