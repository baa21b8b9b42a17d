// The wave preview (screen 2, in the parameter panel), the harmonic
// spectrum (screen 3), the lock logo (screen 36), and the screens that
// replace the panel while the channel mode (screen 20, choices 41 and 42)
// or the wave combine (screen 19, selectors 39 and 40) is edited. Each
// paints through its patterns; a press on the preview opens the first wave
// menu, on the spectrum the harmonic menu, on a choice or a selector the
// mode's or the combine's logic. UI task only.
#pragma once

int pui_if_widget_wave_initialize(int id);
int pui_if_widget_harmonic_spectra_initialize(int id);
int pui_if_widget_wave_combine_initialize(int id);
int pui_if_widget_mode_initialize(int id);
int pui_if_widget_lock_logo_initialize(int id);

// Invalidates the wave preview (nothing before it exists).
void pui_display_wave_window();
// The harmonic spectrum shown (state 1) or hidden (state 0), its state, and
// its invalidation.
void pui_show_harmonic_spectra();
void pui_hide_harmonic_spectra();
int pui_get_harmonic_spectra_state();
void pui_redraw_harmonic_spectra();
// Invalidates the lock logo.
void pui_display_lock_logo();
