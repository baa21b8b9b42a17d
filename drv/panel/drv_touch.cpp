// The facade's touch access: the reader's settling delay and the
// controller's raw position.
#include <atomic>

#include "core/result.h"
#include "drv/drv_if.h"
#include "platform/board_lines.h"

namespace {

std::atomic<int> g_touch_settle_ms{80};

}  // namespace

void drv_if_t::set_touch_settle_delay(int ms) { g_touch_settle_ms.store(ms); }

int drv_if_t::get_touch_settle_delay() { return g_touch_settle_ms.load(); }

int drv_if_t::get_touch_raw(int& x, int& y)
{
    return plat_touch_read_raw(&x, &y) == 1 ? RESULT_OK : RESULT_FAIL;
}
