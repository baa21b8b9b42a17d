// The wave-type classes when the instrument has no limit file: the file is
// created empty, and every limit takes the class default (the amplitude
// table 10 MHz -> 10 Vpp, 30 MHz -> 5 Vpp).
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "cfg/limits/cfg_bswv_type.h"
#include "drv/fpga/drv_instance_manage.h"
#include "tests/drv/drv_fixture.h"
#include "tests/support/app_dir.h"
#include "tests/support/task_env.h"

namespace {

const int HZ = CFG_LOAD_HIGH_Z;

// The shared limits are loaded by the first wave object set up, so the suite prepares the
// missing-file state once, before any test body runs, and the tests then only read what that one
// load left behind.
class DefaultLimits : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The order matters: the file has to be gone and the series chosen before the first init,
        // because that call performs the load. The log capture must already be alive at that
        // moment too, or the failure message would go by unseen.
        app = vek_test::start_device_task();
        unlink((app + "config/VEK_limit_data.xml").c_str());
        drv_instance_manage_t::get_instance().select_series(drv_test::product_id(DRV_SERIES_TOVAN));
        drv_test::log_capture logs;
        cfg_bswv_sine_t first;
        first.init(0);
        table_failure_logged = logs.contains("load limit xml failed !");
    }
    static std::string app;
    // Holds the outcome of the log check beyond the capture, which ends with the set-up function,
    // so that a test body can assert on it.
    static bool table_failure_logged;
};

std::string DefaultLimits::app;
bool DefaultLimits::table_failure_logged = false;

TEST_F(DefaultLimits, MissingFileIsCreatedAndTheDefaultsHold)
{
    // The created file holds just an empty root element, so nothing in it can supply the values
    // checked below.
    EXPECT_NE(vek_test::read_file(app + "config/VEK_limit_data.xml").find("<limit_data_root/>"), std::string::npos);
    EXPECT_TRUE(table_failure_logged);
    const cfg_bswv_shared_limits_t& s = cfg_bswv_shared_limits();
    EXPECT_EQ(s.amp_table, (cfg_bswv_amp_table_t{{1e7, 10}, {3e7, 5}}));
    EXPECT_EQ(s.model_max_frq, 3e7);
    EXPECT_EQ(s.min_frq[CFG_WAVE_SWITCH_MOD], 0.001);
    EXPECT_EQ(s.min_frq[CFG_WAVE_SWITCH_SWEEP], 1e-6);
    EXPECT_EQ(s.min_frq[CFG_WAVE_SWITCH_BURST], 0.002);
    EXPECT_EQ(s.min_frq[CFG_WAVE_SWITCH_NONE], 1e-6);
    EXPECT_EQ(s.min_amp, 0.002);

    cfg_bswv_square_t square;
    cfg_bswv_ramp_t ramp;
    cfg_bswv_pulse_t pulse;
    cfg_bswv_noise_t noise;
    cfg_bswv_dc_t dc;
    cfg_bswv_arb_t arb;
    // These waves are set up on channel 1 although channel 0 did the loading, so the defaults are
    // seen to hold for both channels.
    for (cfg_bswv_wave_t* w : {static_cast<cfg_bswv_wave_t*>(&square), static_cast<cfg_bswv_wave_t*>(&ramp),
                               static_cast<cfg_bswv_wave_t*>(&pulse), static_cast<cfg_bswv_wave_t*>(&noise),
                               static_cast<cfg_bswv_wave_t*>(&dc), static_cast<cfg_bswv_wave_t*>(&arb)}) {
        w->init(1);
    }
    EXPECT_EQ(square.get_max_frq(1), 1e7);
    EXPECT_EQ(ramp.get_max_frq(1), 500000);
    EXPECT_EQ(pulse.get_max_frq(1), 1e7);
    EXPECT_EQ(pulse.get_min_frq(1), 1.0);
    EXPECT_EQ(pulse.get_min_rise(), 1e-8);
    EXPECT_EQ(pulse.get_min_fall(), 1e-8);
    // A width of 100 s leaves room for a far longer edge, so 22.4 is the cap on the edge time and
    // not a result of the width.
    EXPECT_EQ(pulse.get_max_rise(1e3, 100, 1e-8), 22.4);
    EXPECT_EQ(noise.get_max_noise_bandwidth(), 3e7);
    EXPECT_EQ(noise.get_min_noise_bandwidth(), 1e7);
    // The direct offset reaches half the table's 10 Vpp to either side.
    EXPECT_EQ(dc.get_max_offset(0, 0, HZ), 5);
    EXPECT_EQ(dc.get_min_offset(0, 0, HZ), -5);
    EXPECT_EQ(arb.get_max_frq(1), 1e7);
    EXPECT_EQ(arb.get_max_sample_rate(), 2e7);
    EXPECT_EQ(arb.get_min_sample_rate(), 1e-6);
    EXPECT_EQ(noise.get_max_frq(1), 3e7);  // the model maximum: the table's last row
}

TEST_F(DefaultLimits, AmplitudeOfTheDefaultTable)
{
    cfg_bswv_sine_t sine;
    sine.init(0);
    // A row's frequency belongs to that row: 10 MHz still gives 10 Vpp, and 10 Hz more moves on to
    // the next row's 5 Vpp.
    EXPECT_EQ(sine._get_max_amp(10e6, HZ), 10);
    EXPECT_EQ(sine._get_max_amp(10.000001e6, HZ), 5);
    EXPECT_EQ(sine._get_max_amp(30e6, HZ), 5);
    EXPECT_EQ(sine._get_max_amp(1e3, 50), 5.0);
    // The offset takes its size from both peaks, whatever its sign: 10 - 2 x 1 = 8.
    EXPECT_EQ(sine.get_max_amp(1, 1e3, HZ), 8);
    EXPECT_EQ(sine.get_max_amp(-1, 1e3, HZ), 8);
    // The minimum is not divided by the load here: half of 0.002 would be 0.001 at 50 ohm, yet
    // 0.002 is expected at each load.
    for (int load : {50, 75, 1000, 999999, HZ}) {
        EXPECT_EQ(sine.get_min_amp(load), 0.002) << load;
    }
    testing::internal::CaptureStdout();
    // Above the last row, 30 MHz, the last amplitude still applies and the frequency is printed to
    // standard output.
    EXPECT_EQ(sine._get_max_amp(40e6, HZ), 5);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("----current_frq = 4e+07"), std::string::npos);
}

TEST_F(DefaultLimits, PulseOfTheDefaults)
{
    cfg_bswv_pulse_t pulse;
    pulse.init(0);
    EXPECT_DOUBLE_EQ(pulse.get_min_pulse_width(1e-8, 1e-8), 1.6e-7);
    // The part of the period outside the pulse keeps the minimum width too.
    EXPECT_DOUBLE_EQ(pulse.get_max_pulse_width(1e-3, 1e-8, 1e-8), 1e-3 - 1.6e-7);
    // With 1 us edges the part that grows with the edges, 1.25 us + 5.8 ns, exceeds the 160 ns
    // minimum and sets the bound instead.
    EXPECT_DOUBLE_EQ(pulse.get_max_pulse_width(1e-3, 1e-6, 1e-6), 1e-3 - 1.25e-6 - 5.8e-9);
}

}  // namespace
