// Stand-in: the menu switching of the parameter model (ui_lib_menu.h).
#include "ui/ui_lib/ui_lib_menu.h"

#include <atomic>

namespace {

// Channel 1's current menu at the start.
const uint16_t kStartMenu = 2;

std::atomic<int> g_sync_runs{0};

}  // namespace

int ui_lib_if_get_curr_menu_id(uint16_t* menu_id)
{
    if (menu_id == nullptr) {
        return 0;
    }
    *menu_id = kStartMenu;
    return 1;
}

int ui_lib_sync_ui_from_cfg()
{
    ++g_sync_runs;
    return 0;
}

int ui_lib_sync_ui_from_cfg_runs() { return g_sync_runs; }
