// Stand-in: the channel function, channel copy, load and output setup menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void utility_output_setup_menu(unsigned menu_id);
void utility_channel_copy_menu(unsigned menu_id);
void utility_load_menu(unsigned menu_id);
void channel_function_menu(unsigned menu_id);
