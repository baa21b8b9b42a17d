// Stand-in: the wave preview, harmonic spectrum, lock logo, channel mode and wave combine windows until they are built: plain windows of their ids and
// rectangles that paint nothing.
#pragma once

int pui_if_widget_wave_initialize(int id);
int pui_if_widget_harmonic_spectra_initialize(int id);
int pui_if_widget_wave_combine_initialize(int id);
int pui_if_widget_mode_initialize(int id);
int pui_if_widget_lock_logo_initialize(int id);
