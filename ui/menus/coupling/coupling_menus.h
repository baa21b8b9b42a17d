// Stand-in: the channel coupling and track menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void channel_coupling_menu(unsigned menu_id);
void channel_track_menu(unsigned menu_id);

// Re-reads the track switch: 1 when tracking is on.
int track_ui_check_track_is_on();
