// Stand-in: the channel function, channel copy, load and output setup menus (channel_menus.h).
#include "ui/menus/channel/channel_menus.h"

#include <string>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/types/cfg_wave_types.h"
#include "ui/pui_if/pui_if_menu_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Builds the four menus through a shared helper and toggles a channel's output load directly in
// the configuration, leaving just the redraw as a note.
void utility_output_setup_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_output_setup_menu"); }
void utility_channel_copy_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_channel_copy_menu"); }
void utility_load_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_load_menu"); }
void channel_function_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "channel_function_menu"); }

int channel_function_get_phase_dev_flag() { return 0; }

void load_ui_toggle_ch_load(int ch, int full_refresh)
{
    const int load = cfg_if_get_input_load(ch);
    // A load of 75 is replaced by high impedance and the next call gives 50, so a value other than
    // these two is not restored by toggling twice.
    cfg_if_set_input_load(ch, load < CFG_LOAD_HIGH_Z ? CFG_LOAD_HIGH_Z : 50);
    ui_lib_stand_in_note("load_redraw " + std::to_string(ch) + " " + std::to_string(full_refresh));
}
