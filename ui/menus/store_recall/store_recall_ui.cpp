// Stand-in: the store/recall logic (store_recall_ui.h).
#include "ui/menus/store_recall/store_recall_ui.h"

#include "ui/ui_lib/ui_lib_stand_in.h"

int store_recall_ui_check_keys_allowed(int key)
{
    return ui_lib_stand_in_pass_key("store_recall_ui_check_keys_allowed", key);
}

int store_recall_get_progress_load() { return 0; }
