// Stand-in: the key and LED test screens until they are built: plain windows of
// their ids that paint nothing.
#pragma once

int pui_if_widget_keytest_initialize(int id);
int pui_if_widget_ledtest_initialize(int id);

// The key test's (menu 55) and LED test's (56) exits: noted, 1 (pass on).
int pui_keytest_exit();
int pui_ledtest_exit();
