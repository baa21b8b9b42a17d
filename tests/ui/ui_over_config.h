// The UI's start-up callback run in module 9's worker over the running
// Config task, without the UI task's loop: the parameter table, the UI data
// and the id maps as the UI task's start leaves them.
#pragma once

#include "core/module.h"
#include "tests/support/cfg_task_env.h"
#include "ui/ui_if/ui_if_task.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_task.h"

namespace ui_test {

inline void start_ui_over_config()
{
    vek_test::start_config_task(vek_test::cfg_env_options{});
    vek_test::run_in_module(MOD_ID_UI, [] {
        ui_if_gui_init();
        ui_lib_ui_init_cb(ui_if_task_receiver());
    });
}

}  // namespace ui_test
