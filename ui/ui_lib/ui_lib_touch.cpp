#include "ui/ui_lib/ui_lib_touch.h"

#include <algorithm>

#include "core/console_line.h"
#include "dev/dev_if.h"
#include "dev/dev_types.h"
#include "drv/panel/drv_lcd.h"
#include "platform/gui/GUI.h"
#include "platform/panel_io.h"
#include "ui/ui_lib/ui_lib_message_box.h"

namespace {

constexpr int kCheckRange = 200;

bool within(int value, int centre) { return value >= centre - kCheckRange && value <= centre + kCheckRange; }

// Edge readings (raw at 0 and at size - 1) a sound calibration gives: each
// within 200 of its default point.
bool edges_sound(const ui_touch_adjust_record_t& r)
{
    return within(r.xMin, PANEL_TOUCH_DEFAULT_X0) && within(r.xMax, PANEL_TOUCH_DEFAULT_X_SIZE) &&
           within(r.yMin, PANEL_TOUCH_DEFAULT_Y0) && within(r.yMax, PANEL_TOUCH_DEFAULT_Y_SIZE);
}

// (value - raw_0) * (size - 1) / (raw_last - raw_0) in 64 bits, truncated
// toward zero: the calibration may span any ints.
int map_axis(int value, int raw_0, int raw_last, int size)
{
    const long long span = static_cast<long long>(raw_last) - raw_0;
    return static_cast<int>((static_cast<long long>(value) - raw_0) * (size - 1) / span);
}

// Puts edge readings (raw at 0 and at size - 1) in force.
void calibrate_edges(int x0, int x_last, int y0, int y_last)
{
    GUI_TOUCH_Calibrate(0, 0, lcd_get_width() - 1, x0, x_last);
    GUI_TOUCH_Calibrate(1, 0, lcd_get_height() - 1, y0, y_last);
}

}  // namespace

void ui_lib_deal_touch_msg(unsigned payload)
{
    if (ui_lib_get_message_box_flag() == 1) {
        return;
    }
    ui_touch_exec_raw(static_cast<int>(payload & 0xFFFFu), static_cast<int>(payload >> 16));
}

void ui_touch_exec_raw(int x, int y)
{
    int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    GUI_TOUCH_GetCalData(0, &x0, &x1);
    GUI_TOUCH_GetCalData(1, &y0, &y1);
    if (x < std::min(x0, x1) || x > std::max(x0, x1) || y < std::min(y0, y1) || y > std::max(y0, y1)) {
        GUI_TOUCH_StoreState(-1, -1);
        return;
    }
    GUI_TOUCH_StoreState(map_axis(x, x0, x1, lcd_get_width()), map_axis(y, y0, y1, lcd_get_height()));
}

void ui_touch_calibration_init()
{
    ui_touch_adjust_record_t stored{};
    if (dev_if_get_touch_adjust(&stored) != 0) {
        // The stored values are the readings at 0 and size - 1, so they map
        // after a restart as they did before it. Values a calibration could
        // not have stored (a corrupt or foreign file) are not used.
        if (edges_sound(stored)) {
            calibrate_edges(stored.xMin, stored.xMax, stored.yMin, stored.yMax);
            return;
        }
        console_line("ui_touch_calibration_init: stored calibration %d %d %d %d out of range, defaults used\n",
                     stored.xMin, stored.xMax, stored.yMin, stored.yMax);
    }
    ui_touch_calibration_set_default();
}

void ui_touch_calibration_set_default()
{
    GUI_TOUCH_Calibrate(0, 0, lcd_get_width(), PANEL_TOUCH_DEFAULT_X0, PANEL_TOUCH_DEFAULT_X_SIZE);
    GUI_TOUCH_Calibrate(1, 0, lcd_get_height(), PANEL_TOUCH_DEFAULT_Y0, PANEL_TOUCH_DEFAULT_Y_SIZE);
}

int ui_touch_calibration_check(ui_touch_adjust_record_t* r)
{
    // In double throughout: the points may lie anywhere in int.
    const double kx = (static_cast<double>(r->xMax) - r->xMin) / (static_cast<double>(r->screen_x_b) - r->screen_x_a);
    const double bx = r->xMin - r->screen_x_a * kx;
    const double ky = (static_cast<double>(r->yMax) - r->yMin) / (static_cast<double>(r->screen_y_b) - r->screen_y_a);
    const double by = r->yMin - r->screen_y_a * ky;
    r->xMin = static_cast<int>(bx);
    r->xMax = static_cast<int>((lcd_get_width() - 1) * kx + bx);
    r->yMin = static_cast<int>(by);
    r->yMax = static_cast<int>((lcd_get_height() - 1) * ky + by);
    if (edges_sound(*r)) {
        return 1;
    }
    console_line("touch_adjust->xMin = %d\n", r->xMin);
    console_line("touch_adjust->xMax = %d\n", r->xMax);
    console_line("touch_adjust->yMin = %d\n", r->yMin);
    console_line("touch_adjust->yMax = %d\n", r->yMax);
    return 0;
}

int ui_touch_calibration_apply(ui_touch_adjust_record_t* record)
{
    if (record == nullptr) {
        return 0;
    }
    if (GUI_TOUCH_Calibrate(0, record->screen_x_a, record->screen_x_b, record->xMin, record->xMax) != 0 ||
        GUI_TOUCH_Calibrate(1, record->screen_y_a, record->screen_y_b, record->yMin, record->yMax) != 0) {
        ui_touch_calibration_set_default();
        return 0;
    }
    if (ui_touch_calibration_check(record) != 1) {
        return 0;
    }
    // What is stored is what is in force, so a restart maps the same. A
    // store that failed leaves it in force, not stored.
    calibrate_edges(record->xMin, record->xMax, record->yMin, record->yMax);
    return dev_if_set_touch_adjust(record) != 0 ? 1 : 0;
}
