// Stand-in: the built-in wave list (pui_if_widget_built_in.h).
#include "ui/pui_if/pui_if_widget_built_in.h"

#include "ui/pui_if/pui_if_widget_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"
#include "ui/pui_if/pui_if_wm.h"

int pui_if_widget_built_in_initialize(int id)
{
    return pui_widget_child_stand_in(static_cast<unsigned>(id), {6, 8, 468, 195}, 1, false) != 0 ? 1 : 0;
}


void ui_lib_built_in_deal_arrow_key(int key) { ui_lib_stand_in_note("ui_lib_built_in_deal_arrow_key " + std::to_string(key)); }

void ui_lib_built_in_hide_list()
{
    pui_hide_wm(pui_get_func_wm_hwnd(5));
    pui_show_wm(pui_get_func_wm_hwnd(2));
}

void ui_lib_built_in_redraw_list() { pui_display_wm(pui_get_func_wm_hwnd(5)); }
