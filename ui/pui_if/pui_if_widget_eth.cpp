// Stand-in: the LAN and GPIB setup screens and the LAN logo (pui_if_widget_eth.h).
#include "ui/pui_if/pui_if_widget_eth.h"

#include "ui/pui_if/pui_if_widget_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Builds the LAN and GPIB setup windows with their child windows, and the small logo window. A
// setup screen is made before its children, which take its id, and a failure at either step gives
// 0. The exit handlers leave a note under their own name and answer 1.
int pui_if_widget_eth_initialize(int id)
{
    const unsigned screen = static_cast<unsigned>(id);
    if (pui_widget_stand_in(screen, {0, 0, 480, 230}, false) == 0) {
        return 0;
    }
    // Children 25, 26 and 27 sit at y 50, 100 and 150; a failure returns at once and leaves the
    // earlier ones in place.
    for (unsigned i = 0; i < 3; ++i) {
        if (pui_widget_child_stand_in(25 + i, {200, 50 + 50 * static_cast<int>(i), 40, 30}, screen, false) == 0) {
            return 0;
        }
    }
    return 1;
}

int pui_if_widget_gpib_initialize(int id)
{
    const unsigned screen = static_cast<unsigned>(id);
    return pui_widget_stand_in(screen, {0, 0, 480, 230}, false) != 0 &&
                   pui_widget_child_stand_in(28, {280, 50, 40, 30}, screen, false) != 0
               ? 1
               : 0;
}

int pui_if_widget_eth_logo_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {450, 200, 20, 20}, true) != 0 ? 1 : 0;
}

int pui_eth_setting_exit()
{
    ui_lib_stand_in_note("pui_eth_setting_exit");
    return 1;
}
int pui_gpib_setting_exit()
{
    ui_lib_stand_in_note("pui_gpib_setting_exit");
    return 1;
}
