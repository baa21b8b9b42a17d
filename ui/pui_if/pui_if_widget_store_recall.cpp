// Stand-in: the store/recall screens (pui_if_widget_store_recall.h).
#include "ui/pui_if/pui_if_widget_store_recall.h"

#include "ui/menus/coupling/coupling_menus.h"
#include "ui/pui_if/pui_if_widget_stand_in.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

int pui_if_widget_store_recall_initialize(int id)
{
    const ui_hwnd_t bar = pui_widget_stand_in(static_cast<unsigned>(id), {0, 0, 480, 20}, false);
    static const pui_widget_text_t texts[] = {
        {270, {0, 0, 480, 20}, 12, 0x000000, 0, " "},
        {271, {65, 0, 412, 20}, 0, 0x000000, GUI_TA_VCENTER, " "},
    };
    return pui_widget_texts(bar, texts, 2);
}

int pui_if_widget_store_recall_middle_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {0, 20, 480, 210}, false) != 0 ? 1 : 0;
}

// In the browser's menus (43, 45) a function key hides the browser's
// screens; with the channels tracking, the run mode's menu opens.
int pui_store_recall_exit()
{
    ui_lib_stand_in_note("pui_store_recall_exit");
    uint16_t menu = 0;
    if (ui_lib_if_get_curr_menu_id(&menu) != 1 || (menu != 43 && menu != 45)) {
        return 1;
    }
    pui_hide_wm(pui_get_func_wm_hwnd(16));
    pui_hide_wm(pui_get_func_wm_hwnd(17));
    if (track_ui_check_track_is_on() == 1) {
        ui_lib_change_menu_by_function_mode();
    }
    return 0;
}

// The delete confirmation (menu 44) holds every function key.
int pui_store_recall_delete_block() { return ui_lib_stand_in_block_in_menu("pui_store_recall_delete_block", 44); }
