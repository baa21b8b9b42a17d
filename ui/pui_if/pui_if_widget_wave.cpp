// Stand-in: the wave preview, harmonic spectrum, lock logo, channel mode and wave combine windows (pui_if_widget_wave.h).
#include "ui/pui_if/pui_if_widget_wave.h"

#include "ui/pui_if/pui_if_widget_stand_in.h"

int pui_if_widget_wave_initialize(int id)
{
    return pui_widget_child_stand_in(static_cast<unsigned>(id), {10, 15, 200, 100}, 1, true) != 0 ? 1 : 0;
}

int pui_if_widget_harmonic_spectra_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {10, 144, 200, 75}, true) != 0 ? 1 : 0;
}

namespace {

// A hidden screen with its two picture windows, shown.
int screen_with_pictures(unsigned id, pui_rect_t rect, unsigned first, pui_rect_t first_rect, pui_rect_t second_rect)
{
    return pui_widget_stand_in(id, rect, false) != 0 && pui_widget_child_stand_in(first, first_rect, id, true) != 0 &&
                   pui_widget_child_stand_in(first + 1, second_rect, id, true) != 0
               ? 1
               : 0;
}

}  // namespace

int pui_if_widget_wave_combine_initialize(int id)
{
    return screen_with_pictures(static_cast<unsigned>(id), {0, 26, 480, 208}, 39, {280, 45, 22, 44},
                                {280, 125, 21, 44});
}

int pui_if_widget_mode_initialize(int id)
{
    return screen_with_pictures(static_cast<unsigned>(id), {0, 24, 480, 208}, 41, {2, 5, 237, 198},
                                {239, 5, 239, 198});
}

int pui_if_widget_lock_logo_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {425, 200, 20, 20}, true) != 0 ? 1 : 0;
}

