// The output load as the UI sees it. Stand-in for the load menu's logic:
// the read of the current channel's load is real; no menu edits the load
// yet.
#pragma once

#include <stdint.h>

// Load type 0 for 50 ohms, 1 for high impedance, 2 for any other load, with
// its value in ohms.
struct load_ui_load_t {
    int type;
    double value;
};

// Reads the configuration's current channel's load: exactly 50 gives
// {0, 50}, 1000000 or more {1, 1000000}, anything else {2, load}. 1; 0 for
// a null argument or when the channel cannot be had.
int load_ui_get_curr_ch_load(load_ui_load_t* load);

// The menu that edits the focused parameter when it is the load: 0, none
// (the load menu is not built).
int load_ui_get_para_menu_id(uint16_t* menu_id);
// Redraws the load's text when the panel shows it: 1 when it did; noted, 0.
int load_ui_refresh_load_text();
