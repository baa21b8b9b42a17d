// Stand-in: the board-test part of the self-test menus until they are
// built. No board test has run, so its result table is empty.
#pragma once

// Run by the post-initialisation hook: with the table empty it prints the
// UI error line "board_test map size is zero!!!".
void board_test_ui_init_check();
