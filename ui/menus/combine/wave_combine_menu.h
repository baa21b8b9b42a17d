// Stand-in: the wave combine menu until it is built: its builder makes the menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void utility_wave_combine_menu(unsigned menu_id);

// The wave-combine window's refresh and exit (menu 66): noted; the exit
// answers 1 (pass on).
void wave_combine_ui_update_combine_window();
int wave_combine_ui_exit_combine_window();

// The two channels' combine choices, also made by touching the combine
// screen's selectors: noted.
void wave_combine_ui_change_ch1();
void wave_combine_ui_change_ch2();
