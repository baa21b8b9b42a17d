// Stand-in: the store/recall menus until they are built: each builder makes its menu
// under its name with its selected button and six blank buttons, which
// take their titles from the menu file.
#pragma once

void store_recall_menu(unsigned menu_id);
void store_recall_delete_state_menu(unsigned menu_id);
void store_recall_copy_menu(unsigned menu_id);
