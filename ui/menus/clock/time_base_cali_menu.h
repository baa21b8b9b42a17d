// Stand-in: the time-base calibration menu until it is built: its builder makes the menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void utility_calibrate_menu(unsigned menu_id);
