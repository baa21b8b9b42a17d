// Stand-in: the burst menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void burst_fst_menu(unsigned menu_id);
void burst_fst_gated_menu(unsigned menu_id);
void burst_noise_menu(unsigned menu_id);
void burst_pulse_ncycle_menu(unsigned menu_id);
void burst_pulse_gated_menu(unsigned menu_id);
void burst_sec_menu(unsigned menu_id);
void burst_sec_edge_menu(unsigned menu_id);
void burst_source_menu(unsigned menu_id);
void burst_trig_out_menu(unsigned menu_id);
