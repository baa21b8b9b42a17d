// Stand-in: the system information page (pui_if_widget_edit_info.h).
#include "ui/pui_if/pui_if_widget_edit_info.h"

#include "ui/pui_if/pui_if_widget_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Makes the system information window over a 480 by 272 area and reduces its handle to 1 or 0.
int pui_if_widget_edit_info_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {0, 0, 480, 272}, false) != 0 ? 1 : 0;
}

int pui_edit_info_exit()
{
    ui_lib_stand_in_note("pui_edit_info_exit");
    return 1;
}
