// The harmonic type's text (bswv_ui.h).
#include "ui/menus/bswv/bswv_ui.h"

#include "cfg/channel/cfg_wv_msg.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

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

int bswv_ui_get_harmonic_spectra_state() { return 0; }
void bswv_ui_show_harmonic_spectra() { ui_lib_stand_in_note("bswv_ui_show_harmonic_spectra"); }
void bswv_ui_hide_harmonic_spectra() { ui_lib_stand_in_note("bswv_ui_hide_harmonic_spectra"); }
int bswv_ui_get_para_menu_id(uint16_t*) { return 0; }
void bswv_ui_arb_sampex_mode_menu_update_focus_para()
{
    ui_lib_stand_in_note("bswv_ui_arb_sampex_mode_menu_update_focus_para");
}
