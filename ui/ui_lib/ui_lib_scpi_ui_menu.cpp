// The remote menu codes' map (ui_lib_scpi_ui_menu.h).
#include "ui/ui_lib/ui_lib_scpi_ui_menu.h"

#include <glog/logging.h>

// Translates the menu codes of remote commands into UI menu ids through one shared map, which is
// filled at start-up and read by ui_lib_scpi_ui_menu_find, where 0 means an unknown code and 1
// with -1 a known code without a menu.
ui_lib_scpi_ui_menu_t* ui_lib_scpi_ui_menu_instance()
{
    static ui_lib_scpi_ui_menu_t* map = new ui_lib_scpi_ui_menu_t;
    return map;
}

int ui_lib_scpi_ui_menu_register(ui_lib_scpi_ui_menu_t* map, int code, int menu_id)
{
    if (map == nullptr) {
        return 0;
    }
    // An existing entry stays as it is, so the first registration of a code wins, yet the answer
    // is still 1.
    map->emplace(code, menu_id);
    return 1;
}

int ui_lib_scpi_ui_menu_find(ui_lib_scpi_ui_menu_t* map, int code, int* menu_id)
{
    if (map == nullptr || menu_id == nullptr) {
        return 0;
    }
    const auto it = map->find(code);
    if (it == map->end()) {
        LOG(WARNING) << "cannot find scpi_menu_id = " << code << ",you can register it firstly";
        return 0;
    }
    *menu_id = it->second;
    return 1;
}

void ui_lib_init_scpi_ui_menu_map()
{
    ui_lib_scpi_ui_menu_t* map = ui_lib_scpi_ui_menu_instance();
    // Codes 2 to 66 are the menus two below, but for 44, which has none;
    // from 67 on one below.
    for (int code = 2; code <= 66; ++code) {
        ui_lib_scpi_ui_menu_register(map, code, code == 44 ? -1 : code - 2);
    }
    for (int code = 67; code <= 99; ++code) {
        // Code 66 gave menu 64 and code 67 gives 66, so no code leads to menu 65.
        ui_lib_scpi_ui_menu_register(map, code, code - 1);
    }
    for (int code : {100, 0, 1}) {
        ui_lib_scpi_ui_menu_register(map, code, -1);
    }
}
