// Stand-in: the sweep menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void sweep_fst_menu(unsigned menu_id);
void sweep_fst_edge_menu(unsigned menu_id);
void sweep_sec_menu(unsigned menu_id);
void sweep_source_menu(unsigned menu_id);
