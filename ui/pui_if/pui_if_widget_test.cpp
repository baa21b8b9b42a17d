// Stand-in: the key and LED test screens (pui_if_widget_test.h).
#include "ui/pui_if/pui_if_widget_test.h"

#include "ui/pui_if/pui_if_widget_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Creates the two test screens as hidden 480 by 272 windows, answering 1 on success and 0 on
// failure; the exits only leave a note and let the key pass on.
int pui_if_widget_keytest_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {0, 0, 480, 272}, false) != 0 ? 1 : 0;
}

int pui_if_widget_ledtest_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {0, 0, 480, 272}, false) != 0 ? 1 : 0;
}

int pui_keytest_exit()
{
    ui_lib_stand_in_note("pui_keytest_exit");
    return 1;
}
int pui_ledtest_exit()
{
    ui_lib_stand_in_note("pui_ledtest_exit");
    return 1;
}
