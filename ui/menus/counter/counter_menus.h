// Stand-in: the frequency counter menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

#include "core/message.h"

void utility_counter_menu(unsigned menu_id);
void utility_counter_setup_menu(unsigned menu_id);

// The counter window's refresh; noted (ui/ui_lib/ui_lib_stand_in.h).
void counter_ui_update_counter_window();
// Registers the counter's update message with the UI's receiver; the
// message handles nothing yet.
void freq_counter_ui_update_msg_register(message_receive_t& receiver);
