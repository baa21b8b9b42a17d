// The larger series' calibration procedures on the simulated board: the
// feedback steps of channel 1 in order, out of order and repeated, the
// zeroing loops at once in the band and never in it, the self calibration
// with a dead feedback ADC, and the Config task answering while the ADC is
// dead.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cali/cali.h"
#include "cali/cali_if.h"
#include "cali/cali_proc_tovan.h"
#include "cali/cali_tovan.h"
#include "drv/drv_amp_path.h"
#include "drv/drv_regs.h"
#include "platform/sim/sim_flash.h"
#include "platform/sim/sim_fpga.h"
#include "platform/sim/sim_fpga_amp.h"
#include "platform/sim/sim_fpga_cali.h"
#include "tests/drv/drv_fixture.h"
#include "tests/support/cfg_task_env.h"

namespace {

// The progress percentages reported to the user interface.
std::vector<unsigned>& reported()
{
    static std::vector<unsigned> r;
    return r;
}
int record_percent(unsigned p)
{
    reported().push_back(p);
    return 1;
}

// The larger series' object with its readings replaced where a test sets
// them: raw (slot 8) and volts (slot 91), each counted.
class seam_tovan_t : public cali_data_tovan_t {
public:
    std::function<double()> raw;
    std::function<double()> volts;
    int raw_reads = 0;
    int volt_reads = 0;
    double cali_get_fb_adc_average() override
    {
        ++raw_reads;
        return raw ? raw() : cali_data_tovan_t::cali_get_fb_adc_average();
    }
    double cali_get_fb_output() override
    {
        ++volt_reads;
        return volts ? volts() : cali_data_tovan_t::cali_get_fb_output();
    }
};

class cali_proc_tovan : public drv_test::drv_fixture {
protected:
    void SetUp() override
    {
        cali_install_driver_hooks();
        bring_up(DRV_SERIES_TOVAN);
        sim_flash_reset_faults();
        obj_ = std::make_unique<seam_tovan_t>();
        reported().clear();
        cali_save_progress_bar_percent_func(record_percent);
    }
    void TearDown() override
    {
        cali_reset_progress_bar_funcs();
        drv_fixture::TearDown();
    }
    static int saves() { return sim_flash_counts().erases_done[0]; }
    // Raw readings handed out one per feedback reading, in order.
    void raw_sequence(std::vector<double> values)
    {
        auto at = std::make_shared<size_t>(0);
        obj_->raw = [values, at] { return values[(*at)++ % values.size()]; };
    }

    std::unique_ptr<seam_tovan_t> obj_;
};

TEST(cali_correction, StepIsHalfTheExcessAgainstItsSign)
{
    struct {
        double excess;
        int step;
    } const cases[] = {
        {0.00025, -1}, {0.0005, -2}, {0.00015, -1}, {-0.0005, 2}, {0.00001, -1}, {-0.00001, 1}, {0.01, -50},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cali_correction_step(c.excess, CALI_TOVAN_RESOLUTION), c.step) << c.excess;
    }
}

TEST_F(cali_proc_tovan, FeedbackStepsInOrderSetTheLineSwitchOffAndSaveOnce)
{
    raw_sequence({2071.8, 1253.93, 2888.06});
    for (int step = 0; step <= 3; ++step) {
        ASSERT_TRUE(obj_->cali_fb_step(step)) << step;
    }
    EXPECT_EQ(sim_hc4051_input(), 7) << "channel 1's output point";
    EXPECT_EQ(sim_fpga().reg(DRV_REG_OUTPUT_CTRL) & 1, 1) << "channel 1 on for the readings";
    EXPECT_EQ(sim_fpga().reg(DRV_REG_OUTPUT_CTRL) & 2, 0) << "channel 2 off";
    ASSERT_TRUE(obj_->cali_fb_step(4));
    EXPECT_DOUBLE_EQ(obj_->cali_get_fb_delta(), 2071.8);
    EXPECT_NEAR(obj_->cali_get_fb_pos_slope(), -817.87, 1e-9);
    EXPECT_NEAR(obj_->cali_get_fb_neg_slope(), -816.26, 1e-9);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_OUTPUT_CTRL) & 1, 0) << "channel 1 off after DONE";
    EXPECT_EQ(saves(), 1);
    cali_data_tovan_t loaded;
    ASSERT_TRUE(loaded.load_cali_data());
    EXPECT_NEAR(loaded.cali_get_fb_neg_slope(), -816.26, 1e-9);
    EXPECT_FALSE(obj_->cali_fb_step(5));
    EXPECT_FALSE(obj_->cali_fb_step(-1));
}

TEST_F(cali_proc_tovan, DoneWithoutTheThreeReadingsSinceInitOrWithAFlatSideIsRefused)
{
    struct {
        const char* what;
        std::vector<int> steps;
        std::vector<double> raws;
    } const cases[] = {
        {"DONE alone", {4}, {2000}},
        {"a reading missing", {0, 1, 2, 4}, {2000, 1200}},
        {"readings without INIT", {1, 2, 3, 4}, {2000, 1200, 2800}},
        {"INIT after the readings", {1, 2, 3, 0, 4}, {2000, 1200, 2800}},
        {"zero positive slope", {0, 1, 2, 3, 4}, {2000, 2000, 2800}},
        {"zero negative slope", {0, 1, 2, 3, 4}, {2000, 1200, 2000}},
    };
    for (const auto& c : cases) {
        obj_->cali_set_default_data();
        raw_sequence(c.raws);
        const int before = saves();
        bool done = true;
        for (int step : c.steps) {
            done = obj_->cali_fb_step(step);
        }
        EXPECT_FALSE(done) << c.what;
        EXPECT_EQ(obj_->cali_get_fb_delta(), 2071.8) << c.what;
        EXPECT_EQ(obj_->cali_get_fb_pos_slope(), -817.87) << c.what;
        EXPECT_EQ(obj_->cali_get_fb_neg_slope(), -816.26) << c.what;
        EXPECT_EQ(saves(), before) << c.what;
    }
}

TEST_F(cali_proc_tovan, RepeatedStepsTakeTheLastReadingAndARepeatedDoneSavesAgain)
{
    raw_sequence({1000, 2071.8, 1253.93, 2888.06});
    for (int step : {0, 1, 1, 2, 3}) {
        ASSERT_TRUE(obj_->cali_fb_step(step));
    }
    ASSERT_TRUE(obj_->cali_fb_step(4));
    ASSERT_TRUE(obj_->cali_fb_step(4));
    EXPECT_DOUBLE_EQ(obj_->cali_get_fb_delta(), 2071.8);
    EXPECT_NEAR(obj_->cali_get_fb_pos_slope(), -817.87, 1e-9);
    EXPECT_EQ(saves(), 2);
}

TEST_F(cali_proc_tovan, FailedFeedbackReadingKeepsTheOneBefore)
{
    raw_sequence({2071.8, NAN, 1253.93, 2888.06});
    EXPECT_TRUE(obj_->cali_fb_step(0));
    EXPECT_TRUE(obj_->cali_fb_step(1));
    EXPECT_FALSE(obj_->cali_fb_step(1)) << "the ADC timed out";
    EXPECT_TRUE(obj_->cali_fb_step(2));
    EXPECT_TRUE(obj_->cali_fb_step(3));
    EXPECT_TRUE(obj_->cali_fb_step(4));
    EXPECT_DOUBLE_EQ(obj_->cali_get_fb_delta(), 2071.8);
}

TEST_F(cali_proc_tovan, ZeroingLoopsInTheBandAtOnceStopAfterOneReadingWithCodeZero)
{
    obj_->volts = [] { return 0.0; };
    obj_->cali_set_dac_delta(0, 9);
    EXPECT_TRUE(obj_->cali_ch_dc_circuitry_delta(0));
    EXPECT_EQ(obj_->volt_reads, 1);
    EXPECT_EQ(obj_->cali_get_adder_delta(0), 0.0);
    EXPECT_EQ(static_cast<int16_t>(sim_fpga().reg(DRV_REG_ADDER_DAC[0])), 0);
    EXPECT_TRUE(obj_->cali_ch_dac_delta(0));
    EXPECT_EQ(obj_->volt_reads, 2);
    EXPECT_EQ(obj_->cali_get_dac_delta(0), 0);
}

TEST_F(cali_proc_tovan, ZeroingLoopsNeverInTheBandGiveUpOnTheirThousandAndFirstReading)
{
    obj_->volts = [] { return 1.0; };
    obj_->cali_set_dac_delta(1, 9);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(obj_->cali_ch_dc_circuitry_delta(1));
    const int adder_reads = obj_->volt_reads;
    EXPECT_FALSE(obj_->cali_ch_dac_delta(1));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(adder_reads, 1001);
    EXPECT_EQ(obj_->volt_reads - adder_reads, 1001);
    // Reading 1.0 V is 9998 resolution steps over the band: each step takes
    // half of them off the code, and the adder keeps the last code.
    EXPECT_EQ(obj_->cali_get_adder_delta(1), -4999.0 * 1001);
    EXPECT_EQ(obj_->cali_get_dac_delta(1), 9) << "the wave-DAC offset keeps its value";
    EXPECT_NE(out.find("[ERROR][CALI]cali_ch_dc_circuitry_delta(ch=1) return FALSE! count(=1001) > "
                       "cali_new_max_times(=1000)"),
              std::string::npos);
    EXPECT_NE(out.find("[ERROR][CALI]cali_ch_dac_delta(ch=1) return FALSE! count > cali_new_max_times"),
              std::string::npos);
}

TEST_F(cali_proc_tovan, ZeroInputReadingKeepsTheGainHeld)
{
    // Input point 0 V, output point 1 V: the gain would be infinite.
    auto n = std::make_shared<int>(0);
    obj_->volts = [n] { return (*n)++ % 2 == 0 ? 0.0 : 1.0; };
    EXPECT_FALSE(obj_->cali_ch_pi_match_attenuation_gain(0));
    EXPECT_EQ(obj_->cali_get_pi_match_attenuation_gain(0), -2.14);
    EXPECT_FALSE(obj_->cali_ch_first_coarse(0));
    EXPECT_EQ(obj_->cali_get_first_coarse_gain(0), -7.96);
}

TEST_F(cali_proc_tovan, DeadAdcSelfCalibrationStillRunsEveryStepAndFinishes)
{
    drv_test::log_capture logs;
    sim_fb_adc_set_dead(true);
    obj_->cali_set_dac_delta(0, 5);  // reset to its default by the run
    testing::internal::CaptureStdout();
    obj_->self_cali();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(obj_->cali_is_self_cali_complete());
    EXPECT_EQ(obj_->cali_get_progress_percent(), 100.0);
    EXPECT_EQ(reported().back(), 100u);
    EXPECT_EQ(saves(), 1);
    // Every measured value is the default the run started from.
    cali_data_tovan_t defaults;
    const cali_tovan_payload_t got = obj_->payload();
    const cali_tovan_payload_t want = defaults.payload();
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(std::memcmp(&got.cali_ch_data[ch], &want.cali_ch_data[ch], sizeof(want.cali_ch_data[ch])), 0) << ch;
    }
    EXPECT_TRUE(logs.contains("cali_ch_dac_delta(ch=1): no result"));
    EXPECT_TRUE(logs.contains("cali_ch_fifth_coarse(ch=1): no result"));
    EXPECT_NE(out.find("cali_data_tovan_t::self_cali()--------------------Done!"), std::string::npos);
    EXPECT_EQ(sim_hc4051_input(), 5);
}

}  // namespace

namespace {

// The Config task of this process, started once by the last test of the
// file (the fixture above resets the board under it).
TEST(cali_proc_tovan_config_task, DeadAdcNeverHoldsTheConfigTask)
{
    cali_install_driver_hooks();
    vek_test::cfg_env_options options;
    options.registrar = cali_if_register_all;
    vek_test::start_config_task(options);
    ASSERT_EQ(drv_get_series(), DRV_SERIES_TOVAN);
    sim_fb_adc_set_dead(true);
    cali_if_t& c = cali_if_t::get_instance();
    EXPECT_EQ(c.post_feedback_step(0), 1);
    EXPECT_EQ(c.post_feedback_step(1), 0) << "the zero reading timed out";
    EXPECT_EQ(c.post_feedback_step(4), 0) << "DONE without the readings";
    EXPECT_EQ(c.post_self_adjust(), 1);
    EXPECT_EQ(c.post_save_cali_data(), 1) << "answered once the run is over";
    EXPECT_TRUE(cali_get_cali_data()->cali_is_self_cali_complete());
    sim_fb_adc_set_dead(false);
}

}  // namespace
