// SWWV with its carrier section on the built instrument over VXI-11 with
// the team's rpcgen client: defaults, the silent clamps of start, stop and
// time, the effects of the key order, each source with its items, mode and
// direction, MTRIG, carriers that cannot sweep, STATE,OFF ending another
// mode, channel 2 while tracking, unknown words and the error queue, the
// simulated FPGA's sweep and profile after each command, and the keys on
// disk across a restart. The port mapper is machine-wide: these tests run
// under the "rpcbind" resource lock.
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/app_dir.h"
#include "tests/support/instrument_files.h"
#include "tests/support/vxi11_instrument.h"

namespace {

using vek_test::fpga_state;

const char* const kNoError = "+0, No error\n";
#define SINE_CARRIER(frq) ",CARR,WVTP,SINE,FRQ," frq "HZ,AMP,4V,AMPVRMS,1.414Vrms,OFST,0V,PHSE,0\n"
#define DEFAULTS "TIME,1S,STOP,1500HZ,START,500HZ,TRSR,INT,TRMD,OFF,SWMD,LINE,DIR,UP"

class Vxi11Swwv : public vek_test::vxi11_instrument_test<> {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    void start()
    {
        vxi11_instrument_test::start();
        if (HasFatalFailure()) {
            return;
        }
        // The sweep reaches the FPGA with the output on.
        w("C1:OUTP ON;:C2:OUTP ON");
    }

    // The channel's sweep field in the simulated FPGA's state file.
    std::string fpga(int ch, const char* field) { return fpga_state(*dir)["ch" + std::to_string(ch) + ".sweep." + field]; }
    double fpga_number(int ch, const char* field) { return std::atof(fpga(ch, field).c_str()); }
    std::vector<int16_t> profile(int ch)
    {
        std::string bytes = vek_test::read_file(dir->file("sim/fpga/ch" + std::to_string(ch) + "_sweep_profile.bin"));
        std::vector<int16_t> out(bytes.size() / 2);
        for (size_t i = 0; i < out.size(); ++i) {
            out[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
        }
        return out;
    }
};

struct swwv_case {
    const char* set;
    const char* reply;  // of C1:SWWV?
};

TEST_F(Vxi11Swwv, SetsClampsAndKeyOrder)
{
    // Each case starts from the state the one before left.
    const swwv_case cases[] = {
        {"", "C1:SWWV STATE,OFF\n"},
        {"C1:SWWV TIME,2", "C1:SWWV STATE,OFF\n"},
        {"C1:SWWV STATE,ON", "C1:SWWV STATE,ON,TIME,2S,STOP,1500HZ,START,500HZ,TRSR,INT,TRMD,OFF,SWMD,LINE,DIR,UP"
                             SINE_CARRIER("1000")},
        // STATE first, then START before STOP: the carrier ends at the midpoint.
        {"C1:SWWV STATE,ON,START,100,STOP,200",
         "C1:SWWV STATE,ON,TIME,2S,STOP,200HZ,START,100HZ,TRSR,INT,TRMD,OFF,SWMD,LINE,DIR,UP" SINE_CARRIER("150")},
        {"C1:SWWV TIME,1000", "C1:SWWV STATE,ON,TIME,500S,STOP,200HZ,START,100HZ,TRSR,INT,TRMD,OFF,SWMD,LINE,DIR,UP"
                              SINE_CARRIER("150")},
        {"C1:SWWV TIME,0", "C1:SWWV STATE,ON,TIME,0.001S,STOP,200HZ,START,100HZ,TRSR,INT,TRMD,OFF,SWMD,LINE,DIR,UP"
                           SINE_CARRIER("150")},
        // A new start above the old stop is clamped to it before the stop moves.
        {"C1:SWWV STOP,5000,START,3000",
         "C1:SWWV STATE,ON,TIME,0.001S,STOP,5000HZ,START,200HZ,TRSR,INT,TRMD,OFF,SWMD,LINE,DIR,UP" SINE_CARRIER("2600")},
        {"C1:SWWV START,3000", "C1:SWWV STATE,ON,TIME,0.001S,STOP,5000HZ,START,3000HZ,TRSR,INT,TRMD,OFF,SWMD,LINE,DIR,UP"
                               SINE_CARRIER("4000")},
        {"C1:SWWV STOP,10", "C1:SWWV STATE,ON,TIME,0.001S,STOP,3000HZ,START,3000HZ,TRSR,INT,TRMD,OFF,SWMD,LINE,DIR,UP"
                            SINE_CARRIER("3000")},
        // Suffixes and case.
        {"c1:swwv start,1khz,stop,0.002MHZ,time,20ms",
         "C1:SWWV STATE,ON,TIME,0.02S,STOP,2000HZ,START,1000HZ,TRSR,INT,TRMD,OFF,SWMD,LINE,DIR,UP" SINE_CARRIER("1500")},
    };
    for (const swwv_case& c : cases) {
        if (*c.set != '\0') {
            w(c.set);
        }
        EXPECT_EQ(q("C1:SWWV?"), c.reply) << c.set;
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << c.set;
    }
    EXPECT_EQ(q("C1:SWeepWaVe?"), q("C1:SWWV?"));
    EXPECT_EQ(q("C2:SWWV?"), "C2:SWWV STATE,OFF\n");
    EXPECT_EQ(fpga(0, "on"), "1");
    EXPECT_NEAR(fpga_number(0, "centre"), 1500, 1e-3);
    EXPECT_NEAR(fpga_number(0, "span"), 1000, 1e-3);
    EXPECT_NEAR(fpga_number(0, "rate"), 50, 1e-3);
}

TEST_F(Vxi11Swwv, SourcesModeDirectionAndManualTrigger)
{
    w("C1:SWWV STATE,ON");
    const swwv_case cases[] = {
        {"C1:SWWV TRSR,EXT", "C1:SWWV STATE,ON,TIME,1S,STOP,1500HZ,START,500HZ,TRSR,EXT,SWMD,LINE,DIR,UP,EDGE,RISE"
                             SINE_CARRIER("1000")},
        // The channel's own trigger output takes the external input back.
        {"C1:SWWV EDGE,FALL,TRMD,ON",
         "C1:SWWV STATE,ON,TIME,1S,STOP,1500HZ,START,500HZ,TRSR,INT,TRMD,ON,SWMD,LINE,DIR,UP" SINE_CARRIER("1000")},
        {"C1:SWWV TRSR,MAN",
         "C1:SWWV STATE,ON,TIME,1S,STOP,1500HZ,START,500HZ,TRSR,MAN,TRMD,ON,SWMD,LINE,DIR,UP" SINE_CARRIER("1000")},
        {"C1:SWWV SWMD,LOG,DIR,DOWN",
         "C1:SWWV STATE,ON,TIME,1S,STOP,1500HZ,START,500HZ,TRSR,MAN,TRMD,ON,SWMD,LOG,DIR,DOWN" SINE_CARRIER("1000")},
        {"C1:SWWV TRSR,INT,TRMD,OFF,SWMD,LINE,DIR,UP", "C1:SWWV STATE,ON," DEFAULTS SINE_CARRIER("1000")},
    };
    const char* const fpga_source[] = {"EXT", "INT", "MAN", "MAN", "INT"};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        w(cases[i].set);
        EXPECT_EQ(q("C1:SWWV?"), cases[i].reply) << cases[i].set;
        EXPECT_EQ(fpga(0, "source"), fpga_source[i]) << cases[i].set;
    }
    EXPECT_EQ(fpga(0, "trig_out_enabled"), "0");
    w("C1:SWWV TRMD,ON");
    EXPECT_EQ(fpga(0, "trig_out_enabled"), "1");
    EXPECT_EQ(fpga(0, "edge"), "FALL");

    // MTRIG fires one trigger whatever the source and the state.
    const double triggers = fpga_number(0, "manual_triggers");
    w("C1:SWWV MTRIG");
    EXPECT_EQ(fpga_number(0, "manual_triggers"), triggers + 1);
    w("C1:SWWV STATE,OFF,MTRIG");
    EXPECT_EQ(fpga_number(0, "manual_triggers"), triggers + 2);
    EXPECT_EQ(fpga(0, "on"), "0");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_F(Vxi11Swwv, TheProfileFollowsModeDirectionStartAndStop)
{
    w("C1:SWWV STATE,ON,START,100,STOP,100000");
    std::vector<int16_t> line_up = profile(0);
    ASSERT_EQ(line_up.size(), 4096u);
    w("C1:SWWV DIR,DOWN");
    std::vector<int16_t> line_down = profile(0);
    for (size_t i = 0; i < line_up.size(); i += 64) {
        EXPECT_EQ(line_down[i], -line_up[i]) << i;
    }
    w("C1:SWWV SWMD,LOG,DIR,UP");
    std::vector<int16_t> log_up = profile(0);
    ASSERT_EQ(log_up.size(), 4096u);
    EXPECT_EQ(log_up.front(), -32767);
    // It rises, slowly at first.
    for (size_t i = 1; i < log_up.size(); i += 37) {
        EXPECT_LE(log_up[i - 1], log_up[i]) << i;
    }
    EXPECT_LT(log_up[4000], log_up[4095]);
    // Halfway in time a decade sweep is at the geometric mean, far below half.
    EXPECT_LT(log_up[2048], -30000);
    w("C1:SWWV DIR,DOWN");
    std::vector<int16_t> log_down = profile(0);
    EXPECT_EQ(std::vector<int16_t>(log_up.rbegin(), log_up.rend()), log_down);
    // Start = stop: a flat profile.
    w("C1:SWWV STOP,100");
    EXPECT_EQ(q("C1:SWWV?"), "C1:SWWV STATE,ON,TIME,1S,STOP,100HZ,START,100HZ,TRSR,INT,TRMD,OFF,SWMD,LOG,DIR,DOWN"
                             SINE_CARRIER("100"));
    EXPECT_EQ(profile(0), std::vector<int16_t>(4096, -32767));
    EXPECT_NEAR(fpga_number(0, "span"), 0, 1e-6);
    // The carrier's wave table stays beside the profile.
    EXPECT_EQ(fpga_state(*dir)["ch0.points"], "16384");
}

TEST_F(Vxi11Swwv, CarriersThatCannotSweepAndOtherRunModes)
{
    for (const char* wave : {"PULSE", "NOISE", "DC"}) {
        w(std::string("C1:BSWV WVTP,") + wave);
        w("C1:SWWV STATE,ON");
        EXPECT_EQ(q("C1:SWWV?"), "C1:SWWV STATE,OFF\n") << wave;
        EXPECT_EQ(fpga(0, "on"), "0") << wave;
    }
    w("C1:BSWV WVTP,SINE");
    w("C1:HARM HARMSTATE,ON");
    w("C1:SWWV STATE,ON");
    EXPECT_EQ(q("C1:SWWV?"), "C1:SWWV STATE,OFF\n");
    w("C1:HARM HARMSTATE,OFF");
    // STATE,OFF ends modulation too; STATE,ON takes over from it.
    w("C1:MDWV AM,STATE,ON");
    w("C1:SWWV STATE,OFF");
    EXPECT_EQ(q("C1:MDWV?"), "C1:MDWV STATE,OFF\n");
    w("C1:MDWV AM,STATE,ON");
    w("C1:SWWV STATE,ON");
    EXPECT_EQ(q("C1:MDWV?"), "C1:MDWV STATE,OFF\n");
    EXPECT_EQ(q("C1:SWWV?"), "C1:SWWV STATE,ON," DEFAULTS SINE_CARRIER("1000"));
    // The carrier keys after CARR; a noise carrier ends the sweep.
    w("C1:SWWV CARR,WVTP,SQUARE,FRQ,1200,DUTY,30");
    EXPECT_EQ(q("C1:SWWV?"), "C1:SWWV STATE,ON,TIME,1S,STOP,1700HZ,START,700HZ,TRSR,INT,TRMD,OFF,SWMD,LINE,DIR,UP,"
                             "CARR,WVTP,SQUARE,FRQ,1200HZ,AMP,4V,AMPVRMS,2Vrms,OFST,0V,PHSE,0,DUTY,30\n");
    w("C1:SWWV CARR,WVTP,NOISE");
    EXPECT_EQ(q("C1:SWWV?"), "C1:SWWV STATE,OFF\n");
    EXPECT_EQ(fpga(0, "on"), "0");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_F(Vxi11Swwv, TrackingRefusesChannelTwoAndReplaysChannelOne)
{
    w("C1:SWWV STATE,ON");
    w("COUP TRACE,ON");
    const std::string c2 = q("C2:SWWV?");
    ASSERT_EQ(c2, "C2:SWWV STATE,ON," DEFAULTS SINE_CARRIER("1000"));
    w("C2:SWWV STATE,OFF");
    expect_errors("C2 while tracking", -1, 1);
    EXPECT_EQ(q("C2:SWWV?"), c2);
    w("C1:SWWV START,700,SWMD,LOG");
    EXPECT_EQ(q("C2:SWWV?"), "C2:SWWV STATE,ON,TIME,1S,STOP,1500HZ,START,700HZ,TRSR,INT,TRMD,OFF,SWMD,LOG,DIR,UP"
                             SINE_CARRIER("1100"));
    EXPECT_NEAR(fpga_number(1, "span"), 800, 1e-3);
    EXPECT_EQ(profile(1), profile(0));
    w("COUP TRACE,OFF");
}

TEST_F(Vxi11Swwv, UnknownWordsQueueErrorsAndChangeNothing)
{
    w("C1:SWWV STATE,ON,TRSR,MAN");
    const std::string c1 = q("C1:SWWV?");
    struct error_case {
        const char* set;
        int code;
        int count;
    };
    const error_case errors[] = {
        {"C1:SWWV FOO,1", -224, 1},
        {"C1:SWWV TRSR,FOO", -224, 1},
        {"C1:SWWV STATE,YES", -224, 1},
        {"C1:SWWV SWMD,CURVE,DIR,SIDEWAYS", -224, 2},
        {"C1:SWWV EDGE,BOTH", -224, 1},
        {"C1:SWWV TRMD,MAYBE", -224, 1},
        {"C1:SWWV START,ABC", -224, 1},
        {"C1:SWWV TIME,5V", -131, 1},
        {"C1:SWWV STOP,3S", -131, 1},
        {"C1:SWWV PERI,0.001,CARR", -224, 1},
    };
    for (const error_case& e : errors) {
        w(e.set);
        expect_errors(e.set, e.code, e.count);
        EXPECT_EQ(q("C1:SWWV?"), c1) << e.set;
    }
    // The other keys of the command still apply; known keys that do not
    // apply stay silent.
    w("C1:SWWV BLOB,2,TIME,3");
    expect_errors("BLOB", -224, 1);
    EXPECT_EQ(q("C1:SWWV?").find("TIME,3S"), 17u);
    w("C1:SWWV FRQ,5000,AMP,1,EDGE,FALL");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    EXPECT_NE(q("C1:SWWV?").find(",FRQ,1000HZ,AMP,4V,"), std::string::npos);
}

TEST_F(Vxi11Swwv, TheKeysAreOnDiskAndKeptAcrossARestart)
{
    w("C1:SWWV STATE,ON,TIME,2.5,START,200,STOP,800,TRSR,MAN,SWMD,LOG;:C2:SWWV STATE,ON,DIR,DOWN,TRSR,EXT,EDGE,FALL");
    const std::string c1 = q("C1:SWWV?");
    const std::string c2 = q("C2:SWWV?");
    ASSERT_EQ(c1.rfind("C1:SWWV STATE,ON,TIME,2.5S,STOP,800HZ,START,200HZ,TRSR,MAN,", 0), 0u) << c1;
    ASSERT_EQ(c2.rfind("C2:SWWV STATE,ON,TIME,1S,STOP,1500HZ,START,500HZ,TRSR,EXT,", 0), 0u) << c2;
    ASSERT_NO_FATAL_FAILURE(wait_for_autosave());
    stop();
    const std::string saved = vek_test::read_file(dir->file("usr/config/VEK_config.xml"));
    for (const char* form : {"<sweep_time>2.500000</sweep_time>", "<start_frq>200.000000</start_frq>",
                             "<stop_frq>800.000000</stop_frq>", "<span_frq>600.000000</span_frq>", "<source>2</source>",
                             "<sweep_mode>1</sweep_mode>", "<direction>1</direction>",
                             "<extern_trig_edge>1</extern_trig_edge>"}) {
        EXPECT_NE(saved.find(form), std::string::npos) << form;
    }
    vek_test::write_file(dir->file("usr/config/VEK_usr_system_info.xml"),
                         "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>Last"
                         "</Power_On></Device></VEK_usr_system_info>\n");
    start();
    EXPECT_EQ(q("C1:SWWV?"), c1);
    EXPECT_EQ(q("C2:SWWV?"), c2);
    EXPECT_EQ(fpga(0, "source"), "MAN");
    EXPECT_EQ(fpga(1, "source"), "EXT");
    EXPECT_NEAR(fpga_number(0, "rate"), 0.4, 1e-5);
}

}  // namespace
