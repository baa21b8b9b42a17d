// The developer self-tests against the running Config task and the
// simulated board: every configuration, flash and driver test holds on a
// healthy instrument; the soak loops, run bounded, go round blocks 2 to 7
// and never erase or write the calibration blocks 0 and 1; and the
// instrument's executable holds none of them.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "platform/sim/sim_flash.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"
#include "tools/dev_tests/dev_tests.h"

namespace {

int g_slept = 0;
void count_sleep(unsigned seconds) { g_slept += static_cast<int>(seconds); }

class DevTests : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::start_config_task(vek_test::cfg_env_options{});
        dev_test_set_sleeper(count_sleep);
    }
};

TEST_F(DevTests, EveryTestHoldsOnAHealthyInstrument)
{
    struct case_t {
        const char* name;
        std::function<int()> run;
    };
    std::vector<case_t> cases = {
        {"current_ch", cfg_test_bswv_current_ch},
        {"run", cfg_test_bswv_run},
        {"board_test", cfg_test_board_test},
        {"limit_data", cfg_test_limit_data},
        {"measure_stats", [] { return cfg_test_measure_stats(5); }},
        {"regex", cfg_test_regex},
        {"modwv", cfg_test_modwv},
        {"sweepwv", cfg_test_sweepwv},
        {"drv_main", drv_test_run},
        {"drv_ramp", [] { return drv_test_ramp(2); }},
        {"drv_dc", drv_test_dc},
        {"drv_beeper", [] { return drv_test_beeper(2); }},
        {"drv_backlight", [] { return drv_test_gpio115_toggle(2); }},
        {"drv_wave_load", [] { return drv_test_fpga_wave_data_load_loop(2); }},
    };
    using ch_test_t = int (*)(int);
    const std::pair<const char*, ch_test_t> per_channel[] = {
        {"frq", cfg_test_bswv_frq},
        {"prd", cfg_test_bswv_prd},
        {"hlevel_llevel", cfg_test_bswv_hlevel_llevel},
        {"amp_offset", cfg_test_bswv_amp_offset},
        {"amp_vrms_dbm", cfg_test_bswv_amp_vrms_dbm},
        {"phase", cfg_test_bswv_phase},
        {"square_duty", cfg_test_bswv_square_duty},
        {"ramp_sym", cfg_test_bswv_ramp_sym},
        {"pulse_duty", cfg_test_bswv_pulse_duty},
        {"pulse_width", cfg_test_bswv_pulse_width},
        {"pulse_edges", cfg_test_bswv_pulse_edges},
        {"noise", cfg_test_bswv_noise_stdev_mean},
        {"arb_mode", cfg_test_bswv_arb_mode},
        {"arb_sample_rate", cfg_test_bswv_arb_sample_rate},
        {"type", cfg_test_bswv_type},  // leaves the channel on DC
    };
    for (int ch : {0, 1}) {
        // A sine into 50 ohms, where dBm has a meaning.
        cases.push_back({"sine", [ch] { return cfg_if_set_current_bswv(ch, 0) > 0 ? 1 : 0; }});
        cases.push_back({"load", [ch] { return cfg_if_set_input_load(ch, 50) > 0 ? 1 : 0; }});
        for (const auto& t : per_channel) {
            cases.push_back({t.first, [t, ch] { return t.second(ch); }});
        }
    }
    for (const case_t& c : cases) {
        EXPECT_EQ(c.run(), 1) << c.name;
    }
    // The built-in catalogue has no wave 203: the test says so.
    EXPECT_EQ(cfg_test_bswv_arb_current_wave(0), 0);
}

TEST_F(DevTests, TheConversionFolderIsAParameter)
{
    vek_test::temp_app_dir dir(false);
    EXPECT_EQ(cfg_test_csv(dir.path()), 1);
    // The request is served in turn by the Config task: a request that
    // waits for its answer returns once the conversion has run, before the
    // folder goes away (and before the process ends).
    cfg_if_get_current_ch();
}

TEST_F(DevTests, TheSoakLoopsRunBoundedAndNeverTouchTheCalibrationBlocks)
{
    std::vector<uint8_t> image(512 * 1024);
    for (size_t i = 0; i < image.size(); ++i) {
        image[i] = static_cast<uint8_t>(i * 13);
    }
    ASSERT_TRUE(sim_flash_write_image(image));
    using soak_t = int (*)(int);
    for (const soak_t soak : {cfg_test_write_read_flash_block, cfg_if_test_write_read_flash_block}) {
        sim_flash_reset_faults();
        g_slept = 0;
        // Seven passes: blocks 2 to 7, then block 2 again.
        EXPECT_EQ(soak(7), 7);
        EXPECT_EQ(g_slept, 14);
        const sim_flash_counts_t counts = sim_flash_counts();
        EXPECT_EQ(counts.erases_started[0] + counts.erases_started[1], 0);
        EXPECT_EQ(counts.erases_done[2], 2);
        for (int b = 3; b < 8; ++b) {
            EXPECT_EQ(counts.erases_done[b], 1) << b;
        }
        const std::vector<uint8_t> now = sim_flash_image();
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + 2 * 65536, now.begin()));
    }
    // A failed pass stops the good ones; the rest only report.
    sim_flash_reset_faults();
    sim_flash_set_silent_write_fail(true);
    EXPECT_EQ(cfg_test_write_read_flash_block(3), 0);
    sim_flash_reset_faults();
}

TEST_F(DevTests, TheInstrumentHoldsNoSelfTest)
{
    const std::string exe = std::string(VEK_APP_DIR) + "/vek_awg";
    FILE* nm = ::popen(("nm -C " + exe + " 2>&1").c_str(), "r");
    ASSERT_NE(nm, nullptr);
    std::string symbols;
    char line[4096];
    while (std::fgets(line, sizeof(line), nm)) {
        symbols += line;
    }
    ASSERT_EQ(::pclose(nm), 0) << symbols;
    ASSERT_NE(symbols.find("cfg_flash_write_cali_data"), std::string::npos);  // the symbols are there to see
    for (const char* name : {"cfg_test_", "drv_test_", "cfg_write_read_flash_block", "cfg_if_test_write_read",
                             "dev_test_set_sleeper"}) {
        EXPECT_EQ(symbols.find(name), std::string::npos) << name;
    }
}

}  // namespace
