// The harmonic type's text (bswv_ui.h).
#include "ui/menus/bswv/bswv_ui.h"

#include <string>

#include "cfg/channel/cfg_wv_msg.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_para_show.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

// Reads harmonic settings from the channel configuration and tells the ui_lib layer which
// parameters a wave menu shows and which one has the focus. Several other entry points only note
// that they were called. The array holds one 0 or 1 state per channel.
int g_srate_state[2] = {0, 0};

}  // namespace

// An unknown type gives an empty string, never null.
const char* bswv_ui_get_harmonic_type_str(int ch)
{
    switch (cfg_if_get_harmonic_type(ch)) {
    case 0:
        return "Even";
    case 1:
        return "Odd";
    case 2:
        return "All";
    default:
        return "";
    }
}

void bswv_ui_show_amp_para() { ui_lib_stand_in_note("bswv_ui_show_amp_para"); }

int bswv_ui_set_ch_srate_state(int ch, int state)
{
    // Noted before the range check, so refused calls are recorded too.
    ui_lib_stand_in_note("bswv_ui_set_ch_srate_state " + std::to_string(ch) + " " + std::to_string(state));
    if (ch < 0 || ch > 1 || state < 0 || state > 1) {
        return 0;
    }
    g_srate_state[ch] = state;
    return 1;
}

int bswv_ui_get_harmonic_spectra_state() { return 0; }
void bswv_ui_show_harmonic_spectra() { ui_lib_stand_in_note("bswv_ui_show_harmonic_spectra"); }
void bswv_ui_hide_harmonic_spectra() { ui_lib_stand_in_note("bswv_ui_hide_harmonic_spectra"); }
int bswv_ui_get_para_menu_id(uint16_t*) { return 0; }
void bswv_ui_arb_sampex_mode_menu_update_focus_para()
{
    ui_lib_stand_in_note("bswv_ui_arb_sampex_mode_menu_update_focus_para");
}

int bswv_ui_set_wave_para_show(uint16_t menu_id)
{
    if (menu_id < 2 || menu_id > 8) {
        return 0;
    }
    // The amplitude type picks one of several neighbouring ids: type 2 shows parameters 1, 5 and
    // 7.
    int amp_type = 0;
    ui_lib_if_get_show_amp_type(0, &amp_type);
    ui_lib_if_set_para_show(1);
    ui_lib_if_set_para_show(static_cast<ui_lib_para_id_t>(3 + amp_type));
    ui_lib_if_set_para_show(7);
    return 1;
}

int bswv_ui_set_default_focus_para(uint16_t menu_id)
{
    // Maps a menu to its first focus, for example 6 to 17. A menu not listed returns 0 and leaves
    // the focus alone.
    static const struct {
        uint16_t menu;
        ui_lib_para_id_t focus;
    } defaults[] = {{2, 1}, {3, 1}, {4, 1}, {5, 1}, {8, 1}, {6, 17}, {7, 20}, {9, 21}, {16, 23}, {58, 59}};
    for (const auto& d : defaults) {
        if (d.menu == menu_id) {
            return ui_lib_if_set_focus_para(d.focus);
        }
    }
    return 0;
}

void bswv_ui_update_para_show() { ui_lib_stand_in_note("bswv_ui_update_para_show"); }
void bswv_ui_update_focus_para_by_menu() { ui_lib_stand_in_note("bswv_ui_update_focus_para_by_menu"); }
void bswv_ui_update_wave_sketch_map_id() { ui_lib_stand_in_note("bswv_ui_update_wave_sketch_map_id"); }

// Only a switch value of exactly 1 counts as on.
int bswv_ui_check_harmonic_is_on(int ch) { return cfg_if_get_harmonic_switch(ch) == 1 ? 1 : 0; }
