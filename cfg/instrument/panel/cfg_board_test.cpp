/*
 * Runs the chip self checks through the driver on a copy of the stored object and reduces their
 * outcome to 0 or 1 for the device layer's self-test hook.
 */
#include "cfg/instrument/panel/cfg_board_test.h"

#include "cfg/instrument/panel/cfg_panel_msg.h"
#include "core/result.h"
#include "dev/dev_if.h"
#include "drv/drv_if.h"

int cfg_board_test_t::run(cfg_board_test_map_t* out) const
{
    cfg_board_test_t copy = *this;
    copy.result = drv_if_t::get_instance().self_test_chips(copy.results);
    if (copy.results.empty()) {
        return RESULT_REFUSED;
    }
    if (out != nullptr) {
        *out = copy.results;
    }
    return copy.result;
}

void cfg_board_test_init() { dev_if_register_selftest(cfg_board_test_selftest_cb); }

int cfg_board_test_selftest_cb()
{
    cfg_board_test_map_t results;
    // A refusal is negative, so -12 becomes 1, while a pass of 1 becomes 0.
    return cfg_if_board_test(&results) < 0 ? 1 : 0;
}
