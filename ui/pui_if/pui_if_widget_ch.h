// Stand-in: the channel bar until it is built: a plain window at the
// top of the screen that paints nothing, with its five texts (the two
// channels' information and run-mode texts, and the status text, hidden).
#pragma once

int pui_if_widget_ch_initialize(int id);

// The output window's texts: the window is not made, so nothing to do.
void pui_update_output_window();
