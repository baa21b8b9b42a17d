// COUPling and MODE on the built instrument over VXI-11 with the team's
// rpcgen client: every key set and answered, switch precedence, deviation
// with ratio, tracking and the channel-2 commands while it is on, phase
// coupling against the phase mode, case, empty and unknown parameters, the
// menu updates, register 10 in the simulated FPGA, and the coupling keys on
// disk across restarts. The port mapper is machine-wide: these tests run
// under the "rpcbind" resource lock.
#include <netinet/in.h>
#include <rpc/pmap_clnt.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "remote/vxi11_main.h"
#include "tests/support/app_dir.h"
#include "tests/support/instrument_files.h"
#include "tests/support/vxi11_client.h"
#include "tests/support/vxi11_instrument.h"
#include "vxi11.h"

namespace {

using vek_test::fpga_state;
using vek_test::instrument_process;
using vek_test::replace_after;
using vek_test::start_serving;
using vek_test::temp_app_dir;
using vek_test::vxi11_client_t;

const char* const kNoError = "+0, No error\n";

class Vxi11Coupling : public vek_test::vxi11_instrument_test<> {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }
};

TEST_F(Vxi11Coupling, EveryKeySetsAndAnswersWithItsPrecedence)
{
    struct coup_case {
        const char* set;
        const char* reply;
        int errors;  // -224 queued
    };
    // Each case starts from the state the one before left.
    const coup_case cases[] = {
        {"", "COUP TRACE,OFF,FCOUP,OFF,PCOUP,OFF,ACOUP,OFF\n", 0},
        {"COUP FDEV,100", "COUP TRACE,OFF,FCOUP,OFF,PCOUP,OFF,ACOUP,OFF\n", 0},
        {"COUP FCOUP,ON,ACOUP,ON,FDEV,100", "COUP TRACE,OFF,FCOUP,ON,PCOUP,OFF,ACOUP,OFF,FDEV,100HZ\n", 0},
        {"coup acoup,on;:COUP ADEV,0.5", "COUP TRACE,OFF,FCOUP,ON,PCOUP,OFF,ACOUP,ON,FDEV,100HZ,ADEV,0.5V\n", 0},
        {"COUP FDEV,1KHZ,FRAT,2", "COUP TRACE,OFF,FCOUP,ON,PCOUP,OFF,ACOUP,ON,FRAT,2,ADEV,0.5V\n", 0},
        {"COUP PCOUP,ON,PDEV,30,ARAT,0.5",
         "COUP TRACE,OFF,FCOUP,ON,PCOUP,ON,ACOUP,ON,FRAT,2,PDEV,30,ARAT,0.5\n", 0},
        {"COUP PRAT,3", "COUP TRACE,OFF,FCOUP,ON,PCOUP,ON,ACOUP,ON,FRAT,2,PRAT,3,ARAT,0.5\n", 0},
        {"COUP", "COUP TRACE,OFF,FCOUP,ON,PCOUP,ON,ACOUP,ON,FRAT,2,PRAT,3,ARAT,0.5\n", 0},
        {"COUP FOO,1,FCOUP,YES,FDEV,ABC", "COUP TRACE,OFF,FCOUP,ON,PCOUP,ON,ACOUP,ON,FRAT,2,PRAT,3,ARAT,0.5\n", 3},
        {"COUP FCOUP,OFF;:COUP PCOUP,OFF;:COUP ACOUP,OFF", "COUP TRACE,OFF,FCOUP,OFF,PCOUP,OFF,ACOUP,OFF\n", 0},
    };
    for (const coup_case& c : cases) {
        size_t before = menu_updates();
        if (*c.set != '\0') {
            w(c.set);
        }
        EXPECT_EQ(q("COUP?"), c.reply) << c.set;
        EXPECT_EQ(q("COUPling?"), c.reply) << c.set;
        for (int i = 0; i < c.errors; ++i) {
            EXPECT_EQ(q("SYST:ERR?").rfind("-224,", 0), 0u) << c.set;
        }
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << c.set;
        // One menu update per COUP set command.
        size_t sets = *c.set == '\0' ? 0 : vek_test::count_of(c.set, ";") + 1;
        EXPECT_EQ(menu_updates(), before + sets) << c.set;
    }
}

TEST_F(Vxi11Coupling, CouplingReachesTheOtherChannelAndRegisterTen)
{
    std::map<std::string, std::string> st = fpga_state(*dir);
    EXPECT_EQ(st["en_reset_dds"], "1");  // phase-locked
    EXPECT_EQ(st["special_coupling"], "0");
    w("C2:BSWV FRQ,5000");
    w("COUP FCOUP,ON");  // deviation 0: equal frequencies
    EXPECT_EQ(q("C2:BSWV?").rfind("C2:BSWV WVTP,SINE,FRQ,1000HZ,", 0), 0u);
    st = fpga_state(*dir);
    EXPECT_EQ(st["special_coupling"], "1");
    EXPECT_EQ(st["en_reset_dds"], "0");
    w("COUP FDEV,250");
    w("C1:BSWV FRQ,2000");
    EXPECT_EQ(q("C2:BSWV?").rfind("C2:BSWV WVTP,SINE,FRQ,2250HZ,", 0), 0u);
    w("C2:BSWV FRQ,3250");  // the channel command makes CH2 current
    EXPECT_EQ(q("C1:BSWV?").rfind("C1:BSWV WVTP,SINE,FRQ,3000HZ,", 0), 0u);
    st = fpga_state(*dir);
    EXPECT_EQ(st["special_coupling"], "0");
    EXPECT_EQ(st["en_reset_dds"], "1");
    EXPECT_EQ(st["track_or_special_coupling"], "0");
    int resets = std::atoi(st["ch0.dds_resets"].c_str());
    w("C1:BSWV FRQ,1500");  // locked: CH1's phase reset inside the commit
    EXPECT_GT(std::atoi(fpga_state(*dir)["ch0.dds_resets"].c_str()), resets);
    w("MODE INDEPENDENT");
    st = fpga_state(*dir);
    EXPECT_EQ(st["en_reset_dds"], "0");
    resets = std::atoi(st["ch0.dds_resets"].c_str());
    w("C1:BSWV FRQ,1600");
    // Only the re-checks of CH1's modulation and burst, both off, restart its phase.
    const int off_modes = 2;
    EXPECT_EQ(std::atoi(fpga_state(*dir)["ch0.dds_resets"].c_str()), resets + off_modes);
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_F(Vxi11Coupling, TrackingAndTheChannelTwoCommands)
{
    w("C1:BSWV FRQ,2500,AMP,3;:C2:BSWV FRQ,100");
    w("COUP TRACE,ON,FCOUP,ON");
    EXPECT_EQ(q("COUP?"), "COUP TRACE,ON\n");
    EXPECT_EQ(q("C2:BSWV?").rfind("C2:BSWV WVTP,SINE,FRQ,2500HZ,PERI,0.0004S,AMP,3V,", 0), 0u);
    // A change to CH1 reaches CH2; the C2 commands do nothing.
    w("C1:BSWV FRQ,4000");
    w("C2:BSWV FRQ,100");
    EXPECT_EQ(q("C2:BSWV?").rfind("C2:BSWV WVTP,SINE,FRQ,4000HZ,", 0), 0u);
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    w("C1:OUTP ON");
    EXPECT_EQ(q("C2:OUTP?").rfind("C2:OUTP ON,", 0), 0u);
    for (const char* refused : {"C2:OUTP OFF", "C2:ARWV INDEX,2", "C2:INVT ON", "C2:INVERT ON"}) {
        w(refused);
        EXPECT_EQ(q("SYST:ERR?").rfind("-1,", 0), 0u) << refused;
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << refused;
    }
    EXPECT_EQ(q("C2:OUTP?").rfind("C2:OUTP ON,", 0), 0u);
    EXPECT_EQ(q("C2:ARWV?").rfind("C2:ARWV INDEX,", 0), 0u);
    // A channel-2 upload stores nothing and reports nothing.
    w(std::string("C2:WVDT WVNM,tracked,WAVEDATA,") + std::string("\x01\x02\x03\x04", 4));
    EXPECT_EQ(q("*OPC?"), "1\n");
    EXPECT_NE(::access(dir->file("usr/usr/tracked.bin").c_str(), F_OK), 0);
    EXPECT_EQ(q("C2:BSWV?").rfind("C2:BSWV WVTP,SINE,", 0), 0u);
    w("C1:INVT ON");  // the base channel's, replayed on CH2
    EXPECT_EQ(q("C1:INVT?"), "C1:INVT ON\n");
    EXPECT_EQ(q("C2:INVT?"), "C2:INVT ON\n");
    // Only the phase deviation is taken while tracking.
    w("COUP PDEV,90,FDEV,5,FRAT,2");
    w("C1:BSWV PHSE,10");
    std::string c2 = q("C2:BSWV?");
    EXPECT_NE(c2.find(",PHSE,100"), std::string::npos) << c2;
    w("COUP TRACE,OFF");
    EXPECT_EQ(q("COUP?"), "COUP TRACE,OFF,FCOUP,OFF,PCOUP,OFF,ACOUP,OFF\n");
    w("C2:OUTP OFF");
    EXPECT_EQ(q("C2:OUTP?").rfind("C2:OUTP OFF,", 0), 0u);
    EXPECT_EQ(q("C1:OUTP?").rfind("C1:OUTP ON,", 0), 0u);
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_F(Vxi11Coupling, PhaseCouplingFollowsThePhaseMode)
{
    EXPECT_EQ(q("MODE?"), "MODE PHASE-LOCKED\n");
    size_t before = menu_updates();
    w("MODE");  // an empty parameter changes nothing and asks for no update
    EXPECT_EQ(menu_updates(), before);
    w("MODE SOMETIMES");
    EXPECT_EQ(q("SYST:ERR?").rfind("-224,", 0), 0u);
    EXPECT_EQ(q("MODE?"), "MODE PHASE-LOCKED\n");
    w("COUP PCOUP,ON");
    EXPECT_EQ(q("COUP?"), "COUP TRACE,OFF,FCOUP,OFF,PCOUP,ON,ACOUP,OFF,PDEV,0\n");
    before = menu_updates();
    w("mode independent");
    EXPECT_EQ(menu_updates(), before + 1);
    EXPECT_EQ(q("MODE?"), "MODE INDEPENDENT\n");
    EXPECT_EQ(q("COUP?"), "COUP TRACE,OFF,FCOUP,OFF,PCOUP,OFF,ACOUP,OFF\n");
    w("COUP PCOUP,ON");  // not while independent
    EXPECT_EQ(q("COUP?"), "COUP TRACE,OFF,FCOUP,OFF,PCOUP,OFF,ACOUP,OFF\n");
    w("MODE PHASE-LOCKED;:COUP PCOUP,ON");
    EXPECT_EQ(q("MODE?"), "MODE PHASE-LOCKED\n");
    EXPECT_EQ(q("COUP?"), "COUP TRACE,OFF,FCOUP,OFF,PCOUP,ON,ACOUP,OFF,PDEV,0\n");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_F(Vxi11Coupling, KeysSurviveARestartAndOutOfDomainValuesKeepTheRest)
{
    w("COUP FCOUP,ON;:COUP FDEV,100;:COUP ACOUP,ON;:COUP ARAT,2;:MODE INDEPENDENT");
    const std::string coup = q("COUP?");
    ASSERT_EQ(coup, "COUP TRACE,OFF,FCOUP,ON,PCOUP,OFF,ACOUP,ON,FDEV,100HZ,ARAT,2\n");
    ASSERT_NO_FATAL_FAILURE(wait_for_autosave());
    const std::string path = dir->file("usr/config/VEK_config.xml");
    std::string text = vek_test::read_file(path);
    ASSERT_NE(text.find("<coupling>"), std::string::npos) << text;
    stop();
    // Power-on Last: each restart loads the settings saved before it.
    vek_test::write_file(dir->file("usr/config/VEK_usr_system_info.xml"),
                         "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>Last"
                         "</Power_On></Device></VEK_usr_system_info>\n");
    start();
    EXPECT_EQ(q("COUP?"), coup);
    EXPECT_EQ(q("MODE?"), "MODE INDEPENDENT\n");
    stop();

    // Out of their domains: the frequency deviation, the amplitude switch
    // and the channel mode; every other key is still taken.
    text = vek_test::read_file(path);
    ASSERT_TRUE(replace_after(text, {"<coupling>", "<frq>"}, "dev", "nan")) << text;
    ASSERT_TRUE(replace_after(text, {"<coupling>", "<amp>"}, "switch", "2")) << text;
    ASSERT_TRUE(replace_after(text, {"<mode_select>"}, "mode", "7")) << text;
    vek_test::write_file(path, text);
    start();
    EXPECT_EQ(q("COUP?"), "COUP TRACE,OFF,FCOUP,ON,PCOUP,OFF,ACOUP,OFF,FDEV,0HZ\n");
    EXPECT_EQ(q("MODE?"), "MODE PHASE-LOCKED\n");
    w("COUP ACOUP,ON");
    EXPECT_EQ(q("COUP?"), "COUP TRACE,OFF,FCOUP,ON,PCOUP,OFF,ACOUP,ON,FDEV,0HZ,ARAT,2\n");
}

}  // namespace
