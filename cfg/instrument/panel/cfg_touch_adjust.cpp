/*
 * Passes the settling delay and raw-coordinate reads on to the driver, refusing null pointers
 * before they are dereferenced for it.
 */
#include "cfg/instrument/panel/cfg_touch_adjust.h"

#include "core/result.h"
#include "drv/drv_if.h"

void cfg_touch_adjust_t::set_time(int ms) { drv_if_t::get_instance().set_touch_settle_delay(ms); }

int cfg_touch_adjust_t::get_raw_coordinate(int* x, int* y)
{
    if (x == nullptr || y == nullptr) {
        return RESULT_NULL_POINTER;
    }
    return drv_if_t::get_instance().get_touch_raw(*x, *y);
}
