// The calibration posts with a Config task that never registered the
// calibration messages: every post answers 0 at once and sends nothing.
#include <gtest/gtest.h>

#include "cali/cali_if.h"
#include "platform/sim/sim_fpga.h"
#include "tests/support/cfg_task_env.h"

namespace {

TEST(CaliMessagesWithoutIds, EveryPostAnswersZero)
{
    vek_test::start_config_task(vek_test::cfg_env_options());
    cali_if_t& c = cali_if_t::get_instance();
    const int before = sim_fpga().take_effect_count();
    cali_msg_data_t d{};
    EXPECT_EQ(c.post_self_adjust(), 0);
    EXPECT_EQ(c.post_save_cali_data(), 0);
    EXPECT_EQ(c.post_clear_cali_data(), 0);
    EXPECT_EQ(c.post_feedback_step(0), 0);
    EXPECT_EQ(c.post_dc_output(d), 0);
    EXPECT_EQ(c.post_freq_output(d), 0);
    EXPECT_EQ(c.post_freq_output_compensate(d), 0);
    EXPECT_EQ(c.post_high_freq_resp_comp(d), 0);
    EXPECT_EQ(c.post_low_freq_resp_comp(d), 0);
    EXPECT_EQ(c.post_duty_output(d), 0);
    EXPECT_EQ(c.post_progress_bar_funcs(cali_progress_funcs_t{}), 0);
    EXPECT_EQ(sim_fpga().take_effect_count(), before);
}

}  // namespace
