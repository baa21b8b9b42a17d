// The harmonic type's text (bswv_ui.h).
#include "ui/menus/bswv/bswv_ui.h"

#include <string>

#include "cfg/channel/cfg_wv_msg.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

namespace {

int g_srate_state[2] = {0, 0};

}  // namespace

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
