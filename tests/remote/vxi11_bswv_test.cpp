// The basic-wave, harmonic and output commands of the built instrument over
// VXI-11 with the team's rpcgen client: replies per wave type, compound
// messages, unit suffixes, refusals in the error queue, what the simulated
// FPGA emits afterwards, and the settings across a restart. The port mapper
// is machine-wide: these tests run under the "rpcbind" resource lock.
#include <netinet/in.h>
#include <rpc/pmap_clnt.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "remote/vxi11_main.h"
#include "tests/support/app_dir.h"
#include "tests/support/vxi11_client.h"
#include "tests/support/vxi11_instrument.h"
#include "vxi11.h"

namespace {

using vek_test::instrument_process;
using vek_test::temp_app_dir;
using vek_test::vxi11_client_t;


double fpga_number(const temp_app_dir& dir, const std::string& key)
{
    return std::atof(vek_test::fpga_state(dir)[key].c_str());
}

// Runs "lxi scpi" against the local instrument; its standard output.
std::string run_lxi(const std::string& command)
{
    return vek_test::run_lxi({"scpi", "-a", "127.0.0.1", "-t", "5", command});
}

class Vxi11Bswv : public vek_test::vxi11_instrument_test<> {
protected:
    void SetUp() override { start(); }

    void TearDown() override { stop(); }

    // Points the port mapper at this instrument for a tool that looks it up.
    void claim_port_mapper()
    {
        std::string err = proc->stderr_text();
        size_t at = err.find("udp port ");
        int udp = at == std::string::npos ? 0 : std::atoi(err.c_str() + at + 9);
        pmap_unset(VXI11_DEVICE_CORE, VXI11_VERSION);
        pmap_set(VXI11_DEVICE_CORE, VXI11_VERSION, IPPROTO_TCP, port);
        pmap_set(VXI11_DEVICE_CORE, VXI11_VERSION, IPPROTO_UDP, udp);
    }

    double fpga(const std::string& key) { return fpga_number(*dir, key); }
};

// Every key of every wave type, set in one command and read back in full.
TEST_F(Vxi11Bswv, EveryKeyOfEveryWaveTypeSetsAndAnswers)
{
    struct wave_case {
        const char* set;
        const char* reply;
    };
    // Each case starts from the state the one before left (the offset and
    // the phase of the square stay for the ramp and the pulse).
    const wave_case cases[] = {
        {"C1:BSWV WVTP,SINE,FRQ,2000,AMP,2,OFST,0.5,PHSE,30",
         "C1:BSWV WVTP,SINE,FRQ,2000HZ,PERI,0.0005S,AMP,2V,AMPVRMS,0.707Vrms,AMPDBM,9.99869dBm,OFST,0.5V,"
         "HLEV,1.5V,LLEV,-0.5V,PHSE,30\n"},
        {"C1:BSWV WVTP,SQUARE,PERI,0.004,HLEV,1,LLEV,-3,DUTY,30,PHSE,90",
         "C1:BSWV WVTP,SQUARE,FRQ,250HZ,PERI,0.004S,AMP,4V,AMPVRMS,2Vrms,AMPDBM,19.0309dBm,OFST,-1V,"
         "HLEV,1V,LLEV,-3V,PHSE,90,DUTY,30\n"},
        {"C1:BSWV WVTP,RAMP,FRQ,100,AMPVRMS,1,SYM,25",
         "C1:BSWV WVTP,RAMP,FRQ,100HZ,PERI,0.01S,AMP,3.464V,AMPVRMS,1Vrms,AMPDBM,13.0103dBm,OFST,-1V,"
         "HLEV,0.732001V,LLEV,-2.732V,PHSE,90,SYM,25\n"},
        {"C1:BSWV WVTP,PULSE,FRQ,1000,AMPDBM,10,DUTY,40,RISE,1E-8,FALL,2E-8,DLY,1E-5",
         "C1:BSWV WVTP,PULSE,FRQ,1000HZ,PERI,0.001S,AMP,1.41421V,AMPVRMS,0.707107Vrms,AMPDBM,10dBm,OFST,-1V,"
         "HLEV,-0.292893V,LLEV,-1.70711V,DUTY,40,WIDTH,0.0004,RISE,1e-08S,FALL,2e-08S,DLY,1e-05\n"},
        {"C1:BSWV WIDTH,0.0001",
         "C1:BSWV WVTP,PULSE,FRQ,1000HZ,PERI,0.001S,AMP,1.41421V,AMPVRMS,0.707107Vrms,AMPDBM,10dBm,OFST,-1V,"
         "HLEV,-0.292893V,LLEV,-1.70711V,DUTY,10,WIDTH,0.0001,RISE,1e-08S,FALL,2e-08S,DLY,1e-05\n"},
        {"C1:BSWV WVTP,NOISE,STDEV,0.1,MEAN,0.2,BANDWIDTH,50MHZ",
         "C1:BSWV WVTP,NOISE,STDEV,0.1V,MEAN,0.2V,BANDSTATE,ON,BANDWIDTH,50000000HZ\n"},
        {"C1:BSWV BANDSTATE,OFF", "C1:BSWV WVTP,NOISE,STDEV,0.1V,MEAN,0.2V,BANDSTATE,OFF\n"},
        {"C1:BSWV WVTP,DC,OFST,1.5", "C1:BSWV WVTP,DC,OFST,1.5V\n"},
        {"C1:BSWV WVTP,ARB,FRQ,5000,AMP,1,OFST,0.25,PHSE,45",
         "C1:BSWV WVTP,ARB,FRQ,5000HZ,PERI,0.0002S,AMP,1V,OFST,0.25V,HLEV,0.75V,LLEV,-0.25V,PHSE,45\n"},
    };
    w("C1:OUTP LOAD,50");
    for (const wave_case& c : cases) {
        w(c.set);
        EXPECT_EQ(q("C1:BSWV?"), c.reply) << c.set;
        EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n") << c.set;
    }
    // Channel 2 answers with its own prefix and was not touched.
    EXPECT_EQ(q("C2:BSWV?").rfind("C2:BSWV WVTP,SINE,FRQ,1000HZ,", 0), 0u);
}

TEST_F(Vxi11Bswv, HarmonicsOfTheSineSetAndAnswer)
{
    EXPECT_EQ(q("C1:HARM?"), "C1:HARM HARMSTATE,OFF\n");
    w("C1:HARM HARMTYPE,ODD,HARMORDER,3,HARMAMP,0.1,HARMPHASE,10");
    EXPECT_EQ(q("C1:HARM?"),
              "C1:HARM HARMSTATE,ON,HARMTYPE,ODD,HARMORDER,3,HARMAMP,0.1V,HARMDBC,-32.04119983dBc,HARMPHASE,10\n");
    // The basic-wave command carries the harmonic keys as well.
    w("C1:BSWV HARMTYPE,ALL,HARMORDER,-2,HARMDBC,-20");
    EXPECT_EQ(q("C1:HARM?"),
              "C1:HARM HARMSTATE,ON,HARMTYPE,ALL,HARMORDER,2,HARMAMP,0.4V,HARMDBC,-20dBc,HARMPHASE,0\n");
    w("C1:HARM HARMSTATE,OFF");
    EXPECT_EQ(q("C1:HARMonic?"), "C1:HARM HARMSTATE,OFF\n");
    EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n");
    // Only a sine has harmonics: other wave types answer nothing and take none.
    w("C2:BSWV WVTP,SQUARE");
    w("C2:HARM HARMSTATE,ON");
    EXPECT_EQ(q("C2:HARM?"), "");
    w("C2:BSWV WVTP,SINE");
    EXPECT_EQ(q("C2:HARM?"), "C2:HARM HARMSTATE,OFF\n");
}

// Both channels in one message; the simulated FPGA emits what was set.
TEST_F(Vxi11Bswv, CompoundMessagesSetBothChannelsAndTheHardwareFollows)
{
    w("C1:BSWV WVTP,SQUARE,FRQ,2500,AMP,2,OFST,0.5;:C2:BSWV WVTP,RAMP,FRQ,300,AMP,1,OFST,-0.25");
    w("C1:OUTP ON;:C2:OUTP ON");
    EXPECT_EQ(q("C1:OUTP?"), "C1:OUTP ON,LOAD,HZ,PLRT,NOR\n");
    EXPECT_EQ(q("C2:OUTP?"), "C2:OUTP ON,LOAD,HZ,PLRT,NOR\n");
    EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n");
    std::map<std::string, std::string> st = fpga_state(*dir);
    EXPECT_EQ(st["ch0.wave_type"], "square");
    EXPECT_EQ(st["ch1.wave_type"], "ramp");
    EXPECT_NEAR(fpga("ch0.frequency"), 2500, 0.01);
    EXPECT_NEAR(fpga("ch1.frequency"), 300, 0.01);
    EXPECT_NEAR(fpga("ch0.amplitude"), 2, 0.01);
    EXPECT_NEAR(fpga("ch1.amplitude"), 1, 0.01);
    EXPECT_NEAR(fpga("ch0.offset"), 0.5, 0.01);
    EXPECT_NEAR(fpga("ch1.offset"), -0.25, 0.01);
    EXPECT_EQ(st["ch0.output_on"], "1");
    EXPECT_EQ(st["ch1.output_on"], "1");

    // A parameter list ends at its own command: C2's OFF is not C1's.
    w("C1:OUTP ON;:C2:OUTP OFF");
    EXPECT_EQ(q("C1:OUTP?"), "C1:OUTP ON,LOAD,HZ,PLRT,NOR\n");
    EXPECT_EQ(fpga_state(*dir)["ch1.output_on"], "0");
    // ON is tested first.
    w("C2:OUTP ON,OFF");
    EXPECT_EQ(fpga_state(*dir)["ch1.output_on"], "1");
}

TEST_F(Vxi11Bswv, UnitSuffixesScaleAndAWrongOneIsRefused)
{
    w("C1:OUTP ON;:C1:BSWV FRQ,1KHZ,AMP,500MV,OFST,-20MV");
    EXPECT_EQ(q("C1:BSWV?").rfind("C1:BSWV WVTP,SINE,FRQ,1000HZ,PERI,0.001S,AMP,0.5V,", 0), 0u);
    w("C1:BSWV PERI,2MS");
    EXPECT_EQ(q("C1:BSWV?").rfind("C1:BSWV WVTP,SINE,FRQ,500HZ,", 0), 0u);
    w("C1:BSWV FRQ,1E3");
    EXPECT_NEAR(fpga("ch0.frequency"), 1000, 0.01);
    EXPECT_NEAR(fpga("ch0.amplitude"), 0.5, 0.01);
    EXPECT_NEAR(fpga("ch0.offset"), -0.02, 0.001);
    EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n");

    // A suffix of another quantity or none of the table: that key stays,
    // the others apply.
    w("C1:BSWV FRQ,5V,AMP,3XV,OFST,0.1");
    EXPECT_EQ(q("C1:BSWV?"),
              "C1:BSWV WVTP,SINE,FRQ,1000HZ,PERI,0.001S,AMP,0.5V,AMPVRMS,0.17675Vrms,OFST,0.1V,HLEV,0.35V,"
              "LLEV,-0.15V,PHSE,0\n");
    EXPECT_EQ(q("SYST:ERR?").rfind("-131,Invalid suffix", 0), 0u);
    EXPECT_EQ(q("SYST:ERR?").rfind("-131,Invalid suffix", 0), 0u);
    EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n");
}

TEST_F(Vxi11Bswv, UnknownWordsAreRefusedAndChangeNothing)
{
    const std::string before = q("C1:BSWV?");
    const struct {
        const char* command;
        int errors;
    } refused[] = {
        {"C1:BSWV FOO,1", 1},
        {"C1:BSWV WVTP,TRIANGLE", 1},
        {"C1:BSWV WVTP", 1},
        {"C1:HARM HARMSTATE,YES", 1},
        {"C1:HARM HARMTYPE,FOO", 1},
        {"C1:HARM WVTP,SQUARE", 1},
        {"C1:OUTP PLRT,INVERT", 1},
        {"C1:OUTP LOAD,ABC", 1},
        {"C1:OUTP MAYBE", 1},
        {"C1:INVT MAYBE", 1},
        // A key without a value changes nothing and is no error.
        {"C1:BSWV FRQ", 0},
    };
    for (const auto& r : refused) {
        w(r.command);
        for (int n = 0; n < r.errors; ++n) {
            EXPECT_EQ(q("SYST:ERR?").rfind("-224,Illegal parameter value", 0), 0u) << r.command;
        }
        EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n") << r.command;
        EXPECT_EQ(q("C1:BSWV?"), before) << r.command;
        EXPECT_EQ(q("C1:HARM?"), "C1:HARM HARMSTATE,OFF\n") << r.command;
        EXPECT_EQ(q("C1:OUTP?"), "C1:OUTP OFF,LOAD,HZ,PLRT,NOR\n") << r.command;
        EXPECT_EQ(fpga_state(*dir)["ch0.output_on"], "0") << r.command;
    }
    EXPECT_NE(proc->stdout_text().find("WVTP parameter error!"), std::string::npos);

    // The other keys of a refused command still apply; a key that does not
    // fit the wave type is ignored; an out-of-range value is clamped.
    w("C1:BSWV FOO,1,STDEV,0.1,FRQ,100,FRQ,200");
    EXPECT_EQ(q("SYST:ERR?").rfind("-224,Illegal parameter value", 0), 0u);
    EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n");
    EXPECT_EQ(q("C1:BSWV?").rfind("C1:BSWV WVTP,SINE,FRQ,100HZ,", 0), 0u);
    w("C1:OUTP ON;:C1:BSWV FRQ,1E12");
    EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n");
    std::string clamped = q("C1:BSWV?");
    EXPECT_EQ(clamped.find("FRQ,1E12"), std::string::npos) << clamped;
    EXPECT_NEAR(fpga("ch0.frequency"), std::atof(clamped.c_str() + clamped.find("FRQ,") + 4), 1);
}

TEST_F(Vxi11Bswv, LoadPolarityAndInvert)
{
    const struct {
        const char* value;
        const char* reply;
    } loads[] = {
        {"HZ", "LOAD,HZ"},         {"75", "LOAD,75"},           {"30", "LOAD,50"},
        {"HIZ", "LOAD,HZ"},        {"0", "LOAD,50"},            {"-5", "LOAD,50"},
        {"100000", "LOAD,100000"}, {"999999", "LOAD,100000"},   {"1000000", "LOAD,HZ"},
        {"99999", "LOAD,99999"},   {"2000000", "LOAD,HZ"},      {"1KOHM", "LOAD,1000"},
    };
    for (const auto& l : loads) {
        w(std::string("C2:OUTP LOAD,") + l.value);
        EXPECT_EQ(q("C2:OUTP?"), std::string("C2:OUTP OFF,") + l.reply + ",PLRT,NOR\n") << l.value;
    }
    EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n");

    w("C1:OUTP ON,LOAD,50,PLRT,INVT");
    EXPECT_EQ(q("C1:OUTP?"), "C1:OUTP ON,LOAD,50,PLRT,INVT\n");
    EXPECT_EQ(q("C1:INVT?"), "C1:INVT ON\n");
    EXPECT_EQ(fpga_state(*dir)["ch0.inverted"], "1");
    w("C1:INVERT OFF");
    EXPECT_EQ(q("C1:OUTP?"), "C1:OUTP ON,LOAD,50,PLRT,NOR\n");
    // The channel-less form works on the current channel (the last one set).
    w("C2:OUTP PLRT,NOR");
    w("INVT ON");
    EXPECT_EQ(q("INVT?"), "C2:INVT ON\n");
    EXPECT_EQ(q("C1:INVT?"), "C1:INVT OFF\n");
    EXPECT_EQ(fpga_state(*dir)["ch1.inverted"], "1");
    EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n");
}

TEST_F(Vxi11Bswv, RegisteredFormsAndTheProductQuery)
{
    EXPECT_EQ(q("FIRST:TEST?"), "just do a test\n");
    w("C1:BaSic_WaVe WVTP,DC");
    EXPECT_EQ(q("C1:BASICWAVE?"), "C1:BSWV WVTP,DC,OFST,0V\n");
    EXPECT_EQ(q("C1:basic_wave?"), "C1:BSWV WVTP,DC,OFST,0V\n");
    w("c2:bswv wvtp,pulse");
    EXPECT_EQ(q("C2:BaSic_WaVe?").rfind("C2:BSWV WVTP,PULSE,", 0), 0u);
    EXPECT_EQ(q("PROD?"), "PROD MODEL,TOVANX,BAND,120MHZ\n");
    EXPECT_EQ(q("PROD band?"), "PROD BAND,120MHZ\n");
    EXPECT_EQ(q("PRODUCT MODEL?"), "PROD MODEL,TOVANX\n");
    EXPECT_EQ(q("PROD BAND?,MODEL?"), "PROD BAND,120MHZ\n");
    EXPECT_EQ(q("PROD"), "");
    EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n");
}

// The fixed key order: the wave type first, whatever the order in the list;
// the first of repeated keys; the last amplitude form of the order.
TEST_F(Vxi11Bswv, KeysApplyInTheirFixedOrder)
{
    const struct {
        const char* set;
        const char* reply_start;
        const char* reply_end;
    } cases[] = {
        {"C1:BSWV DUTY,30,WVTP,SQUARE", "C1:BSWV WVTP,SQUARE,FRQ,1000HZ,PERI,0.001S,AMP,4V,", ",PHSE,0,DUTY,30\n"},
        {"C1:BSWV WVTP,SINE,AMPVRMS,1,AMP,2", "C1:BSWV WVTP,SINE,FRQ,1000HZ,PERI,0.001S,AMP,2.82885V,AMPVRMS,1Vrms,", ",PHSE,0\n"},
        {"C1:BSWV FRQ,100,FRQ,200", "C1:BSWV WVTP,SINE,FRQ,100HZ,", ",PHSE,0\n"},
        // At high impedance AMPDBM does not apply and is not answered.
        {"C1:BSWV AMPDBM,10", "C1:BSWV WVTP,SINE,FRQ,100HZ,PERI,0.01S,AMP,2.82885V,AMPVRMS,1Vrms,OFST,0V,", ",PHSE,0\n"},
        // An empty value reads 0, which the model clamps to its minimum.
        {"C1:BSWV FRQ,,AMP,1", "C1:BSWV WVTP,SINE,FRQ,1e-06HZ,PERI,1e+06S,AMP,1V,", ",PHSE,0\n"},
    };
    for (const auto& c : cases) {
        w(c.set);
        std::string reply = q("C1:BSWV?");
        EXPECT_EQ(reply.rfind(c.reply_start, 0), 0u) << c.set << "\n" << reply;
        const std::string end = c.reply_end;
        EXPECT_TRUE(reply.size() > end.size() && reply.compare(reply.size() - end.size(), end.size(), end) == 0)
            << c.set << "\n" << reply;
    }
    EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n");
}

// A VISA-style client (lxi-tools) sees the same commands.
TEST_F(Vxi11Bswv, LxiSetsAndQueries)
{
    claim_port_mapper();
    run_lxi("C1:BSWV WVTP,RAMP,FRQ,2KHZ,SYM,75;:C1:OUTP ON");
    EXPECT_EQ(run_lxi("C1:BSWV?"), q("C1:BSWV?"));
    EXPECT_NE(q("C1:BSWV?").find("FRQ,2000HZ,"), std::string::npos);
    EXPECT_NE(q("C1:BSWV?").find(",SYM,75\n"), std::string::npos);
    EXPECT_EQ(run_lxi("C1:OUTP?"), "C1:OUTP ON,LOAD,HZ,PLRT,NOR\n");
    run_lxi("C1:BSWV WVTP,SAW");
    EXPECT_EQ(run_lxi("SYST:ERR?").rfind("-224,Illegal parameter value", 0), 0u);
    EXPECT_EQ(fpga_state(*dir)["ch0.wave_type"], "ramp");
    EXPECT_NEAR(fpga("ch0.frequency"), 2000, 0.01);
}

// The settings set remotely are saved by the autosave (its first pass runs
// a few seconds after the start) and are the settings of the next start.
TEST_F(Vxi11Bswv, SettingsSurviveARestart)
{
    w("C1:BSWV WVTP,SQUARE,FRQ,2500,AMP,2,OFST,0.5,DUTY,30;:C2:BSWV WVTP,NOISE,STDEV,0.2");
    w("C1:HARM HARMSTATE,ON");  // not a sine: not taken
    w("C1:OUTP LOAD,75,PLRT,INVT;:C2:OUTP LOAD,HZ");
    const std::string c1 = q("C1:BSWV?");
    const std::string c2 = q("C2:BSWV?");
    const std::string o1 = q("C1:OUTP?");
    // The file is written key by key: wait for the end of the save.
    ASSERT_NO_FATAL_FAILURE(wait_for_autosave());
    ASSERT_NE(vek_test::read_file(dir->file("usr/config/VEK_config.xml")).find("2500.000000"), std::string::npos);
    stop();
    // Power-on Last: the restart loads the settings saved before it.
    vek_test::write_file(dir->file("usr/config/VEK_usr_system_info.xml"),
                         "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>Last"
                         "</Power_On></Device></VEK_usr_system_info>\n");
    start();
    EXPECT_EQ(q("C1:BSWV?"), c1);
    EXPECT_EQ(q("C2:BSWV?"), c2);
    EXPECT_EQ(q("C1:OUTP?"), o1);
    EXPECT_EQ(q("C2:OUTP?"), "C2:OUTP OFF,LOAD,HZ,PLRT,NOR\n");
    // The output switch is not a saved setting: the hardware emits once on.
    w("C1:OUTP ON;:C2:OUTP ON");
    std::map<std::string, std::string> st = fpga_state(*dir);
    EXPECT_EQ(st["ch0.wave_type"], "square");
    EXPECT_EQ(st["ch1.wave_type"], "noise");
    EXPECT_NEAR(fpga("ch0.frequency"), 2500, 0.01);
}

}  // namespace
