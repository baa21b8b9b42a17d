// The larger series' calibration procedures on the simulated board: the
// correction step; the feedback steps of channel 1 in order, out of order
// and repeated; the zeroing loops in the band at once and never in it;
// against the feedback-ADC plant, the feedback line and a self calibration
// that finds the plant's values, and one whose plant never reaches the
// band; a dead ADC; and the steps and the self calibration through the
// Config task's messages.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cali/cali.h"
#include "cali/cali_if.h"
#include "cali/proc/cali_proc_tovan.h"
#include "cali/data/cali_tovan.h"
#include "drv/amp/drv_amp_path.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_flash.h"
#include "platform/sim/sim_fpga.h"
#include "platform/sim/sim_fpga_amp.h"
#include "platform/sim/sim_fpga_cali.h"
#include "platform/sim/sim_fpga_fb_adc.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "tests/cali/cali_fixture.h"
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

// --- against the feedback-ADC plant ------------------------------------------

// The larger series' plant with a finer feedback ADC, 4000 counts per volt
// from the integer word 8192, so that one count lies inside the acceptance
// band; channel 2's zeros and gains are moved off the defaults. Without
// dither: the feedback line's steps read exact words.
sim_fb_plant_t test_plant()
{
    sim_fb_plant_t p = sim_fb_plant_default(DRV_SERIES_TOVAN);
    p.dither = false;
    p.adc_zero = 8192;
    p.adc_pos_counts = p.adc_neg_counts = -4000;
    sim_fb_channel_t& c = p.ch[1];
    c.dac_offset = 37 * c.dac_delta_volt;   // the DAC point is 0 at offset code -37
    c.adder_offset = -75 * c.adder_volt;    // the output is 0 at adder code 75
    c.path_gain_db = -2.3;
    c.stage_gain_db[0] = -8.1;
    c.stage_gain_db[1] = -16.2;
    c.stage_gain_db[2] = -24.05;
    c.stage_gain_db[3] = 15.7;
    return p;
}

// What a calibration should find on the plant's channel, with the
// tolerance of each value: the acceptance band and one ADC count, as the
// plant's gains turn them into codes, volts and decibels.
struct expected_t {
    double adder_delta, adder_tol;
    double dc_adder_slope;
    double amplifier_delta, coarse_slope;
    double dac_delta, dac_tol;
    double line_volt[CALI_TOVAN_DAC_POINTS];
    double gains[5];  // invariable, first, second, third, fifth
    double gain_tol[5];
};

expected_t expected(const sim_fb_plant_t& p, int ch, double precision)
{
    const sim_fb_channel_t& c = p.ch[ch];
    const double count = 1.0 / std::fabs(p.adc_pos_counts);
    const double amp = std::pow(10.0, c.stage_gain_db[3] / 20);
    expected_t e{};
    e.adder_delta = -c.adder_offset / c.adder_volt;
    e.adder_tol = precision / c.adder_volt;
    e.dc_adder_slope = 1 / c.adder_volt;
    e.coarse_slope = 1 / (c.adder_volt * amp);
    e.amplifier_delta = (-c.amp_offset / amp - c.adder_offset) / c.adder_volt;
    e.dac_delta = -c.dac_offset / c.dac_delta_volt;
    e.dac_tol = precision / std::fabs(c.dac_delta_volt);
    const double swing = (26213.0 + 26214.0) / 32768 / 0.8;
    for (int i = 0; i < CALI_TOVAN_DAC_POINTS; ++i) {
        const int fsc = static_cast<int>(std::floor(i * 31.96875));
        e.line_volt[i] = c.wave_volt * (p.fsc_floor + (1 - p.fsc_floor) * fsc / 1023.0) * swing;
    }
    // The gains: input at the DAC point with full scale 511, +0.8 of full
    // scale (+0.2 for the amplifier stage, whose adder code is truncated).
    const double input08 = c.wave_volt * (p.fsc_floor + (1 - p.fsc_floor) * 511 / 1023.0) * 26213 / 32768;
    const double stage_db[5] = {0, c.stage_gain_db[0], c.stage_gain_db[1], c.stage_gain_db[2], c.stage_gain_db[3]};
    for (int k = 0; k < 5; ++k) {
        e.gains[k] = k == 0 ? c.path_gain_db : stage_db[k];
        const double input = k == 4 ? input08 * 6553 / 26213 : input08;
        const double output = input * std::pow(10.0, (c.path_gain_db + stage_db[k]) / 20);
        const double residual = precision + count + (k == 4 ? e.coarse_slope > 0 ? 1 / e.coarse_slope : 0 : 0);
        e.gain_tol[k] = 20 * std::log10(1 + residual / output) + 20 * std::log10(1 + count / input);
    }
    return e;
}

class cali_proc_tovan_plant : public cali_proc_tovan {
protected:
    void SetUp() override
    {
        cali_proc_tovan::SetUp();
        data_ = static_cast<cali_data_tovan_t*>(cali_get_cali_data());
        data_->cali_reset_data();
        plant_ = test_plant();
        sim_fb_plant_set(plant_);
    }
    // The feedback line taught as the operator does: channel 1 at 0 V,
    // +1 V and -1 V through its DC path between the steps.
    void feedback_calibration()
    {
        const double levels[] = {0.0, 1.0, -1.0};
        ASSERT_TRUE(data_->cali_fb_step(0));
        for (int step = 1; step <= 3; ++step) {
            drv_get_amp()->set_dc_zero(drv_get_fpga(), 0);
            drv_get_amp()->set_dc_output(drv_get_fpga(), 0, levels[step - 1]);
            ASSERT_TRUE(data_->cali_fb_step(step));
        }
        ASSERT_TRUE(data_->cali_fb_step(4));
    }

    cali_data_tovan_t* data_ = nullptr;
    sim_fb_plant_t plant_{};
};

TEST_F(cali_proc_tovan_plant, FeedbackCalibrationTeachesThePlantsAdcLine)
{
    feedback_calibration();
    EXPECT_EQ(data_->cali_get_fb_delta(), 8192);
    EXPECT_EQ(data_->cali_get_fb_pos_slope(), -4000);
    EXPECT_EQ(data_->cali_get_fb_neg_slope(), -4000);
    EXPECT_EQ(saves(), 1);
    // The taught line reads the levels back.
    drv_get_amp()->set_dc_output(drv_get_fpga(), 0, 0.5);
    EXPECT_NEAR(data_->cali_get_fb_output(), 0.5, 0.0003);
}

TEST_F(cali_proc_tovan_plant, SelfCalibrationFindsThePlantsValuesReportsItsProgressAndSavesOnce)
{
    feedback_calibration();
    const int before = saves();
    data_->cali_set_ac_adder_gain(1, 0.25);  // back to its default with the rest of the channel
    reported().clear();
    testing::internal::CaptureStdout();
    data_->self_cali();
    const std::string out = testing::internal::GetCapturedStdout();

    const std::vector<unsigned> progress = {0,  5,  10, 12, 20, 22, 27, 32, 37, 42, 47, 52,
                                            54, 62, 64, 69, 74, 79, 84, 89, 94, 99, 100};
    EXPECT_EQ(reported(), progress);
    EXPECT_TRUE(data_->cali_is_self_cali_complete());
    EXPECT_EQ(saves(), before + 1);
    EXPECT_EQ(out.find("return FALSE"), std::string::npos) << "every loop reached the band";
    // The state the self-adjust bracket restores from: outputs off,
    // polarity normal, the multiplexer at rest.
    EXPECT_EQ(sim_fpga().reg(DRV_REG_OUTPUT_CTRL) & 3, 0);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_POLARITY), 0);
    EXPECT_EQ(sim_hc4051_input(), 5);

    cali_data_tovan_t saved;
    ASSERT_TRUE(saved.load_cali_data());
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        const uint8_t c = static_cast<uint8_t>(ch);
        const expected_t e = expected(plant_, ch, saved.precision());
        EXPECT_NEAR(saved.cali_get_adder_delta(c), e.adder_delta, e.adder_tol);
        EXPECT_NEAR(saved.cali_get_dc_adder_slope(c), e.dc_adder_slope, e.dc_adder_slope * 1e-3);
        EXPECT_NEAR(saved.cali_get_adder_amplifier_delta(c), e.amplifier_delta, 0.5);
        EXPECT_NEAR(saved.cali_get_dc_coarse_slope(c), e.coarse_slope, e.coarse_slope * 1e-3);
        EXPECT_NEAR(saved.cali_get_dac_delta(c), e.dac_delta, e.dac_tol);
        for (uint16_t i = 0; i < CALI_TOVAN_DAC_POINTS; ++i) {
            EXPECT_EQ(saved.cali_get_dac_line_fsc(c, i), static_cast<int>(std::floor(i * 31.96875))) << i;
            EXPECT_NEAR(saved.cali_get_dac_line_volt(c, i), e.line_volt[i], 0.001) << i;
        }
        const double got[5] = {saved.cali_get_pi_match_attenuation_gain(c), saved.cali_get_first_coarse_gain(c),
                               saved.cali_get_second_coarse_gain(c), saved.cali_get_third_coarse_gain(c),
                               saved.cali_get_fifth_coarse_gain(c)};
        for (int k = 0; k < 5; ++k) {
            EXPECT_NEAR(got[k], e.gains[k], e.gain_tol[k]) << "gain " << k;
        }
        EXPECT_EQ(saved.cali_get_ac_adder_gain(c), 0.0) << "not measured";
    }
}

TEST_F(cali_proc_tovan_plant, PlantThatNeverReachesTheBandStopsAtTheLimitsAndStillFinishes)
{
    feedback_calibration();
    // Channel 2's adder and wave-DAC offset do nothing: its output and DAC
    // point stay 10 mV off.
    plant_.ch[1].adder_volt = 0;
    plant_.ch[1].adder_offset = 0.01;
    plant_.ch[1].dac_delta_volt = 0;
    plant_.ch[1].dac_offset = 0.01;
    sim_fb_plant_set(plant_);
    const int before = saves();
    testing::internal::CaptureStdout();
    data_->self_cali();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[ERROR][CALI]cali_ch_dc_circuitry_delta(ch=1) return FALSE! count(=1001) > "
                       "cali_new_max_times(=1000)"),
              std::string::npos);
    EXPECT_NE(out.find("[ERROR][CALI]cali_ch_dac_delta(ch=1) return FALSE! count > cali_new_max_times"),
              std::string::npos);
    EXPECT_EQ(out.find("cali_ch_dc_circuitry_delta(ch=0) return FALSE"), std::string::npos);
    EXPECT_NE(out.find("cali_data_tovan_t::self_cali()--------------------Done!"), std::string::npos);
    EXPECT_TRUE(data_->cali_is_self_cali_complete());
    EXPECT_EQ(reported().back(), 100u);
    EXPECT_EQ(saves(), before + 1);
    EXPECT_EQ(data_->cali_get_dac_delta(1), 0) << "the default after the reset of the run";
    EXPECT_NEAR(data_->cali_get_adder_delta(0), expected(plant_, 0, data_->precision()).adder_delta,
                expected(plant_, 0, data_->precision()).adder_tol);
}

}  // namespace

namespace {

// The Config task of this process, started once by the last tests of the
// file (the fixtures above reset the board under it).
void config_task()
{
    cali_test::cali_config_task("TOVANX-6122");
    ASSERT_EQ(drv_get_series(), DRV_SERIES_TOVAN);
}

TEST(cali_proc_tovan_config_task, DeadAdcNeverHoldsTheConfigTask)
{
    config_task();
    sim_fb_adc_set_dead(true);
    cali_get_cali_data()->cali_set_self_cali_complete(0);
    cali_if_t& c = cali_if_t::get_instance();
    EXPECT_EQ(c.post_feedback_step(0), 1);
    EXPECT_EQ(c.post_feedback_step(1), 0) << "the zero reading timed out";
    EXPECT_EQ(c.post_feedback_step(4), 0) << "DONE without the readings";
    EXPECT_EQ(c.post_self_adjust(), 1);
    EXPECT_EQ(c.post_save_cali_data(), 1) << "answered once the run is over";
    EXPECT_TRUE(cali_get_cali_data()->cali_is_self_cali_complete());
    sim_fb_adc_set_dead(false);
}

TEST(cali_proc_tovan_config_task, RemoteFeedbackStepsThenSelfAdjustThroughTheMessages)
{
    config_task();
    const sim_fb_plant_t plant = test_plant();
    sim_fb_plant_set(plant);
    cali_t* data = cali_get_cali_data();
    data->cali_set_self_cali_complete(0);
    cali_if_t& c = cali_if_t::get_instance();
    // As a controller does it: INIT, then each level on channel 1's DC path
    // before its step, DONE.
    ASSERT_EQ(c.post_feedback_step(0), 1);
    const double levels[] = {0.0, 1.0, -1.0};
    for (int step = 1; step <= 3; ++step) {
        cali_msg_data_t d{};
        d.ch = 0;
        d.offset = levels[step - 1];
        ASSERT_EQ(c.post_dc_output(d), 1);
        ASSERT_EQ(c.post_feedback_step(step), 1) << step;
    }
    ASSERT_EQ(c.post_feedback_step(4), 1);
    EXPECT_EQ(data->cali_get_fb_pos_slope(), -4000);

    ASSERT_GE(cfg_if_set_ch_switch(0, 1), 0);
    EXPECT_EQ(c.post_self_adjust(), 1);
    EXPECT_EQ(c.post_feedback_step(7), 0) << "an unknown step, answered after the run";
    EXPECT_TRUE(data->cali_is_self_cali_complete());
    const expected_t e = expected(plant, 1, 0.0002);
    EXPECT_NEAR(data->cali_get_adder_delta(1), e.adder_delta, e.adder_tol);
    EXPECT_NEAR(data->cali_get_dac_delta(1), e.dac_delta, e.dac_tol);
    // The bracket put channel 1 back on.
    EXPECT_EQ(cfg_if_get_ch_switch(0), 1);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_OUTPUT_CTRL) & 1, 1);
    ASSERT_GE(cfg_if_set_ch_switch(0, 0), 0);
    sim_fb_plant_off();
}

}  // namespace
