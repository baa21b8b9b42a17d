// Test support: a configuration message that runs a job in the Config task,
// for tests that reach the models directly. Include it in one test file of
// a program; register it through cfg_env_options::registrar.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "cfg/task/cfg_msg.h"

namespace vek_test {

CFG_MSG_ID_DEFINE(test_cfg_job_msg)

class test_cfg_job_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        (*r->value.get_ptr<std::function<void()>>())();
        return RESULT_OK;
    }
};

inline void register_cfg_job(message_receive_t& receiver)
{
    static test_cfg_job_msg_t job;
    cfg_register_message(receiver, job, test_cfg_job_msg_store_id);
}

// Runs the job in the Config task and waits for it.
inline void in_config(std::function<void()> job)
{
    ASSERT_EQ(cfg_if_set_ptr(test_cfg_job_msg_wait_id, &job, CFG_CH1), 1);
}

}  // namespace vek_test
