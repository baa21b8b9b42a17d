// Stand-in: the waveform previews' wave-key icons (pui_if_wave_preview.h).
#include "ui/pui_if/pui_if_wave_preview.h"

#include <cstring>

#include "core/console_line.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

std::vector<ui_lib_sketch_icon_seen_t>& icons()
{
    // Read by the UI task until the process ends: never destroyed.
    static std::vector<ui_lib_sketch_icon_seen_t>& seen = *new std::vector<ui_lib_sketch_icon_seen_t>;
    return seen;
}

}  // namespace

int ui_lib_get_sketch_map_id(const char* title, int* sketch_map_id)
{
    if (title == nullptr || sketch_map_id == nullptr) {
        console_line("[ERROR][PUI]FALSE == %s(p_tile_name=0x%p, p_sketch_map_id=0x%p)!\n", __func__,
                     static_cast<const void*>(title), static_cast<const void*>(sketch_map_id));
        return 0;
    }
    // A title's position here is its id, so the order must stay and the loop bound must match the
    // length. The comparison is exact: "sine" finds nothing.
    static const char* const titles[] = {"Sine", "Square", "Ramp", "Pulse", "Noise", "DC", "Arb"};
    for (int id = 0; id < 7; ++id) {
        if (std::strcmp(title, titles[id]) == 0) {
            *sketch_map_id = id;
            return 1;
        }
    }
    return 0;
}

void ui_lib_draw_sketch_icon(int cx, int cy, int id, const GUI_COLOR* color)
{
    // The newest notes only: the running instrument repaints these keys.
    constexpr size_t kNotesKept = 1000;
    std::vector<ui_lib_sketch_icon_seen_t>& seen = icons();
    // Trimming waits for 2000 notes and then drops the oldest 1000, so the costly shift of the
    // vector happens once in 1000 calls rather than on each one. After the push below, the list
    // holds 1001.
    if (seen.size() >= 2 * kNotesKept) {
        seen.erase(seen.begin(), seen.end() - kNotesKept);
    }
    // A null colour is stored as 0 with has_color false, which keeps it distinct from a given
    // colour of 0.
    seen.push_back({cx, cy, id, color != nullptr, color != nullptr ? *color : 0});
}

// This is the live list, not a copy: a later draw can move or erase entries, so iterators and
// element references must not be kept across one.
const std::vector<ui_lib_sketch_icon_seen_t>& ui_lib_sketch_icons_seen() { return icons(); }

namespace {

void paint_no_preview(int) {}

}  // namespace

void (*pui_if_preview_pattern_routine(int id))(int) { return id >= 9 && id <= 26 ? paint_no_preview : nullptr; }
