// The smaller series' procedures through the calibration messages of the
// Config task running in this process: the feedback steps with their
// results, and a self calibration on a dead feedback ADC that still ends,
// so the task answers the next message.
#include <gtest/gtest.h>

#include "cali/cali.h"
#include "cali/cali_if.h"
#include "cali/data/cali_mirel.h"
#include "platform/sim/sim_fpga_cali.h"
#include "platform/sim/sim_fpga_fb_adc.h"
#include "tests/cali/cali_fixture.h"

namespace {

class CaliProcMirelTask : public ::testing::Test {
protected:
    void SetUp() override { cali_test::cali_config_task("MIRELX-2052"); }
    static int level(double volts)
    {
        cali_msg_data_t d{};
        d.ch = 0;
        d.offset = volts;
        return cali_if_t::get_instance().post_dc_output(d);
    }
};

TEST_F(CaliProcMirelTask, FeedbackStepsAnswerWhetherTheyDidTheirWork)
{
    sim_fb_plant_t p = sim_fb_plant_default(1);
    p.adc_zero = 2000;
    p.adc_pos_counts = -800;
    p.adc_neg_counts = -810;
    sim_fb_plant_set(p);
    cali_if_t& c = cali_if_t::get_instance();
    EXPECT_EQ(c.post_feedback_step(4), 0);  // no INIT yet: refused
    EXPECT_EQ(c.post_feedback_step(0), 1);
    ASSERT_EQ(level(0), 1);
    EXPECT_EQ(c.post_feedback_step(1), 1);
    ASSERT_EQ(level(1), 1);
    EXPECT_EQ(c.post_feedback_step(2), 1);
    ASSERT_EQ(level(-1), 1);
    EXPECT_EQ(c.post_feedback_step(3), 1);
    EXPECT_EQ(c.post_feedback_step(4), 1);
    EXPECT_EQ(c.post_feedback_step(9), 0);
    cali_t* data = cali_get_cali_data();
    EXPECT_EQ(data->cali_get_fb_delta(), 2000);
    EXPECT_EQ(data->cali_get_fb_pos_slope(), -800);
    EXPECT_EQ(data->cali_get_fb_neg_slope(), -810);
    sim_fb_plant_off();
}

TEST_F(CaliProcMirelTask, DeadFeedbackAdcNeverHangsTheConfigTask)
{
    sim_fb_plant_set(sim_fb_plant_default(1));
    cali_t* data = cali_get_cali_data();
    const int dac_delta = data->cali_get_dac_delta(0);
    sim_fb_adc_set_dead(true);
    cali_if_t& c = cali_if_t::get_instance();
    ASSERT_EQ(c.post_self_adjust(), 1);
    EXPECT_EQ(c.post_save_cali_data(), 1);  // answered once the run has ended
    sim_fb_adc_set_dead(false);
    EXPECT_EQ(data->cali_get_self_cali_complete(), 1);
    EXPECT_EQ(data->cali_get_progress_percent(), 100);
    EXPECT_EQ(data->cali_get_dac_delta(0), dac_delta);  // every failed step kept its value
    sim_fb_plant_off();
}

}  // namespace
