// Stand-in: the UI function library's window updates until they are built.
// Placing the input windows for the focused parameter does nothing but
// count its runs, which tests read.
#pragma once

void ui_lib_update_input_windows();

// For tests: how many times the input windows were placed.
int ui_lib_update_input_windows_runs();
