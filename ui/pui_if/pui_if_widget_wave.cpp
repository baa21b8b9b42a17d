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

int pui_if_widget_wave_combine_initialize(int id)
{
    const unsigned screen = static_cast<unsigned>(id);
    return pui_widget_stand_in(screen, {0, 26, 480, 208}, false) != 0 &&
                   pui_widget_child_stand_in(39, {280, 45, 22, 44}, screen, true) != 0 &&
                   pui_widget_child_stand_in(40, {280, 125, 21, 44}, screen, true) != 0
               ? 1
               : 0;
}

int pui_if_widget_mode_initialize(int id)
{
    const unsigned screen = static_cast<unsigned>(id);
    return pui_widget_stand_in(screen, {0, 24, 480, 208}, false) != 0 &&
                   pui_widget_child_stand_in(41, {2, 5, 237, 198}, screen, true) != 0 &&
                   pui_widget_child_stand_in(42, {239, 5, 239, 198}, screen, true) != 0
               ? 1
               : 0;
}

int pui_if_widget_lock_logo_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {425, 200, 20, 20}, true) != 0 ? 1 : 0;
}

