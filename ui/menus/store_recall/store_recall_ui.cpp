// Stand-in: the store/recall logic (store_recall_ui.h).
#include "ui/menus/store_recall/store_recall_ui.h"

#include <string>

#include "ui/menus/store_recall/store_recall_menus.h"
#include "ui/pui_if/pui_if_wm.h"
#include "ui/ui_lib/ui_lib_menu.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

int store_recall_ui_check_keys_allowed(int key)
{
    return ui_lib_stand_in_pass_key("store_recall_ui_check_keys_allowed", key);
}

int store_recall_get_progress_load() { return 0; }

void store_recall_ui_open_browser()
{
    file_browser_set_mode(1);
    ui_lib_if_switch_menu(43);
    std::string dir;
    // The result can be ignored: 0 comes back only for a null output, and dir is a local. The path
    // must be read before the listing, which takes it as its entry.
    file_browser_get_curr_real_dir(&dir);
    file_browser_list(dir.c_str());
    pui_show_wm(pui_get_func_wm_hwnd(16));
    pui_show_wm(pui_get_func_wm_hwnd(17));
}
