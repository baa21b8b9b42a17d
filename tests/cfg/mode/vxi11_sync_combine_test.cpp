// The built instrument of each series started on settings files with the
// sync output and wave combine on: both show in the simulated FPGA at once,
// a saved sync output the carrier cannot carry starts off, BSWV over VXI-11
// refuses a square carrier where the series cannot combine squares and keeps
// both channels' amplitudes and offsets within their common range, and the
// keys on disk survive a restart. The port mapper is machine-wide: these
// tests run under the "rpcbind" resource lock.
#include <netinet/in.h>
#include <rpc/pmap_clnt.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "drv/fpga/drv_instance_manage.h"
#include "remote/vxi11_main.h"
#include "tests/drv/drv_fixture.h"
#include "tests/support/app_dir.h"
#include "tests/support/instrument_files.h"
#include "tests/support/vxi11_client.h"
#include "tests/support/vxi11_instrument.h"
#include "vxi11.h"

namespace {

using vek_test::fpga_state;
using vek_test::instrument_process;
using vek_test::replace_after;
using vek_test::temp_app_dir;
using vek_test::vxi11_client_t;

const char* const kNoError = "+0, No error\n";

// The number after ",<key>," in a query's reply.
double field(const std::string& reply, const std::string& key)
{
    size_t at = reply.find("," + key + ",");
    return at == std::string::npos ? -1e9 : std::atof(reply.c_str() + at + key.size() + 2);
}

class Vxi11SyncCombine : public vek_test::vxi11_instrument_test<::testing::TestWithParam<int>> {
protected:
    // The unit of the series.
    void SetUp() override
    {
        dir = std::make_unique<temp_app_dir>(true);
        ASSERT_TRUE(vek_test::set_product_id(*dir, drv_test::product_id(GetParam())));
    }
    void TearDown() override { stop(); }

    // Starts, makes the changes, waits for the autosave and stops; then
    // edits the saved settings file.
    void save_and_edit(const std::string& changes, const std::function<void(std::string&)>& edit)
    {
        start();
        w(changes);
        ASSERT_NO_FATAL_FAILURE(wait_for_autosave());
        stop();
        // Power-on Last: each start from now on loads the settings saved before it.
        vek_test::write_file(dir->file("usr/config/VEK_usr_system_info.xml"),
                             "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>Last"
                             "</Power_On></Device></VEK_usr_system_info>\n");
        std::string text = vek_test::read_file(settings());
        edit(text);
        vek_test::write_file(settings(), text);
    }

    std::string settings() const { return dir->file("usr/config/VEK_config.xml"); }
    bool tovan() const { return GetParam() == DRV_SERIES_TOVAN; }
};

TEST_P(Vxi11SyncCombine, SavedSyncAndCombineShowAtOnceAndHoldOverVxi11)
{
    save_and_edit("C1:BSWV AMP,2;:C2:BSWV AMP,6", [](std::string& text) {
        ASSERT_TRUE(replace_after(text, {"<sync>"}, "witch", "1")) << text;
        ASSERT_TRUE(replace_after(text, {"<sync>"}, "ch", "1")) << text;
        ASSERT_TRUE(replace_after(text, {"<ch_0>", "<wv_main>"}, "wave_combine_switch", "1")) << text;
    });
    start();
    std::map<std::string, std::string> st = fpga_state(*dir);
    EXPECT_EQ(st["sync_ch"], "1");
    EXPECT_EQ(st["sync_enabled"], "0");  // CH2's output is off
    EXPECT_EQ(st["ch0.combine"], "1");
    EXPECT_EQ(st["ch1.combine"], "0");
    EXPECT_NEAR(std::atof(st["combine_scale"].c_str()), 0.25, 1e-4);
    w("C2:OUTP ON");
    EXPECT_EQ(fpga_state(*dir)["sync_enabled"], "1");

    // A square carrier only where the series combines squares.
    w("C2:BSWV WVTP,SQUARE");
    EXPECT_EQ(q("C2:BSWV?").rfind(tovan() ? "C2:BSWV WVTP,SQUARE," : "C2:BSWV WVTP,SINE,", 0), 0u);
    EXPECT_EQ(q("SYST:ERR?"), kNoError);

    // The amplitudes' and the offsets' sums stay in the common range.
    w("C1:BSWV AMP,20");
    double a1 = field(q("C1:BSWV?"), "AMP");
    double a2 = field(q("C2:BSWV?"), "AMP");
    EXPECT_NEAR(a2, 6, 1e-9);
    EXPECT_NEAR(a1 + a2, 20, 1e-6);
    w("C1:BSWV AMP,2;:C2:BSWV OFST,3;:C1:BSWV OFST,5");
    double o1 = field(q("C1:BSWV?"), "OFST");
    double o2 = field(q("C2:BSWV?"), "OFST");
    EXPECT_NEAR(o2, 3, 1e-9);
    EXPECT_LT(o1, 5);
    EXPECT_NEAR(o1 + o2, 6, 1e-6);  // 10 V less half of the 8 V summed amplitude
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    ASSERT_NO_FATAL_FAILURE(wait_for_autosave());
    stop();

    // The keys on disk, and again in the FPGA after a restart.
    const std::string text = vek_test::read_file(settings());
    EXPECT_NE(text.find("<sync>\n    <witch>1</witch>\n    <ch>1</ch>"), std::string::npos) << text;
    start();
    st = fpga_state(*dir);
    EXPECT_EQ(st["sync_ch"], "1");
    EXPECT_EQ(st["ch0.combine"], "1");
    EXPECT_NEAR(std::atof(st["combine_scale"].c_str()), 2.0 / 8.0, 1e-4);
}

TEST_P(Vxi11SyncCombine, ASavedSyncTheCarrierCannotCarryStartsOff)
{
    save_and_edit("C1:BSWV FRQ,1234", [](std::string& text) {
        ASSERT_TRUE(replace_after(text, {"<sync>"}, "witch", "1")) << text;
        ASSERT_TRUE(replace_after(text, {"<ch_0>", "<bswv>"}, "wave_type", "noise")) << text;
        // Outside their domains: the values in force stay.
        ASSERT_TRUE(replace_after(text, {"<sync>"}, "ch", "5")) << text;
        ASSERT_TRUE(replace_after(text, {"<ch_1>", "<wv_main>"}, "wave_combine_switch", "7")) << text;
    });
    start();
    w("C1:OUTP ON");
    std::map<std::string, std::string> st = fpga_state(*dir);
    EXPECT_EQ(st["sync_ch"], "0");
    EXPECT_EQ(st["sync_enabled"], "0");
    EXPECT_EQ(st["ch1.combine"], "0");
    EXPECT_EQ(q("C1:BSWV?").rfind("C1:BSWV WVTP,NOISE,", 0), 0u);
    w("C2:BSWV FRQ,2000");
    ASSERT_NO_FATAL_FAILURE(wait_for_autosave());
    stop();
    const std::string text = vek_test::read_file(settings());
    EXPECT_NE(text.find("<sync>\n    <witch>0</witch>\n    <ch>0</ch>"), std::string::npos) << text;
    EXPECT_EQ(text.find("<wave_combine_switch>7<"), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Series, Vxi11SyncCombine, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
