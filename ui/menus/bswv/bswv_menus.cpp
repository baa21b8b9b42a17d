// Stand-in: the basic-wave menus (bswv_menus.h).
#include "ui/menus/bswv/bswv_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"

// Gives each basic-wave menu a builder that forwards the caller's id to one shared routine with
// the menu's name and selected button: 5 and 6 for the first two, 1 for noise, 2 for dc, 0 for the
// rest.
void wave_fst_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 5, "wave_fst_menu"); }
void wave_sec_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 6, "wave_sec_menu"); }
void sine_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "sine_menu"); }
void square_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "square_menu"); }
void ramp_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "ramp_menu"); }
void pulse_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "pulse_menu"); }
void noise_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 1, "noise_menu"); }
void dc_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "dc_menu"); }
void arb_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "arb_menu"); }
