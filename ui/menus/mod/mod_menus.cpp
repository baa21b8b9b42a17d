// Stand-in: the modulation menus (mod_menus.h).
#include "ui/menus/mod/mod_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"

// Fourteen builders forward the caller's menu id to one shared helper, each with its starting
// button and its own name. They hold no state and read no configuration; which builder runs for
// which id is up to the caller.
void mod_type_fst_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "mod_type_fst_menu"); }
void mod_type_sec_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "mod_type_sec_menu"); }
void mod_source_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "mod_source_menu"); }
// Both shape menus start on button 5, unlike the type and source menus, which start on 0.
void mod_shape_fst_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 5, "mod_shape_fst_menu"); }
void mod_shape_sec_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 5, "mod_shape_sec_menu"); }
// From here on each menu starts on button 2, including the separate duty form of PWM.
void mod_am_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "mod_am_menu"); }
void mod_fm_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "mod_fm_menu"); }
void mod_pm_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "mod_pm_menu"); }
void mod_fsk_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "mod_fsk_menu"); }
void mod_ask_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "mod_ask_menu"); }
void mod_psk_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "mod_psk_menu"); }
void mod_dsbam_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "mod_dsbam_menu"); }
void mod_pwm_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "mod_pwm_menu"); }
void mod_pwm_duty_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "mod_pwm_duty_menu"); }
