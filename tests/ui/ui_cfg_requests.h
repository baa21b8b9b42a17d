// The set requests the Config task dealt with, as the simulated FPGA's
// journal shows them.
#pragma once

#include <string>

#include "platform/sim/sim_fpga.h"

namespace ui_test {

// Since the FPGA's logs were cleared: each request is bracketed by
// switching the overload detection off and on.
inline int set_requests()
{
    int n = 0;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        n += op.name == "set_overload_detect" && op.args == "on=0" ? 1 : 0;
    }
    return n;
}

}  // namespace ui_test
