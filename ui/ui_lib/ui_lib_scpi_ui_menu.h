// The map from the menu codes that remote commands report to the UI's menu
// ids (-1 for no menu), which the window-update message switches to.
#pragma once

#include <map>

using ui_lib_scpi_ui_menu_t = std::map<int, int>;

// The one map, made on first use and kept until the process ends.
ui_lib_scpi_ui_menu_t* ui_lib_scpi_ui_menu_instance();
// Enters code -> menu id unless the code is there. 1; 0 for a null map.
int ui_lib_scpi_ui_menu_register(ui_lib_scpi_ui_menu_t* map, int code, int menu_id);
// 1 with the code's menu id; 0 for a code the map lacks, after a glog
// warning that names it.
int ui_lib_scpi_ui_menu_find(ui_lib_scpi_ui_menu_t* map, int code, int* menu_id);
// Fills the map: codes 0 to 100. Once, at UI start-up.
void ui_lib_init_scpi_ui_menu_map();
