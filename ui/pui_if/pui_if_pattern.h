// Stand-in: the UI patterns of the screens until they are built: every
// pattern's routine paints nothing, and the current channel's colour is
// here, as the soft keys' painter reads it.
#pragma once

#include "platform/gui/GUI.h"

// The current channel's colour: 0x748187 while tracking is on and the
// current channel is not the one the coupling follows; otherwise 0x30B408
// for channel 1 and 0x00BEFA for channel 2 (0 for any other channel). Read
// from the configuration.
GUI_COLOR ui_lib_get_curr_ch_color();
// The same for configuration channel 0 or 1.
GUI_COLOR ui_lib_get_ch_color(int ch);

// Puts the wave preview's normal colours (the current channel's) back;
// noted "set_wave_window_normal_color". The reset is the same.
void ui_lib_set_wave_window_normal_color();
void ui_lib_reset_wave_window_color();

// The routine that paints ui pattern id (0 to 71); null for 36, which has
// none, and for ids outside the table. The previews' ids (9 to 26) are
// pui_if_preview_pattern_routine's.
void (*pui_if_pattern_routine(int id))(int arg);
