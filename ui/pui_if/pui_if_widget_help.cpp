// Stand-in: the help screens (pui_if_widget_help.h).
#include "ui/pui_if/pui_if_widget_help.h"

#include "ui/pui_if/pui_if_widget_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Builds the help windows and answers their exits. The top strip is 24 high, and the other three
// windows share one rectangle starting right below it at y 24, so they overlap one another.
// Builders turn a zero handle into 0; exits leave a note and answer 1.
int pui_if_widget_help_top_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {0, 0, 480, 24}, false) != 0 ? 1 : 0;
}

int pui_if_widget_help_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {0, 24, 480, 210}, false) != 0 ? 1 : 0;
}

int pui_if_widget_help_system_information_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {0, 24, 480, 210}, false) != 0 ? 1 : 0;
}

int pui_if_widget_help_index_list_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {0, 24, 480, 210}, false) != 0 ? 1 : 0;
}

int pui_help_top_exit()
{
    ui_lib_stand_in_note("pui_help_top_exit");
    return 1;
}
int pui_help_index_list_exit()
{
    ui_lib_stand_in_note("pui_help_index_list_exit");
    return 1;
}
int pui_help_sys_info_exit()
{
    ui_lib_stand_in_note("pui_help_sys_info_exit");
    return 1;
}
