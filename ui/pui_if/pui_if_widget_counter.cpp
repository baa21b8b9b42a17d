// Stand-in: the frequency counter screen (pui_if_widget_counter.h).
#include "ui/pui_if/pui_if_widget_counter.h"

#include "ui/pui_if/pui_if_widget_stand_in.h"

int pui_if_widget_counter_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {0, 24, 480, 208}, false) != 0 ? 1 : 0;
}

