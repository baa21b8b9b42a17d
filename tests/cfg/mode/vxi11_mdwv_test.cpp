// MDWV with its carrier section on the built instrument over VXI-11 with
// the team's rpcgen client: every type and source with the conditional
// query items, STATE against run modes and carriers that cannot be
// modulated, PWM through a pulse carrier, CARR keeping or ending
// modulation, FRQ around CARR, compound messages for both channels, case,
// suffixes, unknown words and the error queue, channel 2 refused while
// tracking and channel 1 replayed on it, the simulated FPGA's modulation
// after each command, the red error line of an unknown source word, and
// the same answers after a restart. The port mapper is machine-wide: these
// tests run under the "rpcbind" resource lock.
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
#define SINE_CARRIER ",CARR,WVTP,SINE,FRQ,1000HZ,AMP,4V,AMPVRMS,1.414Vrms,OFST,0V,PHSE,0\n"

class Vxi11Mdwv : public vek_test::vxi11_instrument_test<> {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    void start()
    {
        vxi11_instrument_test::start();
        if (HasFatalFailure()) {
            return;
        }
        // The modulation reaches the FPGA while the output is on.
        w("C1:OUTP ON;:C2:OUTP ON");
    }
};

// The modulation the simulated FPGA holds for the channel: "type source".
std::string fpga_mod(const temp_app_dir& dir, int ch)
{
    std::map<std::string, std::string> st = fpga_state(dir);
    const std::string p = "ch" + std::to_string(ch) + ".mod.";
    return st[p + "type"] + " " + st[p + "source"];
}

double fpga_mod_number(const temp_app_dir& dir, int ch, const char* field)
{
    return std::atof(fpga_state(dir)["ch" + std::to_string(ch) + ".mod." + field].c_str());
}

struct mdwv_case {
    const char* set;
    const char* reply;  // of C1:MDWV?
    const char* fpga;   // the FPGA's channel-1 modulation, "type source"
    int errors = 0;     // -224 queued
};

TEST_F(Vxi11Mdwv, EveryTypeAndSourceSetsAndAnswersItsItems)
{
    // Each case starts from the state the one before left.
    const mdwv_case cases[] = {
        {"", "C1:MDWV STATE,OFF\n", "off internal"},
        {"C1:MDWV AM,FRQ,100", "C1:MDWV STATE,OFF\n", "off internal"},
        {"C1:MDWV AM,STATE,ON", "C1:MDWV STATE,ON,AM,MDSP,SINE,SRC,INT,FRQ,100HZ,DEPTH,100" SINE_CARRIER, "AM internal"},
        {"C1:MDWV AM,FRQ,120,DEPTH,80,MDSP,SQUARE",
         "C1:MDWV STATE,ON,AM,MDSP,SQUARE,SRC,INT,FRQ,120HZ,DEPTH,80" SINE_CARRIER, "AM internal"},
        {"C1:MDWV FM,DEVI,500,FRQ,50HZ,MDSP,NOISE", "C1:MDWV STATE,ON,FM,MDSP,NOISE,SRC,INT,DEVI,500HZ" SINE_CARRIER,
         "FM internal"},
        {"C1:MDWV PM,DEVI,45,MDSP,TRIANGLE", "C1:MDWV STATE,ON,PM,MDSP,TRIANGLE,SRC,INT,FRQ,100HZ,DEVI,45" SINE_CARRIER,
         "PM internal"},
        {"C1:MDWV ASK,KFRQ,200", "C1:MDWV STATE,ON,ASK,SRC,INT,KFRQ,200HZ" SINE_CARRIER, "ASK internal"},
        {"C1:MDWV FSK,KFRQ,300,HFRQ,2000", "C1:MDWV STATE,ON,FSK,SRC,INT,KFRQ,300HZ,HFRQ,2000HZ" SINE_CARRIER,
         "FSK internal"},
        // The PSK rate is the model's nearest; FRQ is taken though not shown.
        {"C1:MDWV PSK,KFRQ,400,PLRT,NEG,FRQ,70", "C1:MDWV STATE,ON,PSK,SRC,INT,KFRQ,333.3333333HZ,PLRT,NEG" SINE_CARRIER,
         "PSK internal"},
        {"C1:MDWV DSBAM,MDSP,UPRAMP", "C1:MDWV STATE,ON,DSBAM,MDSP,UPRAMP,SRC,INT,FRQ,100HZ" SINE_CARRIER,
         "DSB_AM internal"},
        // Each type keeps its own source; DEPTH needs INT, KFRQ not EXT.
        {"C1:MDWV AM,SRC,EXT,DEPTH,50", "C1:MDWV STATE,ON,AM,SRC,EXT" SINE_CARRIER, "AM external"},
        {"C1:MDWV FSK,SRC,EXT,KFRQ,900,HFRQ,3000", "C1:MDWV STATE,ON,FSK,SRC,EXT,HFRQ,3000HZ" SINE_CARRIER,
         "FSK external"},
        {"C1:MDWV FSK,SRC,INT", "C1:MDWV STATE,ON,FSK,SRC,INT,KFRQ,300HZ,HFRQ,3000HZ" SINE_CARRIER, "FSK internal"},
        {"C1:MDWV AM", "C1:MDWV STATE,ON,AM,SRC,EXT" SINE_CARRIER, "AM external"},
        {"C1:MDWV AM,SRC,INT,DEPTH,40,MDSP,DNRAMP",
         "C1:MDWV STATE,ON,AM,MDSP,DNRAMP,SRC,INT,FRQ,120HZ,DEPTH,40" SINE_CARRIER, "AM internal"},
        // PWM is not chosen by its word, and DEVI does not apply to AM.
        {"C1:MDWV PWM,DEVI,0.0001", "C1:MDWV STATE,ON,AM,MDSP,DNRAMP,SRC,INT,FRQ,120HZ,DEPTH,40" SINE_CARRIER,
         "AM internal"},
        {"C1:MDWV STATE,OFF", "C1:MDWV STATE,OFF\n", "off internal"},
        // STATE,ON,FM: the first field is STATE, so FM stands in a key's place.
        {"C1:MDWV STATE,ON,FM", "C1:MDWV STATE,ON,AM,MDSP,DNRAMP,SRC,INT,FRQ,120HZ,DEPTH,40" SINE_CARRIER,
         "AM internal", 1},
    };
    for (const mdwv_case& c : cases) {
        size_t before = menu_updates();
        if (*c.set != '\0') {
            w(c.set);
        }
        EXPECT_EQ(q("C1:MDWV?"), c.reply) << c.set;
        for (int i = 0; i < c.errors; ++i) {
            EXPECT_EQ(q("SYST:ERR?").rfind("-224,", 0), 0u) << c.set;
        }
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << c.set;
        EXPECT_EQ(fpga_mod(*dir, 0), c.fpga) << c.set;
        EXPECT_EQ(menu_updates(), before + (*c.set != '\0' ? 1 : 0)) << c.set;
    }
    EXPECT_EQ(q("C1:MoDulateWaVe?"), q("C1:MDWV?"));
    EXPECT_EQ(q("C2:MDWV?"), "C2:MDWV STATE,OFF\n");
}

TEST_F(Vxi11Mdwv, StateOnCarriersAndRunModes)
{
    // A pulse carrier modulates by PWM only; DEVI is its width deviation.
    w("C1:BSWV WVTP,PULSE");
    w("C1:MDWV STATE,ON");
    const std::string pulse = ",CARR,WVTP,PULSE,FRQ,1000HZ,AMP,4V,AMPVRMS,2Vrms,OFST,0V,DUTY,20,RISE,6e-09S,FALL,6e-09S,DLY,0\n";
    EXPECT_EQ(q("C1:MDWV?"), "C1:MDWV STATE,ON,PWM,MDSP,SINE,SRC,INT,FRQ,100HZ,DEVI,0.00019S" + pulse);
    w("C1:MDWV PWM,DEVI,0.0001");
    EXPECT_EQ(q("C1:MDWV?"), "C1:MDWV STATE,ON,PWM,MDSP,SINE,SRC,INT,FRQ,100HZ,DEVI,0.0001S" + pulse);
    EXPECT_EQ(fpga_mod(*dir, 0), "PWM internal");
    EXPECT_NEAR(fpga_mod_number(*dir, 0, "depth"), 0.0001, 1e-7);
    EXPECT_EQ(q("C1:MDWV?").find("WIDTH"), std::string::npos);

    // STATE,OFF ends modulation whatever the carrier.
    w("C1:MDWV STATE,OFF");
    EXPECT_EQ(q("C1:MDWV?"), "C1:MDWV STATE,OFF\n");
    EXPECT_EQ(fpga_mod(*dir, 0), "off internal");

    // Noise and DC carriers ignore STATE.
    for (const char* wave : {"NOISE", "DC"}) {
        w(std::string("C1:BSWV WVTP,") + wave);
        w("C1:MDWV AM,STATE,ON");
        EXPECT_EQ(q("C1:MDWV?"), "C1:MDWV STATE,OFF\n") << wave;
        EXPECT_EQ(fpga_mod(*dir, 0), "off internal") << wave;
    }

    // With harmonics on only STATE,ON is ignored.
    w("C1:BSWV WVTP,SINE");
    w("C1:MDWV STATE,ON");
    ASSERT_EQ(q("C1:MDWV?").rfind("C1:MDWV STATE,ON,", 0), 0u);
    w("C1:HARM HARMSTATE,ON");
    w("C1:MDWV STATE,OFF");
    EXPECT_EQ(q("C1:MDWV?"), "C1:MDWV STATE,OFF\n");
    w("C1:MDWV STATE,ON");
    EXPECT_EQ(q("C1:MDWV?"), "C1:MDWV STATE,OFF\n");
    w("C1:HARM HARMSTATE,OFF");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_F(Vxi11Mdwv, CarrierKeysKeepOrEndModulation)
{
    w("C1:MDWV AM,STATE,ON,FRQ,100");
    // FRQ before CARR is the modulation's, the first after it the carrier's.
    w("C1:MDWV AM,FRQ,150,CARR,WVTP,SQUARE,FRQ,2000,AMP,2,DUTY,30,FRQ,9000");
    EXPECT_EQ(q("C1:MDWV?"), "C1:MDWV STATE,ON,AM,MDSP,SINE,SRC,INT,FRQ,150HZ,DEPTH,100,CARR,WVTP,SQUARE,FRQ,2000HZ,"
                             "AMP,2V,AMPVRMS,1Vrms,OFST,0V,PHSE,0,DUTY,30\n");
    EXPECT_EQ(fpga_mod(*dir, 0), "AM internal");
    EXPECT_NEAR(fpga_mod_number(*dir, 0, "frequency"), 150, 1e-3);
    // Only the carrier's.
    w("C1:MDWV AM,CARR,WVTP,SINE,FRQ,1000");
    EXPECT_EQ(q("C1:MDWV?"), "C1:MDWV STATE,ON,AM,MDSP,SINE,SRC,INT,FRQ,150HZ,DEPTH,100,CARR,WVTP,SINE,FRQ,1000HZ,"
                             "AMP,2V,AMPVRMS,0.707Vrms,OFST,0V,PHSE,0\n");
    // Without CARR no carrier key applies.
    w("C1:MDWV AM,AMP,3");
    EXPECT_EQ(q("C1:BSWV?"), "C1:BSWV WVTP,SINE,FRQ,1000HZ,PERI,0.001S,AMP,2V,AMPVRMS,0.707Vrms,OFST,0V,HLEV,1V,"
                             "LLEV,-1V,PHSE,0\n");
    // A key before CARR still counts for the carrier.
    w("C1:MDWV AMP,3,CARR");
    EXPECT_EQ(q("C1:BSWV?"), "C1:BSWV WVTP,SINE,FRQ,1000HZ,PERI,0.001S,AMP,3V,AMPVRMS,1.0605Vrms,OFST,0V,HLEV,1.5V,"
                             "LLEV,-1.5V,PHSE,0\n");
    // A noise carrier ends modulation; the carrier changes while it is off too.
    w("C1:MDWV CARR,WVTP,NOISE");
    EXPECT_EQ(q("C1:MDWV?"), "C1:MDWV STATE,OFF\n");
    EXPECT_EQ(fpga_mod(*dir, 0), "off internal");
    w("C1:MDWV AM,FRQ,500,CARR,WVTP,RAMP,SYM,20");
    EXPECT_EQ(q("C1:MDWV?"), "C1:MDWV STATE,OFF\n");
    EXPECT_EQ(q("C1:BSWV?"), "C1:BSWV WVTP,RAMP,FRQ,1000HZ,PERI,0.001S,AMP,3V,AMPVRMS,0.866051Vrms,OFST,0V,HLEV,1.5V,"
                             "LLEV,-1.5V,PHSE,0,SYM,20\n");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_F(Vxi11Mdwv, CaseSuffixesUnknownWordsAndCompoundMessages)
{
    w("c1:mdwv am,state,on,frq,1khz;:C2:MDWV FM,STATE,ON;:C2:MDWV FM,DEVI,0.5KHZ");
    EXPECT_EQ(q("C1:MDWV?"), "C1:MDWV STATE,ON,AM,MDSP,SINE,SRC,INT,FRQ,1000HZ,DEPTH,100" SINE_CARRIER);
    EXPECT_EQ(q("C2:MDWV?"), "C2:MDWV STATE,ON,FM,MDSP,SINE,SRC,INT,FRQ,100HZ,DEVI,500HZ" SINE_CARRIER);
    EXPECT_EQ(fpga_mod(*dir, 1), "FM internal");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    const std::string c1 = q("C1:MDWV?");
    struct error_case {
        const char* set;
        int code;
        int count;
    };
    // Each leaves channel 1 as it was.
    const error_case errors[] = {
        {"C1:MDWV AM,FRQ,5V", -131, 1},
        {"C1:MDWV AM,FOO,1", -224, 1},
        {"C1:MDWV AM, FRQ,300", -224, 1},
        {"C1:MDWV AM,MDSP,BLOB,SRC,XYZ", -224, 2},
        {"C1:MDWV STATE,YES", -224, 1},
        {"C1:MDWV AM,DEPTH,ABC", -224, 1},
        {"C1:MDWV AM,CARR,WVTP,TRIANGLE", -224, 1},
        {"C1:MDWV AM,CARR,PERI,0.001", -224, 1},
    };
    for (const error_case& e : errors) {
        w(e.set);
        expect_errors(e.set, e.code, e.count);
        EXPECT_EQ(q("C1:MDWV?"), c1) << e.set;
    }
    // A known key that does not apply now stays silent.
    w("C1:MDWV AM,KFRQ,100,HFRQ,100,PLRT,POS,DEVI,5");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    EXPECT_EQ(q("C1:MDWV?"), c1);
}

TEST_F(Vxi11Mdwv, TrackingRefusesChannelTwoAndReplaysChannelOne)
{
    w("C1:MDWV AM,STATE,ON,FRQ,100");
    w("COUP TRACE,ON");
    const std::string c2 = q("C2:MDWV?");
    ASSERT_EQ(c2.rfind("C2:MDWV STATE,ON,AM,", 0), 0u) << c2;
    w("C2:MDWV STATE,OFF");
    EXPECT_EQ(q("SYST:ERR?").rfind("-1,", 0), 0u);
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    EXPECT_EQ(q("C2:MDWV?"), c2);
    EXPECT_EQ(fpga_mod(*dir, 1), "AM internal");
    w("C1:MDWV AM,FRQ,222,DEPTH,60");
    EXPECT_EQ(q("C2:MDWV?"), "C2:MDWV STATE,ON,AM,MDSP,SINE,SRC,INT,FRQ,222HZ,DEPTH,60" SINE_CARRIER);
    EXPECT_NEAR(fpga_mod_number(*dir, 1, "frequency"), 222, 1e-3);
    EXPECT_NEAR(fpga_mod_number(*dir, 1, "depth"), 60, 0.01);
    w("COUP TRACE,OFF");
}

TEST_F(Vxi11Mdwv, TheSameAnswersAfterARestart)
{
    w("C1:MDWV FSK,STATE,ON;:C1:MDWV FSK,KFRQ,300,HFRQ,2500;:C2:MDWV PSK,STATE,ON;:C2:MDWV PSK,KFRQ,50,PLRT,NEG");
    const std::string c1 = q("C1:MDWV?");
    const std::string c2 = q("C2:MDWV?");
    ASSERT_EQ(c1.rfind("C1:MDWV STATE,ON,FSK,", 0), 0u) << c1;
    ASSERT_EQ(c2.rfind("C2:MDWV STATE,ON,PSK,", 0), 0u) << c2;
    ASSERT_NO_FATAL_FAILURE(wait_for_autosave());
    stop();
    vek_test::write_file(dir->file("usr/config/VEK_usr_system_info.xml"),
                         "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>Last"
                         "</Power_On></Device></VEK_usr_system_info>\n");
    start();
    EXPECT_EQ(q("C1:MDWV?"), c1);
    EXPECT_EQ(q("C2:MDWV?"), c2);
    EXPECT_EQ(fpga_mod(*dir, 0), "FSK internal");
    EXPECT_EQ(fpga_mod(*dir, 1), "PSK internal");
}

TEST_F(Vxi11Mdwv, UnknownSourceWordPrintsTheRedErrorLine)
{
    w("C1:MDWV AM,STATE,ON");
    w("C1:MDWV AM,SRC,XYZ");
    expect_errors("C1:MDWV AM,SRC,XYZ", -224, 1);
    const std::string out = proc->stdout_text();
    const std::string head = "\33[31mError[module:\33[0mSCPI\33[31m func:\33[0msrc_set_cmd\33[31m line:\33[0m";
    const size_t at = out.find(head);
    ASSERT_NE(at, std::string::npos) << out;
    // The five-digit source line, then the detail.
    const std::string tail = "\33[31m]:: \33[0m Get mod_source = strValue=\"XYZ\".\n";
    EXPECT_EQ(out.compare(at + head.size() + 5, tail.size(), tail), 0) << out.substr(at);
}

}  // namespace
