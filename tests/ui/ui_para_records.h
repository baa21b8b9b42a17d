// For the parameter model's tests over the running Config task (started by
// ui_over_config.h): jobs run in the UI task, a job's standard output, and
// a parameter's record.
#pragma once

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "core/module.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_over_config.h"
#include "ui/ui_lib/ui_lib_data.h"

namespace ui_test {

inline void in_ui(const std::function<void()>& job) { vek_test::run_in_module(MOD_ID_UI, job); }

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
