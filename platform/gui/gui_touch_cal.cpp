// The touch calibration: two raw readings per axis, at the screen's first
// and last coordinate.
#include <cstdlib>

#include "platform/gui/gui_private.h"

int GUI_TOUCH_Calibrate(int axis, int screen_a, int screen_b, int raw_a, int raw_b) {
    if (axis != 0 && axis != 1) return 1;
    // In 64 bits: the points may span any ints.
    const long long d_raw = static_cast<long long>(raw_b) - raw_a;
    const long long d_screen = static_cast<long long>(screen_b) - screen_a;
    if (std::llabs(d_raw) <= 19 || std::llabs(d_screen) <= 19) return 1;
    const int last = (axis == 0 ? gui::screen_x_size() : gui::screen_y_size()) - 1;
    int* cal = gui::ctx().touch_cal[axis];
    cal[0] = static_cast<int>(raw_a + (0LL - screen_a) * d_raw / d_screen);
    cal[1] = static_cast<int>(raw_a + (static_cast<long long>(last) - screen_a) * d_raw / d_screen);
    return 0;
}

void GUI_TOUCH_GetCalData(int axis, int* raw_at_0, int* raw_at_end) {
    if (axis != 0 && axis != 1) return;
    if (raw_at_0) *raw_at_0 = gui::ctx().touch_cal[axis][0];
    if (raw_at_end) *raw_at_end = gui::ctx().touch_cal[axis][1];
}
