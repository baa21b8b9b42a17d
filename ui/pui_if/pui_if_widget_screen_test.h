// Stand-in: the screen test, board test and touch-adjustment screens until they are built: plain windows of their ids that paint nothing, the
// touch adjustment with its four targets.
#pragma once

int pui_if_widget_screen_test_initialize(int id);
int pui_if_widget_touch_adjust_initialize(int id);
int pui_if_widget_board_test_initialize(int id);

// Leaves the board test while its menu (61) is current and answers 0; 1 in
// any other menu. No board test is built: noted, 1.
int pui_board_test_exit();

// The screen test's (menu 54) and touch adjustment's (57) exits: noted, 1
// (pass on).
int pui_scrtest_exit();
int pui_touch_adjust_exit();
