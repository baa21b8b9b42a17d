// Stand-in: the on-screen keyboard screen (pui_if_widget_soft_keyboard.h).
#include "ui/pui_if/pui_if_widget_soft_keyboard.h"

#include "ui/menus/coupling/coupling_menus.h"
#include "ui/pui_if/pui_if_widget_stand_in.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_function.h"
#include "ui/ui_lib/ui_lib_menu.h"

int pui_if_widget_soft_keyboard_initialize(int id)
{
    const ui_hwnd_t keyboard = pui_widget_stand_in(static_cast<unsigned>(id), {0, 0, 480, 230}, false);
    static const pui_widget_text_t texts[] = {
        {145, {0, 0, 479, 20}, 0, 0xFFFFFF, 0, " "},
        {146, {10, 50, 80, 20}, 0, 0xFFFFFF, 0, " "},
        {147, {100, 50, 250, 20}, 0, 0x000000, GUI_TA_VCENTER, " "},
    };
    return pui_widget_texts(keyboard, texts, 3) && pui_widget_child_window(148, {0, 130, 479, 228}, keyboard, true) != 0
               ? 1
               : 0;
}

// A function key on the keyboard (menu 96) hides it and leaves the store:
// the run mode's menu while the channels track, else the utility menu.
int pui_soft_keyboard_exit()
{
    uint16_t menu = 0;
    if (ui_lib_if_get_curr_menu_id(&menu) != 1 || menu != 96) {
        return 1;
    }
    pui_hide_wm(pui_get_func_wm_hwnd(23));
    if (track_ui_check_track_is_on() == 1) {
        ui_lib_change_menu_by_function_mode();
    } else {
        ui_lib_if_switch_menu(31);
    }
    return 0;
}
