// Stand-in: the UI patterns (pui_if_pattern.h).
#include "ui/pui_if/pui_if_pattern.h"

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "ui/pui_if/pui_if_wave_preview.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

GUI_COLOR ui_lib_get_curr_ch_color() { return ui_lib_get_ch_color(cfg_if_get_current_ch()); }

GUI_COLOR ui_lib_get_ch_color(int ch)
{
    // Tracking is tested before the channel number, so the grey can replace either channel's own
    // colour. With the basic channel 0 and tracking at 1, channel 0 keeps 0x30B408 while channel 1
    // gives 0x748187.
    if (cfg_if_get_coupling_track() == 1 && ch != cfg_if_get_coupling_basic_ch()) {
        return 0x748187;
    }
    return ch == 0 ? 0x30B408 : ch == 1 ? 0x00BEFA : 0;
}

namespace {

void paint_nothing(int) {}

}  // namespace

void ui_lib_set_wave_window_normal_color() { ui_lib_stand_in_note("set_wave_window_normal_color"); }

void ui_lib_reset_wave_window_color() { ui_lib_set_wave_window_normal_color(); }

void (*pui_if_pattern_routine(int id))(int)
{
    // This range must be tested first, since the test below would also accept 9 to 26 and return
    // paint_nothing for them.
    if (id >= 9 && id <= 26) {
        return pui_if_preview_pattern_routine(id);
    }
    return id >= 0 && id < 72 && id != 36 ? paint_nothing : nullptr;
}
