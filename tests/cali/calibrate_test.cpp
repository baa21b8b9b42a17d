// The calibration object of the unit's series and what the drivers reach
// through it: the choice by series, the load at the end of the bring-up
// (the smaller series' offsets written to the FPGA), the time-base code
// through the driver facade, the feedback readings with a dead converter,
// the duty outputs, and a consistent view for readers in other tasks.
#include <cmath>
#include <thread>

#include "cali/cali.h"
#include "cali/data/calibrate.h"
#include "drv/drv_cali_if.h"
#include "platform/sim/sim_fpga_cali.h"
#include "platform/sim/sim_flash.h"
#include "tests/cali/cali_fixture.h"

namespace {

using cali_test::cali_object_t;

class Calibrate : public cali_test::cali_series_fixture {
protected:
    void SetUp() override
    {
        cali_series_fixture::SetUp();
        cali_install_driver_hooks();
    }
    void TearDown() override
    {
        drv_cali_set_hooks(nullptr);
        drv_cali_set_counter_line_reader(nullptr);
        cali_series_fixture::TearDown();
    }
};

TEST_P(Calibrate, TheSeriesChoosesTheObject)
{
    calibrate_t* c = calibrate_t::get_instance();
    EXPECT_EQ(c, calibrate_t::get_instance());
    cali_t* want = tovan() ? static_cast<cali_t*>(c->tovan()) : static_cast<cali_t*>(c->mirel());
    EXPECT_EQ(cali_get_cali_data(), want);
}

TEST_P(Calibrate, BringUpLoadsTheRecordOverTheDefaults)
{
    cali_t* data = cali_get_cali_data();
    data->cali_set_dac_delta(0, 7);
    data->cali_set_dac_delta(1, 8);
    ASSERT_TRUE(data->save_cali_data());
    data->cali_set_dac_delta(0, 55);  // in memory only
    sim_fpga().clear_logs();
    ASSERT_EQ(drv().init_hardware(), 1);
    EXPECT_EQ(data->cali_get_dac_delta(0), 7);
    EXPECT_EQ(data->cali_get_dac_delta(1), 8);
    EXPECT_EQ(sim_fpga().reg(44), tovan() ? 0 : 7);  // only the smaller series writes them
    EXPECT_EQ(sim_fpga().reg(76), tovan() ? 0 : 8);

    // A blank flash: the defaults.
    sim_flash_write_image({});
    ASSERT_EQ(drv().init_hardware(), 1);
    EXPECT_EQ(data->cali_get_dac_delta(0), tovan() ? 0 : 100);
    EXPECT_EQ(sim_fpga().reg(44), tovan() ? 0 : 100);
}

TEST_P(Calibrate, TimeBaseCodeThroughTheDriverFacade)
{
    EXPECT_EQ(drv().save_time_base_dac_code(20000), tovan() ? 1 : 0);
    int code = -1;
    EXPECT_EQ(drv().load_time_base_dac_code(&code), tovan() ? 1 : 0);
    EXPECT_EQ(code, tovan() ? 20000 : -1);
    if (!tovan()) {
        EXPECT_EQ(sim_flash_counts().programs, 0);  // nothing of the smaller series reaches flash
    }
    EXPECT_TRUE(cali_set_time_base_cali_dac_code_to_dac(18022));
    EXPECT_EQ(sim_fpga().reg(144), tovan() ? 18022 : 0);
    // Without the calibration the drivers have no code.
    drv_cali_set_hooks(nullptr);
    EXPECT_EQ(drv().load_time_base_dac_code(&code), 0);
}

TEST_P(Calibrate, FeedbackReadingsAndADeadConverter)
{
    cali_object_t obj(GetParam());
    sim_fb_adc_set_word(1000);
    const int reads = sim_fb_adc_reads();
    EXPECT_DOUBLE_EQ(obj->cali_get_fb_adc_average(), 1000);
    EXPECT_EQ(sim_fb_adc_reads() - reads, tovan() ? 100 : 20);  // the average count
    // Below the zero point the positive slope applies, above it the negative.
    const double delta = obj->cali_get_fb_delta();
    EXPECT_NEAR(obj->cali_get_fb_output(), (1000 - delta) / obj->cali_get_fb_pos_slope(), 1e-9);
    sim_fb_adc_set_word(3000);
    EXPECT_NEAR(obj->cali_get_fb_output(), (3000 - delta) / obj->cali_get_fb_neg_slope(), 1e-9);
    sim_fb_adc_set_dead(true);
    EXPECT_TRUE(std::isnan(obj->cali_get_fb_adc_average()));
    EXPECT_TRUE(std::isnan(obj->cali_get_fb_output()));
}

TEST_P(Calibrate, DutyOutputsOnlyOnTheSmallerSeries)
{
    cali_object_t obj(GetParam());
    obj->cali_square_duty_output(1, 75);
    obj->cali_pulse_duty_output(1, 75);
    if (tovan()) {
        EXPECT_TRUE(written_regs().empty());
    } else {
        // The uncorrected comparator level: the duty line is the wave manager's.
        const double level = 0.3785 * std::sin(25 * 3.141592654 / 100);
        EXPECT_EQ(written_regs(), std::vector<int>{51});
        EXPECT_EQ(sim_fpga().reg(51), static_cast<uint16_t>(static_cast<int>(level * 10922)));
    }
}

TEST_P(Calibrate, ReadersInOtherTasksSeeWholeValues)
{
    cali_object_t obj(GetParam());
    obj->cali_set_self_cali_complete(1);
    EXPECT_TRUE(obj->cali_is_self_cali_complete());
    obj->cali_set_progress_percent(12.5);
    EXPECT_EQ(obj->cali_get_progress_percent(), 12.5);

    // A writer alternates two frequency-response points; a reader in another
    // thread sees one of them whole, never half of each.
    const int rounds = 2000;
    std::thread writer([&] {
        for (int i = 0; i < rounds; ++i) {
            obj->cali_set_frq_data(0, 0, 3, i % 2 ? 1.0 : 2.0, i % 2 ? 10.0 : 20.0);
        }
    });
    for (int i = 0; i < rounds; ++i) {
        double f = 0, c = 0;
        obj->cali_get_frq_data(0, 0, 3, &f, &c);
        ASSERT_EQ(c, f == 1.0 ? 10.0 : (f == 2.0 ? 20.0 : c)) << f;
    }
    writer.join();
}

INSTANTIATE_TEST_SUITE_P(series, Calibrate, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
