// Stand-in: the basic-wave menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void wave_fst_menu(unsigned menu_id);
void wave_sec_menu(unsigned menu_id);
void sine_menu(unsigned menu_id);
void square_menu(unsigned menu_id);
void ramp_menu(unsigned menu_id);
void pulse_menu(unsigned menu_id);
void noise_menu(unsigned menu_id);
void dc_menu(unsigned menu_id);
void arb_menu(unsigned menu_id);
