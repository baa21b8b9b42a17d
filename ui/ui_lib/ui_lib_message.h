// Stand-in: the message boxes, progress bar and panel texts until they are
// built. No progress bar is up, so the completion check closes nothing, and
// the panel rewrite writes nothing; both only count their runs, which tests
// read.
#pragma once

// After each key the menus route: a progress bar at 100 % would close.
void ui_lib_check_progress_bar_done();
// Rewrites the parameter panel's rows.
void ui_lib_update_para_panel();

// For tests: how many times each ran.
int ui_lib_check_progress_bar_done_runs();
int ui_lib_update_para_panel_runs();
