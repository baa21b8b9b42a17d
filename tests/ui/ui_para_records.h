// For the parameter model's tests over the running Config task: the UI
// task's start-up, jobs run in the UI task, a job's standard output, and a
// parameter's record.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/module.h"
#include "tests/support/cfg_task_env.h"
#include "ui/ui_if/ui_if_task.h"
#include "ui/ui_if/ui_if_wm.h"
#include "ui/ui_lib/ui_lib_data.h"
#include "ui/ui_lib/ui_lib_task.h"

namespace ui_test {

inline void in_ui(const std::function<void()>& job) { vek_test::run_in_module(MOD_ID_UI, job); }

// The Config task, then the UI task's start-up callback run in the UI task.
inline void start_ui_over_config()
{
    vek_test::start_config_task(vek_test::cfg_env_options{});
    in_ui([] {
        ui_if_gui_init();
        ui_lib_ui_init_cb(ui_if_task_receiver());
    });
}

inline std::string stdout_of(const std::function<void()>& run)
{
    ::testing::internal::CaptureStdout();
    run();
    return ::testing::internal::GetCapturedStdout();
}

// The parameter's record; a blank one, and a failure, when it has none.
inline ui_lib_para_data_t& record(ui_lib_para_id_t id)
{
    ui_lib_para_data_t* r = ui_lib_data_instance()->para.instance(id);
    EXPECT_NE(r, nullptr) << id;
    static ui_lib_para_data_t none;
    return r != nullptr ? *r : none;
}

}  // namespace ui_test
