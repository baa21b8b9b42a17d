// The current channel's load (load_ui.h).
#include "ui/menus/channel/load_ui.h"

#include "cfg/channel/cfg_wv_msg.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Sorts the current channel's load in ohms into one of three types for the UI.
int load_ui_get_curr_ch_load(load_ui_load_t* load)
{
    if (load == nullptr) {
        return 0;
    }
    const int ch = cfg_if_get_current_ch();
    // A negative channel id is logged and returned as it is, so only an answer of 1 means that
    // *load was filled.
    if (ch < 0) {
        UI_IF_ERROR(":ret=%d:Can't get CFG ch id.", ch);
        return ch;
    }
    const int ohm = cfg_if_get_input_load(ch);
    // The test for 50 is exact, so 51 becomes {2, 51.0}.
    if (ohm == 50) {
        *load = {0, 50.0};
    } else if (ohm >= 1000000) {
        *load = {1, 1000000.0};
    } else {
        *load = {2, static_cast<double>(ohm)};
    }
    return 1;
}

int load_ui_get_para_menu_id(uint16_t*) { return 0; }
int load_ui_refresh_load_text()
{
    ui_lib_stand_in_note("load_ui_refresh_load_text");
    return 0;
}
