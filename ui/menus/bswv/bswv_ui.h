// Stand-in: the basic-wave menu logic until it is built. The harmonic
// type's text is read from the configuration; the rest answers that nothing
// is shown or edited here, or notes its call.
#pragma once

#include <stdint.h>

// "Even", "Odd" or "All" for the channel's harmonic type 0, 1 or 2; "" for
// any other answer.
const char* bswv_ui_get_harmonic_type_str(int ch);

// The harmonic spectrum window: 1 while it is shown (never yet); showing
// and hiding it are noted.
int bswv_ui_get_harmonic_spectra_state();
void bswv_ui_show_harmonic_spectra();
void bswv_ui_hide_harmonic_spectra();
// The menu that edits the focused parameter when it is a basic-wave one:
// 0, none (the menus are not built).
int bswv_ui_get_para_menu_id(uint16_t* menu_id);
// The focus that menu 9's selected key implies; noted.
void bswv_ui_arb_sampex_mode_menu_update_focus_para();
