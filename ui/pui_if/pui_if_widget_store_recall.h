// Stand-in: the store/recall screens until they are built: plain windows
// that paint nothing, the address bar with its title and path texts.
#pragma once

int pui_if_widget_store_recall_initialize(int id);
int pui_if_widget_store_recall_middle_initialize(int id);
