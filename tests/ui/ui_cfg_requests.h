// The set requests the Config task dealt with, as the simulated FPGA's
// journal shows them, and the message dialog a set showed.
#pragma once

#include <string>
#include <vector>

#include "core/module.h"
#include "platform/sim/sim_fpga.h"
#include "tests/support/cfg_task_env.h"
#include "ui/pui_if/pui_if_widget_message_dialog.h"
#include "ui/ui_lib/ui_lib_message_box.h"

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

// What the message dialog shows, then the dialog closed as its timer would
// close it (the Timer task does not run in these tests), the menu before it
// current again.
inline std::vector<std::string> take_dialog()
{
    const std::vector<std::string> lines = pui_message_dialog_lines();
    vek_test::run_in_module(MOD_ID_UI, [] {
        ui_lib_set_message_box_flag(0);
        pui_close_message_dialog();
    });
    return lines;
}

}  // namespace ui_test
