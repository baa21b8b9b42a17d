// Stand-in: the basic-wave menu logic until it is built. The harmonic
// type's text is read from the configuration; the amplitude row's choice
// is noted (ui/ui_lib/ui_lib_stand_in.h); the channels' Sampex states are
// kept and noted; a wave menu's frequency, amplitude and offset rows and
// each menu's default focus are set; the rest answers that nothing is shown or edited here, or
// notes its call.
#pragma once

#include <stdint.h>

// "Even", "Odd" or "All" for the channel's harmonic type 0, 1 or 2; "" for
// any other answer.
const char* bswv_ui_get_harmonic_type_str(int ch);

// Shows the amplitude parameter the current wave allows in its row (dBm is
// not allowed at high impedance). Noted "bswv_ui_show_amp_para".
void bswv_ui_show_amp_para();
// Keeps whether the UI channel's arbitrary wave runs in Sampex mode (state
// 1) or DDS (0): 1; 0 for a channel or state outside 0..1. Noted
// "bswv_ui_set_ch_srate_state <ch> <state>".
int bswv_ui_set_ch_srate_state(int ch, int state);
// The harmonic spectrum window: 1 while it is shown (never yet); showing
// and hiding it are noted.
int bswv_ui_get_harmonic_spectra_state();
void bswv_ui_show_harmonic_spectra();
void bswv_ui_hide_harmonic_spectra();
// The menu that edits the focused parameter when it is a basic-wave one:
// 0, none (the menus are not built).
int bswv_ui_get_para_menu_id(uint16_t* menu_id);
// A basic-wave menu's (2 to 8) rows of frequency, amplitude (as the panel
// shows it) and offset: 1; 0 for another menu.
int bswv_ui_set_wave_para_show(uint16_t menu_id);
// Focuses the menu's default parameter (2 to 5 and 8: 1, 6: 17, 7: 20, 9:
// 21, 16: 23, 58: 59): the focus setter's answer; 0, nothing changed, for
// another menu.
int bswv_ui_set_default_focus_para(uint16_t menu_id);
// The focus that menu 9's selected key implies; noted.
void bswv_ui_arb_sampex_mode_menu_update_focus_para();

// The basic wave's panel rows, the focus its open menu (2 to 9) implies and
// its preview: noted. The current channel's harmonics: 1 when they are on
// in the configuration's channel.
void bswv_ui_update_para_show();
void bswv_ui_update_focus_para_by_menu();
void bswv_ui_update_wave_sketch_map_id();
int bswv_ui_check_harmonic_is_on(int ch);
