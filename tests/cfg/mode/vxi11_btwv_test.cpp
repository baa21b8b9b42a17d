// BTWV on the built instrument over VXI-11 with the team's rpcgen client, on
// each series (the product id chooses it): the defaults, N-cycle, gated and
// infinite bursts, each trigger source with the items it brings, the silent
// clamps of period, delay and count, the order of the keys, noise and DC
// carriers, MTRIG, channel 2 while tracking, case, suffixes and unknown
// words, with the simulated FPGA's burst after each command; the burst keys
// on disk and the same answers after a restart. The port mapper is
// machine-wide: these tests run under the "rpcbind" resource lock.
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "drv/fpga/drv_instance_manage.h"
#include "tests/drv/drv_fixture.h"
#include "tests/support/app_dir.h"
#include "tests/support/instrument_files.h"
#include "tests/support/vxi11_instrument.h"

namespace {

using vek_test::fpga_state;
using vek_test::temp_app_dir;

const char* const kNoError = "+0, No error\n";
#define SINE_CARRIER ",CARR,WVTP,SINE,FRQ,1000HZ,AMP,4V,AMPVRMS,1.414Vrms,OFST,0V,PHSE,0\n"

class Vxi11Btwv : public vek_test::vxi11_instrument_test<::testing::TestWithParam<int>> {
protected:
    void SetUp() override
    {
        dir = std::make_unique<temp_app_dir>(true);
        ASSERT_TRUE(vek_test::set_product_id(*dir, drv_test::product_id(GetParam())));
        start();
        // The trigger output reaches the FPGA while the output is on.
        w("C1:OUTP ON;:C2:OUTP ON");
    }
    void TearDown() override { stop(); }

    bool tovan() const { return GetParam() == DRV_SERIES_TOVAN; }
    std::string burst(int ch, const char* field)
    {
        return fpga_state(*dir)["ch" + std::to_string(ch) + ".burst." + field];
    }
    // The reply's items before the carrier.
    std::string items(int ch)
    {
        std::string r = q(ch == 0 ? "C1:BTWV?" : "C2:BTWV?");
        size_t carr = r.find(",CARR,");
        return carr == std::string::npos ? r : r.substr(0, carr);
    }
};

TEST_P(Vxi11Btwv, DefaultsAndTheThreeKindsOfBurst)
{
    EXPECT_EQ(q("C1:BTWV?"), "C1:BTWV STATE,OFF\n");
    w("C1:BTWV STATE,ON");
    // The smaller series' minimum delay lies below the default; the larger's above it.
    const std::string dlay = tovan() ? "6.04035e-07S" : "5.21035e-07S";
    EXPECT_EQ(q("C1:BTWV?"),
              "C1:BTWV STATE,ON,PRD,0.01S,STPS,0,TRSR,INT,TRMD,OFF,TIME,1,DLAY," + dlay + ",GATE_NCYC,NCYC" SINE_CARRIER);
    EXPECT_EQ(burst(0, "run_mode"), "1");
    EXPECT_EQ(burst(0, "trigger_source"), "INT");
    EXPECT_NEAR(std::atof(burst(0, "rate").c_str()), 100, 1e-3);

    struct kind_case {
        const char* set;
        const char* reply;
        const char* run_mode;
        const char* source;
    };
    const kind_case kinds[] = {
        {"C1:BTWV TIME,5,TRMD,FALL,DLAY,1MS", "C1:BTWV STATE,ON,PRD,0.01S,STPS,0,TRSR,INT,TRMD,FALL,TIME,5,DLAY,0.001S,GATE_NCYC,NCYC",
         "1", "INT"},
        {"C1:BTWV GATE_NCYC,GATE,PLRT,POS", "C1:BTWV STATE,ON,PRD,0.01S,STPS,0,TRSR,INT,GATE_NCYC,GATE,PLRT,POS", "2", "INT"},
        // Back to N-cycle; TRSR runs before TIME, so INF ends with the external source.
        {"C1:BTWV GATE_NCYC,NCYC,TRSR,INT,TIME,INF", "C1:BTWV STATE,ON,STPS,0,TRSR,EXT,TIME,INF,DLAY,0.001S,GATE_NCYC,NCYC",
         "3", "EXT"},
        {"C1:BTWV EDGE,FALL", "C1:BTWV STATE,ON,STPS,0,TRSR,EXT,TIME,INF,DLAY,0.001S,EDGE,FALL,GATE_NCYC,NCYC", "3", "EXT"},
        // PRD needs the internal source: nothing changes.
        {"C1:BTWV PRD,0.5", "C1:BTWV STATE,ON,STPS,0,TRSR,EXT,TIME,INF,DLAY,0.001S,EDGE,FALL,GATE_NCYC,NCYC", "3", "EXT"},
        // The external source took the trigger output from the channel.
        {"C1:BTWV TIME,3,TRSR,MAN", "C1:BTWV STATE,ON,STPS,0,TRSR,MAN,TRMD,OFF,TIME,3,DLAY,0.001S,GATE_NCYC,NCYC", "1", "MAN"},
    };
    for (const kind_case& k : kinds) {
        w(k.set);
        EXPECT_EQ(items(0), k.reply) << k.set;
        EXPECT_EQ(burst(0, "run_mode"), k.run_mode) << k.set;
        EXPECT_EQ(burst(0, "trigger_source"), k.source) << k.set;
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << k.set;
    }
    EXPECT_EQ(burst(0, "cycles"), "3");
    EXPECT_EQ(burst(0, "trig_out"), "0");
    // MTRIG fires at once after TRSR.
    const int triggers = std::atoi(burst(0, "manual_triggers").c_str());
    w("C1:BTWV TRSR,MAN,MTRIG");
    EXPECT_EQ(std::atoi(burst(0, "manual_triggers").c_str()), triggers + 1);
    // A gated burst has no manual trigger.
    w("C1:BTWV TRSR,INT,GATE_NCYC,GATE;:C1:BTWV TRSR,MAN");
    EXPECT_EQ(items(0), "C1:BTWV STATE,ON,PRD,0.01S,STPS,0,TRSR,INT,GATE_NCYC,GATE,PLRT,POS");
    w("C1:BTWV STATE,OFF");
    EXPECT_EQ(q("C1:BTWV?"), "C1:BTWV STATE,OFF\n");
    EXPECT_EQ(burst(0, "run_mode"), "0");
}

TEST_P(Vxi11Btwv, SilentClampsCarriersAndWords)
{
    w("C1:BTWV STATE,ON,PRD,2000,TIME,0,DLAY,0,STPS,90");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    const std::string min_delay = tovan() ? "6.04035e-07S" : "2.65259e-07S";
    EXPECT_EQ(items(0), "C1:BTWV STATE,ON,PRD,1000S,STPS,90,TRSR,INT,TRMD,OFF,TIME,1,DLAY," + min_delay + ",GATE_NCYC,NCYC");
    EXPECT_EQ(burst(0, "delay_ticks"), "0");
    EXPECT_EQ(burst(0, "start_address"), "4096");
    // Suffixes, a count's integer part, lower case; a period below the minimum.
    w("c1:btwv prd,500ms,time,2.5,dlay,2ms");
    EXPECT_EQ(items(0), "C1:BTWV STATE,ON,PRD,0.5S,STPS,90,TRSR,INT,TRMD,OFF,TIME,2,DLAY,0.002S,GATE_NCYC,NCYC");
    w("C1:BTWV PRD,1US");
    EXPECT_EQ(items(0), "C1:BTWV STATE,ON,PRD,0.00200099S,STPS,90,TRSR,INT,TRMD,OFF,TIME,2,DLAY,0.002S,GATE_NCYC,NCYC");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    // Unknown words queue -224 and leave their key; the other keys apply.
    const std::string before = items(0);
    w("C1:BTWV TRSR,FOO,BOGUS,1,GATE_NCYC,BOTH,TIME,4");
    expect_errors("unknown words", -224, 3);
    EXPECT_EQ(items(0), "C1:BTWV STATE,ON,PRD,0.00400099S,STPS,90,TRSR,INT,TRMD,OFF,TIME,4,DLAY,0.002S,GATE_NCYC,NCYC");
    w("C1:BTWV STATE,YES;:C1:BTWV PRD,5V");
    EXPECT_EQ(q("SYST:ERR?").rfind("-224,", 0), 0u);
    EXPECT_EQ(q("SYST:ERR?").rfind("-131,", 0), 0u);
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    // A key that does not apply now stays silent.
    w("C1:BTWV PLRT,POS,EDGE,RISE");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    EXPECT_NE(before, items(0));

    // A noise carrier: gated, only the polarity item.
    w("C1:BTWV CARR,WVTP,NOISE");
    EXPECT_EQ(items(0), "C1:BTWV STATE,ON,PLRT,NEG");
    EXPECT_EQ(burst(0, "run_mode"), "2");
    // A DC carrier ends the burst, and STATE,ON does nothing with it.
    w("C1:BTWV CARR,WVTP,DC;:C1:BTWV STATE,ON");
    EXPECT_EQ(q("C1:BTWV?").rfind("C1:BTWV STATE,OFF", 0), 0u);
    EXPECT_EQ(burst(0, "run_mode"), "0");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_P(Vxi11Btwv, ChannelTwoWhileTrackingAndTheKeysAcrossARestart)
{
    w("C1:BTWV STATE,ON,TIME,7;:C2:BTWV STATE,ON,TRMD,RISE");
    w("COUP TRACE,ON");
    const std::string c2 = items(1);
    w("C2:BTWV TIME,9");
    EXPECT_EQ(q("SYST:ERR?").rfind(kNoError, 0), std::string::npos);
    EXPECT_EQ(items(1), c2);
    // Channel 1's changes reach channel 2; its trigger output stays its own.
    w("C1:BTWV TIME,9");
    EXPECT_EQ(items(1), "C2:BTWV STATE,ON,PRD,0.01S,STPS,0,TRSR,INT,TRMD,RISE,TIME,9,DLAY," +
                            std::string(tovan() ? "6.04035e-07S" : "5.21035e-07S") + ",GATE_NCYC,NCYC");
    EXPECT_EQ(burst(1, "cycles"), "9");
    w("COUP TRACE,OFF");
    w("C1:BTWV GATE_NCYC,GATE,PLRT,POS;:C2:BTWV TRSR,EXT,EDGE,FALL,TIME,INF");
    const std::string c1 = q("C1:BTWV?");
    const std::string c2_after = q("C2:BTWV?");
    ASSERT_NO_FATAL_FAILURE(wait_for_autosave());
    stop();
    const std::string saved = vek_test::read_file(dir->file("usr/config/VEK_config.xml"));
    for (const char* element : {"<ncycles_gated>1</ncycles_gated>", "<polarity>1</polarity>", "<cycles>9</cycles>",
                                "<cycles_mode>1</cycles_mode>", "<edge>1</edge>", "<period>0.010000</period>"}) {
        EXPECT_NE(saved.find(element), std::string::npos) << element;
    }
    // Power-on Last: the start loads the settings saved before it.
    vek_test::write_file(dir->file("usr/config/VEK_usr_system_info.xml"),
                         "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>Last"
                         "</Power_On></Device></VEK_usr_system_info>\n");
    start();
    EXPECT_EQ(q("C1:BTWV?"), c1);
    EXPECT_EQ(q("C2:BTWV?"), c2_after);
    EXPECT_EQ(burst(0, "run_mode"), "2");
    EXPECT_EQ(burst(1, "run_mode"), "3");
    EXPECT_EQ(burst(1, "trigger_source"), "EXT");
}

INSTANTIATE_TEST_SUITE_P(Series, Vxi11Btwv, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(p.param == DRV_SERIES_TOVAN ? "Tovan" : "Mirel");
                         });

}  // namespace
