// Stand-in: the time-base calibration menu (time_base_cali_menu.h).
#include "ui/menus/clock/time_base_cali_menu.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"

void utility_calibrate_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "utility_calibrate_menu"); }
