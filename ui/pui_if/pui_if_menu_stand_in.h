// Stand-in: the common body of the menus' builders that are not built yet;
// it goes with the last of them. A stood-in menu is made under its key word
// with its selected button and six blank buttons, whose titles the menu
// file then gives.
#pragma once

#include <stdint.h>

void pui_menu_stand_in(unsigned menu_id, uint8_t pitch_on_button, const char* key_word);
