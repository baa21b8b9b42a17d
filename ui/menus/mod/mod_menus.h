// Stand-in: the modulation menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void mod_type_fst_menu(unsigned menu_id);
void mod_type_sec_menu(unsigned menu_id);
void mod_source_menu(unsigned menu_id);
void mod_shape_fst_menu(unsigned menu_id);
void mod_shape_sec_menu(unsigned menu_id);
void mod_am_menu(unsigned menu_id);
void mod_fm_menu(unsigned menu_id);
void mod_pm_menu(unsigned menu_id);
void mod_fsk_menu(unsigned menu_id);
void mod_ask_menu(unsigned menu_id);
void mod_psk_menu(unsigned menu_id);
void mod_dsbam_menu(unsigned menu_id);
void mod_pwm_menu(unsigned menu_id);
void mod_pwm_duty_menu(unsigned menu_id);
