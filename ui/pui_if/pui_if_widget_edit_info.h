// Stand-in: the system information page until it is built: a plain window of
// its id that paints nothing.
#pragma once

int pui_if_widget_edit_info_initialize(int id);

// The system information page's exit (menu 52): noted, 1 (pass on).
int pui_edit_info_exit();
