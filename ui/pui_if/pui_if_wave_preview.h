// Stand-in: the waveform previews until they are built. The icon of a wave
// key is chosen by its title; drawing the icon paints nothing yet and only
// notes what it was asked to draw, which tests read.
#pragma once

#include <vector>

#include "platform/gui/GUI.h"

// "Sine" 0, "Square" 1, "Ramp" 2, "Pulse" 3, "Noise" 4, "DC" 5, "Arb" 6:
// the id and 1; another title gives 0 and leaves the id; a null argument
// prints its error line and gives 0.
int ui_lib_get_sketch_map_id(const char* title, int* sketch_map_id);

// The icon of the id centred near (cx, cy), in the colour or, for null, in
// the current one.
void ui_lib_draw_sketch_icon(int cx, int cy, int id, const GUI_COLOR* color);

// The routine that paints preview pattern id (9 to 26) in the wave window;
// null for any other id.
void (*pui_if_preview_pattern_routine(int id))(int arg);

// For tests: the icons asked for, oldest first.
struct ui_lib_sketch_icon_seen_t {
    int cx, cy, id;
    bool has_color;
    GUI_COLOR color;
};
const std::vector<ui_lib_sketch_icon_seen_t>& ui_lib_sketch_icons_seen();
