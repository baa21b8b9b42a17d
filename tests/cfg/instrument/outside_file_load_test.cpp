// Conversion requests served by the running Config task: the wave loaded
// on the channel with its side-car written and applied, the tracking slave
// loaded first, an unwritable destination that loads nothing, and the
// largest file with other requests waiting behind it and its download
// reported.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/limits/cfg_bswv_type.h"
#include "cfg/mode/coupling/cfg_coupling_msg.h"
#include "cfg/instrument/files/cfg_outside_file_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/result.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/sim/sim_fpga.h"
#include "tests/support/app_dir.h"
#include "tests/support/cfg_task_env.h"

namespace {

// Set once in SetUpTestSuite and then used as a plain prefix, as in g_app + "usr/usr", so it has
// to end in a slash.
std::string g_app;
// Guards g_reports and g_download: the callbacks fill them while the Config task serves a request,
// and the tests read them from their own thread.
std::mutex g_lock;
std::vector<std::pair<float, int>> g_reports;

int record(float fraction, int value)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_reports.emplace_back(fraction, value);
    return 0;
}

std::vector<float> g_download;

void record_download(float fraction, int)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_download.push_back(fraction);
}

// With no report yet this gives (-1, 0). No real progress fraction is negative, so a test can tell
// silence from a first report of 0.
std::pair<float, int> last_report()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_reports.empty() ? std::make_pair(-1.0f, 0) : g_reports.back();
}

// The largest magnitude, 1, becomes full scale and the rest is truncated toward zero: 0.25 * 32767
// = 8191.75 gives 8191, and -0.25 gives -8191.
const char* const V[] = {"0", "0.25", "0.5", "1", "-0.25", "-0.5", "-1", "0"};
const std::vector<int16_t> kSamples = {0, 8191, 16383, 32767, -8191, -16383, -32767, 0};

// The samples as the channel's DAC holds them (14 bits on the smaller series).
std::vector<int16_t> at_dac(const std::vector<int16_t>& v)
{
    // The shift rounds down, not toward zero: by 2 bits 8191 becomes 2047 but -8191 becomes -2048.
    // Expected values have to be made this way and not by dividing by 4.
    const int shift = drv_get_series() == DRV_SERIES_MIREL ? 2 : 0;
    std::vector<int16_t> out;
    for (int16_t s : v) {
        out.push_back(static_cast<int16_t>(s >> shift));
    }
    return out;
}

// Drops the getter's result code and the unit, so a comparison checks the number alone. A getter
// that leaves v untouched reads as 0.
double get(int (*getter)(int, double*, int*), int ch)
{
    double v = 0;
    int unit = 0;
    getter(ch, &v, &unit);
    return v;
}

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// One Config task and one simulated FPGA serve the whole suite, so waves, settings and load counts
// outlive a test. SetUp brings back only the settings and the reports.
class OutsideFileLoad : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        g_app = vek_test::start_config_task(vek_test::cfg_env_options{});
        // The destination folder of the conversions. It must exist beforehand, since a conversion
        // does not create a missing one.
        mkdir((g_app + "usr/usr").c_str(), 0755);
        ASSERT_EQ(cfg_if_set_outfile2bin_progress_cb(record), RESULT_OK);
        // The outputs on, so that the wave memories follow the waves.
        cfg_if_set_ch_switch(0, 1);
        cfg_if_set_ch_switch(1, 1);
    }
    void SetUp() override
    {
        // Tracking goes off before the loop, so that each channel is set up with no coupling
        // between the two.
        ASSERT_EQ(cfg_if_set_coupling_track(0), RESULT_OK);
        for (int ch = 0; ch < 2; ++ch) {
            // Leaves the arbitrary wave an earlier test may have loaded. The sine at 1000 Hz is
            // also what the tests compare with to show that a channel was not touched.
            ASSERT_EQ(cfg_if_set_current_bswv(ch, CFG_WAVE_SINE), RESULT_OK);
            cfg_if_set_bswv_frq(ch, 1000, UNIT_CODE_BASE);
            cfg_if_set_bswv_amp(ch, 1, UNIT_CODE_BASE);
            cfg_if_set_bswv_offset(ch, 0, UNIT_CODE_BASE);
            cfg_if_set_bswv_phase(ch, 0, UNIT_CODE_BASE);
        }
        std::lock_guard<std::mutex> guard(g_lock);
        g_reports.clear();
    }
    // Sends the request and waits for it: a request sent behind it is
    // answered once the conversion and the loading are done.
    static void convert(int ch, const std::string& source, const std::string& dest)
    {
        // A failed ASSERT returns from this helper only; the calling test runs on.
        ASSERT_EQ(cfg_if_outfile2bin_request(ch, source.c_str(), dest.c_str()), RESULT_OK);
        cfg_if_get_current_bswv(ch);
    }
    static std::string header_csv(const std::string& name)
    {
        // Each header value differs from what SetUp sets (2000 against 1000, 2 against 1, 0.5 and
        // 45 against 0), so a setting that was not applied shows up.
        std::string text = "frequency,2000\namp,2\noffset,0.5\nphase,45\nxpos,value\n";
        for (const char* v : V) {
            text += std::string("0,") + v + "\n";
        }
        std::string path = g_app + "usr/" + name;
        vek_test::write_file(path, text);
        return path;
    }
};

TEST_F(OutsideFileLoad, TheWaveAndItsSideCarOnTheChannel)
{
    const std::string source = header_csv("loaded.csv");
    convert(1, source, g_app + "usr/usr");
    EXPECT_EQ(last_report(), std::make_pair(1.0f, 0));

    const std::string bin = g_app + "usr/usr/loaded.bin";
    EXPECT_EQ(cfg_if_get_current_bswv(1), CFG_WAVE_ARB);
    EXPECT_EQ(cfg_if_get_arb_usr_defined_wave(1), bin);
    EXPECT_EQ(sim_fpga().wave_memory(1, 0).samples, at_dac(kSamples));
    EXPECT_NEAR(get(cfg_if_get_bswv_frq, 1), 2000, 1e-9);
    EXPECT_NEAR(get(cfg_if_get_bswv_amp, 1), 2, 1e-9);
    EXPECT_NEAR(get(cfg_if_get_bswv_offset, 1), 0.5, 1e-9);
    EXPECT_NEAR(get(cfg_if_get_bswv_phase, 1), 45, 1e-9);
    EXPECT_EQ(get(cfg_if_get_bswv_frq, 0), 1000);  // the other channel keeps its settings

    std::string info = vek_test::read_file(g_app + "usr/usr/loaded.info");
    EXPECT_NE(info.find("<frq>2000</frq>"), std::string::npos) << info;
    EXPECT_NE(info.find("<phase>45</phase>"), std::string::npos) << info;

    // Converted again without its header lines, the side-car goes.
    std::string plain;
    for (const char* v : V) {
        plain += std::string(v) + "\n";
    }
    // Written to the same path, so the output names are the same and the side-car of the first
    // conversion is the one that has to disappear.
    vek_test::write_file(source, plain);
    convert(1, source, g_app + "usr/usr");
    EXPECT_EQ(last_report(), std::make_pair(1.0f, 0));
    EXPECT_FALSE(exists(g_app + "usr/usr/loaded.info"));
}

TEST_F(OutsideFileLoad, TheTrackingMasterLoadsItsSlaveFirst)
{
    ASSERT_EQ(cfg_if_set_current_ch(0), RESULT_OK);
    ASSERT_EQ(cfg_if_set_coupling_track(1), RESULT_OK);
    // Empties the journal so that it holds only the operations of this conversion.
    sim_fpga().clear_logs();
    convert(0, header_csv("tracked.csv"), g_app + "usr/usr");
    EXPECT_EQ(last_report(), std::make_pair(1.0f, 0));

    std::vector<int> loads;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        if (op.name == "set_arb_wave_by_file") {
            loads.push_back(op.ch);
        }
    }
    // Compares the whole list, so a second load of either channel fails as well as a wrong order.
    EXPECT_EQ(loads, (std::vector<int>{1, 0}));
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        EXPECT_EQ(sim_fpga().wave_memory(ch, 0).samples, at_dac(kSamples));
        EXPECT_EQ(cfg_if_get_current_bswv(ch), CFG_WAVE_ARB);
        EXPECT_NEAR(get(cfg_if_get_bswv_frq, ch), 2000, 1e-9);
    }
    ASSERT_EQ(cfg_if_set_coupling_track(0), RESULT_OK);
}

TEST_F(OutsideFileLoad, AnUnwritableDestinationLoadsNothing)
{
    // Earlier tests may have loaded this memory already, so the count is compared with its value
    // before the request and not with zero.
    const int loads = sim_fpga().wave_memory(0, 0).loads;
    convert(0, header_csv("lost.csv"), g_app + "usr/no_folder");
    EXPECT_EQ(last_report(), std::make_pair(0.9f, static_cast<int>(RESULT_INVALID_PARAM)));
    EXPECT_EQ(sim_fpga().wave_memory(0, 0).loads, loads);
    EXPECT_EQ(cfg_if_get_current_bswv(0), CFG_WAVE_SINE);
    EXPECT_EQ(get(cfg_if_get_bswv_frq, 0), 1000);
    EXPECT_FALSE(exists(g_app + "usr/no_folder"));
}

TEST_F(OutsideFileLoad, RequestsAndNamesThatAreRefused)
{
    // The file name alone is 105 characters long. This request is refused in its own answer, while
    // the bad channel below is accepted first and dropped later.
    const std::string long_name = g_app + std::string(101, 'a') + ".csv";
    EXPECT_EQ(cfg_if_outfile2bin_request(0, long_name.c_str(), "/tmp"), RESULT_INVALID_PARAM);
    // A refused channel converts nothing and reports nothing.
    EXPECT_EQ(cfg_if_outfile2bin_request(5, header_csv("ch5.csv").c_str(), (g_app + "usr/usr").c_str()),
              RESULT_OK);
    // Waits until the request before it has been served; without this the missing report and file
    // would prove nothing.
    cfg_if_get_current_bswv(0);
    EXPECT_EQ(last_report().first, -1.0f);
    EXPECT_FALSE(exists(g_app + "usr/usr/ch5.bin"));
}

TEST_F(OutsideFileLoad, TheLargestFileLeavesEveryWaitingRequestAnswered)
{
    // The most samples a wave may have. At two characters a line the text is 16777216 bytes, which
    // is what gets reserved.
    const int max = 8388608;
    std::string text;
    text.reserve(static_cast<size_t>(max) * 2);
    for (int i = 0; i < max; ++i) {
        text += i % 2 ? "1\n" : "0\n";
    }
    const std::string source = g_app + "usr/largest.dat";
    vek_test::write_file(source, text);
    // The download of the converted wave reports its progress to the callback handed down.
    ASSERT_EQ(cfg_if_set_bin2fpga_progress_cb(record_download), RESULT_OK);
    // Sent directly and not through convert(), which would wait for the end and leave no request
    // queued behind the conversion.
    ASSERT_EQ(cfg_if_outfile2bin_request(0, source.c_str(), (g_app + "usr/usr").c_str()), RESULT_OK);
    // Requests from two other tasks while the Config task converts: each
    // waits and is answered in turn.
    int answered = 0;
    vek_test::run_in_module(9, [&] {
        for (int i = 0; i < 50; ++i) {
            // Counts a round only if the setting was accepted and reads back as sent: i = 7 sets
            // 107 and must read 107. Channel 1 is used because channel 0 receives the wave.
            answered += cfg_if_set_bswv_frq(1, 100 + i, UNIT_CODE_BASE) >= 0 &&
                        std::fabs(get(cfg_if_get_bswv_frq, 1) - (100 + i)) < 1e-9;
        }
    });
    EXPECT_EQ(answered, 50);
    // Needs no further wait: the fifty requests were answered behind the conversion, so its last
    // report is in.
    EXPECT_EQ(last_report(), std::make_pair(1.0f, 0));
    EXPECT_EQ(sim_fpga().wave_memory(0, 0).samples.size(), static_cast<size_t>(max));
    EXPECT_EQ(cfg_if_get_current_bswv(0), CFG_WAVE_ARB);
    // The last round, i = 49, set 100 + 49.
    EXPECT_EQ(get(cfg_if_get_bswv_frq, 1), 149);
    ASSERT_EQ(cfg_if_set_bin2fpga_progress_cb(nullptr), RESULT_OK);
    // Taken only now because last_report() locks the same mutex, which is not recursive.
    std::lock_guard<std::mutex> guard(g_lock);
    ASSERT_FALSE(g_download.empty());
    EXPECT_EQ(g_download.front(), 0.0f);
    EXPECT_EQ(g_download.back(), 1.0f);
}

}  // namespace
