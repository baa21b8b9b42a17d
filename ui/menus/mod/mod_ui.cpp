// Stand-in: the modulation menu logic (mod_ui.h).
#include "ui/menus/mod/mod_ui.h"

void mod_ui_init_id_maps() {}

int mod_ui_get_para_polarity_string(std::string*) { return 0; }

int mod_ui_get_menu_id_by_para(uint16_t*) { return 0; }
