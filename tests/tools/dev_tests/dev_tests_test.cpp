// The developer self-tests against the running Config task and the
// simulated board: every configuration, flash and driver test holds on a
// healthy instrument; the soak loops, run bounded, go round blocks 2 to 7
// and never erase or write the calibration blocks 0 and 1; touches at
// pixels of the simulated panel reach the touch test's windows where the
// kit read them; and the instrument's executable holds none of them.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "drv/panel/drv_lcd.h"
#include "platform/gui/WM.h"
#include "platform/sim/sim_flash.h"
#include "platform/sim/sim_panel.h"
#include "platform/sim/sim_plat.h"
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

// What the windows' callback printed for one message.
struct callback_lines_t {
    int source, msg_id, x, y;
    bool operator==(const callback_lines_t& o) const
    {
        return source == o.source && msg_id == o.msg_id && x == o.x && y == o.y;
    }
};
std::ostream& operator<<(std::ostream& out, const callback_lines_t& c)
{
    return out << "{src " << c.source << ", id " << c.msg_id << ", " << c.x << "," << c.y << "}";
}

// The callback's four lines of each message, in order; a block cut short
// or out of order ends the list there.
std::vector<callback_lines_t> callback_lines(const std::vector<std::string>& lines)
{
    std::vector<callback_lines_t> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        callback_lines_t c{};
        if (std::sscanf(lines[i].c_str(), "drv_test_window_call_back::pMsg.hWinSrc = %d", &c.source) != 1) {
            continue;
        }
        if (i + 3 >= lines.size() || std::sscanf(lines[i + 1].c_str(), "msg_id = %d", &c.msg_id) != 1 ||
            std::sscanf(lines[i + 2].c_str(), "drv_test_window_call_back::xPhys = %d", &c.x) != 1 ||
            std::sscanf(lines[i + 3].c_str(), "drv_test_window_call_back::yPhys = %d", &c.y) != 1) {
            break;
        }
        out.push_back(c);
        i += 3;
    }
    return out;
}

int frames_copied() { return std::atoi(vek_test::read_file(plat_sim_root() + "dev/fb0.flushes").c_str()); }

TEST_F(DevTests, TouchesAtPixelsReachTheWindowsWhereTheKitReadThem)
{
    struct pixel_t {
        int x, y;
    };
    // The far corner is the calibration's last pixel on both axes.
    const pixel_t pixels[] = {{100, 50}, {479, 271}, {3, 268}};
    // The first step paints the top window, which covers the other; each
    // pen-down gives it the pixel, each pen-up the released state.
    std::vector<callback_lines_t> expected = {{0, WM_PAINT, -1, -1}};
    for (const pixel_t& p : pixels) {
        sim_panel().input("touch " + std::to_string(p.x) + " " + std::to_string(p.y));
        sim_panel().input("untouch");
        expected.push_back({0, WM_TOUCH, p.x, p.y});
        expected.push_back({0, WM_TOUCH, -1, -1});
    }
    const int steps = static_cast<int>(expected.size());
    const int frames_before = frames_copied();

    testing::internal::CaptureStdout();
    const int seen = drv_if_test_touch(steps);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::vector<std::string> lines = vek_test::split_lines(out);

    EXPECT_EQ(callback_lines(lines), expected) << out;
    EXPECT_EQ(seen, steps);
    int first = 0;
    for (const std::string& line : lines) {
        std::sscanf(line.c_str(), "drv_if_test_touch::handle = %d", &first);
    }
    EXPECT_NE(first, 0) << out;
    EXPECT_EQ(WM_SelectWindow(0), first);  // selected after the last step
    EXPECT_EQ(frames_copied() - frames_before, steps);  // every step ends in a copy
    // One reading of both axes at each pen-down and pen-up, no more.
    EXPECT_EQ(sim_panel().touch_conversions(), 2 * 2 * static_cast<int>(std::size(pixels)));
    lcd_release();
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
    for (const char* name : {"cfg_test_", "drv_test_", "drv_if_test_", "cfg_write_read_flash_block",
                             "cfg_if_test_write_read", "dev_test_set_sleeper"}) {
        EXPECT_EQ(symbols.find(name), std::string::npos) << name;
    }
}

}  // namespace
