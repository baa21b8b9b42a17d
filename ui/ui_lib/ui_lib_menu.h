// Stand-in: the menu switching of the parameter model until it is built.
// The current menu is the start state's (menu 2 of channel 1), and the
// first synchronisation from the configuration does nothing but count its
// runs, which tests read.
#pragma once

#include <stdint.h>

// The current channel's current menu: 1.
int ui_lib_if_get_curr_menu_id(uint16_t* menu_id);

// The first synchronisation after start-up; 0, since nothing is
// synchronised yet.
int ui_lib_sync_ui_from_cfg();

// For tests: how many times the synchronisation ran.
int ui_lib_sync_ui_from_cfg_runs();
