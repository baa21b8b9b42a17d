// Stand-in: the channel function, channel copy, load and output setup menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void utility_output_setup_menu(unsigned menu_id);
void utility_channel_copy_menu(unsigned menu_id);
void utility_load_menu(unsigned menu_id);
void channel_function_menu(unsigned menu_id);

// Toggles the channel's (0 or 1) output load between high impedance
// (chosen when the load is below 1000000) and 50 ohms in the configuration;
// the redraw after it (the full one of a channel change with full_refresh
// 1) is noted (ui/ui_lib/ui_lib_stand_in.h), as no screen shows the load yet.
void load_ui_toggle_ch_load(int ch, int full_refresh);

// Whether the channel-function page shows its phase-deviation view in the
// centred panel: 0, as the page shows nothing yet.
int channel_function_get_phase_dev_flag();
