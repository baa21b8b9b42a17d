// Stand-in: the store/recall screens until they are built: plain windows
// that paint nothing, the address bar with its title and path texts.
#pragma once

int pui_if_widget_store_recall_initialize(int id);
int pui_if_widget_store_recall_middle_initialize(int id);

// The browser's exit (menus 43 and 45) and the delete confirmation's guard
// (menu 44): 0 when they closed or kept it; noted, 1 (pass on).
int pui_store_recall_exit();
int pui_store_recall_delete_block();
