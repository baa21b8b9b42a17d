// Stand-in: the UI patterns (pui_if_pattern.h).
#include "ui/pui_if/pui_if_pattern.h"

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"

GUI_COLOR ui_lib_get_curr_ch_color() { return ui_lib_get_ch_color(cfg_if_get_current_ch()); }

GUI_COLOR ui_lib_get_ch_color(int ch)
{
    if (cfg_if_get_coupling_track() == 1 && ch != cfg_if_get_coupling_basic_ch()) {
        return 0x748187;
    }
    return ch == 0 ? 0x30B408 : ch == 1 ? 0x00BEFA : 0;
}

namespace {

void paint_nothing(int) {}

}  // namespace

void (*pui_if_pattern_routine(int id))(int)
{
    return id >= 0 && id < 72 && id != 36 ? paint_nothing : nullptr;
}
