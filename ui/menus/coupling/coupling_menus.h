// Stand-in: the channel coupling and track menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

#include <stdint.h>

void channel_coupling_menu(unsigned menu_id);
void channel_track_menu(unsigned menu_id);

// Re-reads the track switch: 1 when tracking is on.
int track_ui_check_track_is_on();

// The coupling and track logic: no coupling rows are shown (0) and no
// menu edits the focused parameter (0); the panel refreshes are noted.
int coupling_ui_check_is_active();
int coupling_ui_get_menu_by_focus_para(uint16_t* menu_id);
void coupling_ui_update_panel();
void coupling_ui_update_para_show();
