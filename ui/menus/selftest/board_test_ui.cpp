// Stand-in: the board-test check of the self-test menus (board_test_ui.h).
#include "ui/menus/selftest/board_test_ui.h"

#include "ui/ui_if/ui_if_wm.h"

void board_test_ui_init_check() { UI_IF_ERROR("board_test map size is zero!!!"); }
