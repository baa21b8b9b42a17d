// Stand-in: the store/recall screens (pui_if_widget_store_recall.h).
#include "ui/pui_if/pui_if_widget_store_recall.h"

#include "ui/pui_if/pui_if_widget_stand_in.h"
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

int pui_store_recall_exit()
{
    ui_lib_stand_in_note("pui_store_recall_exit");
    return 1;
}
int pui_store_recall_delete_block()
{
    ui_lib_stand_in_note("pui_store_recall_delete_block");
    return 1;
}
