// Stand-in: the channel mode menu until it is built: its builder makes the menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void utility_mode_menu(unsigned menu_id);

// The channel-mode window's refresh and exit (menu 67): noted; the exit
// answers 1 (pass on).
void mode_ui_update_mode_window();
int mode_ui_exit_mode_window();

// The two channel-mode choices, also made by touching the mode screen's
// pictures: noted.
void mode_ui_select_phase_locked();
void mode_ui_select_independent();
