// Stand-in: the screen test, board test and touch-adjustment screens (pui_if_widget_screen_test.h).
#include "ui/pui_if/pui_if_widget_screen_test.h"

#include "ui/pui_if/pui_if_widget_stand_in.h"
#include "ui/ui_lib/ui_lib_stand_in.h"

// Builds the screen test, board test and touch adjustment windows, each covering 480 by 272, and
// answers their exits. Touch adjustment also gets four child windows as targets, made after their
// screen; any failure gives 0.
int pui_if_widget_screen_test_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {0, 0, 480, 272}, false) != 0 ? 1 : 0;
}

int pui_if_widget_touch_adjust_initialize(int id)
{
    const unsigned screen = static_cast<unsigned>(id);
    if (pui_widget_stand_in(screen, {0, 0, 480, 272}, false) == 0) {
        return 0;
    }
    // Clockwise from the top left, with children 12 to 15 in the same order. Each target is 21
    // wide, so its middle lies 10 in from its corner: the first is centred on (30, 30), the third
    // on (450, 242).
    static const pui_rect_t targets[] = {{20, 20, 21, 21}, {440, 20, 21, 21}, {440, 232, 21, 21}, {20, 232, 21, 21}};
    for (unsigned i = 0; i < 4; ++i) {
        if (pui_widget_child_stand_in(12 + i, targets[i], screen, i == 0) == 0) {
            return 0;
        }
    }
    return 1;
}

int pui_if_widget_board_test_initialize(int id)
{
    return pui_widget_stand_in(static_cast<unsigned>(id), {0, 0, 480, 272}, false) != 0 ? 1 : 0;
}


int pui_board_test_exit()
{
    ui_lib_stand_in_note("pui_board_test_exit");
    return 1;
}

int pui_scrtest_exit()
{
    ui_lib_stand_in_note("pui_scrtest_exit");
    return 1;
}
int pui_touch_adjust_exit()
{
    ui_lib_stand_in_note("pui_touch_adjust_exit");
    return 1;
}
