// Stand-in: the burst menus (burst_menus.h).
#include "ui/menus/burst/burst_menus.h"

#include "ui/pui_if/pui_if_menu_stand_in.h"

// Nine one-line builders pass the caller's menu id, a starting button and the function's own name
// to one shared helper, so they differ only in the button and the name. None checks the id against
// the menu it names; the caller has to pair id and builder.
void burst_fst_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "burst_fst_menu"); }
void burst_fst_gated_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 2, "burst_fst_gated_menu"); }
void burst_noise_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "burst_noise_menu"); }
void burst_pulse_ncycle_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 3, "burst_pulse_ncycle_menu"); }
void burst_pulse_gated_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "burst_pulse_gated_menu"); }
void burst_sec_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "burst_sec_menu"); }
void burst_sec_edge_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "burst_sec_edge_menu"); }
void burst_source_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "burst_source_menu"); }
void burst_trig_out_menu(unsigned menu_id) { pui_menu_stand_in(menu_id, 0, "burst_trig_out_menu"); }
