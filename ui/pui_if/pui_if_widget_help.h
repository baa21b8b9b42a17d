// Stand-in: the help screens until they are built: plain windows of their ids
// and rectangles that paint nothing.
#pragma once

int pui_if_widget_help_top_initialize(int id);
int pui_if_widget_help_initialize(int id);
int pui_if_widget_help_system_information_initialize(int id);
int pui_if_widget_help_index_list_initialize(int id);

// The help screens' exits (menus 39 and 40): noted, 1 (pass on).
int pui_help_top_exit();
int pui_help_index_list_exit();
int pui_help_sys_info_exit();
