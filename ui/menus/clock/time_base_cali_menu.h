// Stand-in: the time-base calibration menu until it is built: its builder makes the menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void utility_calibrate_menu(unsigned menu_id);

// The time-base calibration's rows (parameters 108 and 107) and centred
// panel; not built: noted.
void time_base_cali_ui_update_para_show();
void time_base_cali_ui_update_center_panel();
// 1 while the time-base calibration is shown; never yet, unless a test
// says so.
int time_base_cali_ui_check_is_active();
// For tests: what the check answers until set again (0 at start).
void time_base_cali_ui_set_active_for_test(int active);
