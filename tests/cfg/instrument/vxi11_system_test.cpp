// The system commands and the virtual key on the built instrument over
// VXI-11 with the team's rpcgen client: every form set and answered with
// its exact reply, the effects on the simulated panel, the system
// information file, the simulated DAC's write log and the simulated
// channels; the refusals with tracking on and on a unit without the
// Sampex mode; unknown words; compound messages; the keys that VKEY
// presses as the recorder of the UI's messages saw them, each with its
// click; the language and the power-on
// choice across a restart. The port mapper is machine-wide: these tests
// run under the "rpcbind" resource lock.
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/instrument_files.h"
#include "tests/support/vxi11_instrument.h"

namespace {

using vek_test::temp_app_dir;

const char* const kNoError = "+0, No error\n";
const char kUserSystemInfo[] = "usr/config/VEK_usr_system_info.xml";

class Vxi11System : public vek_test::vxi11_instrument_test<> {
protected:
    void SetUp() override { dir = std::make_unique<temp_app_dir>(true); }
    void TearDown() override { stop(); }

    // A unit of the smaller series, which has no Sampex mode.
    void make_smaller_series()
    {
        const std::string info = dir->file("firmdata0/VEK_system_info.xml");
        std::string text = vek_test::read_file(info);
        ASSERT_TRUE(vek_test::replace_after(text, {"<device>"}, "Product_Id", "MIRELX-2052"));
        vek_test::write_file(info, text);
    }

    // The next queued error's code, 0 for none.
    int error_code()
    {
        std::string err = q("SYST:ERR?");
        return err == kNoError ? 0 : std::atoi(err.c_str());
    }
    std::map<std::string, std::string> panel() { return vek_test::state_fields(vek_test::read_file(dir->file("sim/panel/state.txt"))); }
    std::map<std::string, std::string> fpga() { return vek_test::fpga_state(*dir); }
    // The key messages the UI would have been sent.
    std::string keys() { return vek_test::read_file(dir->file("sim/panel/ui_messages.log")); }
    // The times the buzzer's run line was switched off.
    size_t buzzer_stops() { return vek_test::count_of(vek_test::read_file(dir->file("sim/panel/buzzer.log")), " run 0\n"); }
    // Waits until the buzzer has sounded n times and is silent again.
    bool heard(int n) { return vek_test::panel_sounds_heard(dir->path(), n) == n; }
    std::string system_info() { return vek_test::read_file(dir->file(kUserSystemInfo)); }

};

TEST_F(Vxi11System, SettingsCommandsSetAnswerAndReachTheirStores)
{
    start();
    struct setting_case {
        const char* set;
        const char* query;
        const char* reply;
    };
    const setting_case cases[] = {
        {"SCSV 5", "SCSV?", "SCSV 5MIN\n"},
        {"SCREEN_SAVE 300", "SCREEN_SAVE?", "SCSV 300MIN\n"},
        {"scsv off", "SCSV?", "SCSV OFF\n"},
        {"SCSV 1", "SCSV?", "SCSV 1MIN\n"},
        {"SCSV 0", "SCSV?", "SCSV OFF\n"},
        {"SCSV 120MIN", "SCSV?", "SCSV 120MIN\n"},  // the query's own form
        {"SCSV OFF", "SCSV?", "SCSV OFF\n"},
        {"NBFM PNT,COMMA,SEPT,OFF", "NBFM?", "NBFM PNT,COMMA,SEPT,OFF\n"},
        {"NumBerForMat SEPT,SPACE", "NumBerForMat?", "NBFM PNT,COMMA,SEPT,SPACE\n"},
        {"NumBer_ForMat pnt,dot,sept,on", "NumBer_ForMat?", "NBFM PNT,DOT,SEPT,ON\n"},
        {"BUZZ OFF", "BUZZ?", "BUZZ OFF\n"},
        {"BUZZer ON", "BUZZer?", "BUZZ ON\n"},
        {"LAGG RU", "LAGG?", "LAGG RU\n"},
        {"LAnGuaGe ch", "LAnGuaGe?", "LAGG CH\n"},
        {"LAGG EN", "LAGG?", "LAGG EN\n"},
        {"SCFG LAST", "SCFG?", "SCFG LAST\n"},
        {"SystemConFiG DEFAULT", "SystemConFiG?", "SCFG DEFAULT\n"},
        {"Sys_CFG last", "Sys_CFG?", "SCFG LAST\n"},
    };
    for (const setting_case& c : cases) {
        w(c.set);
        EXPECT_EQ(q(c.query), c.reply) << c.set;
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << c.set;
    }
    // The stores: the power-on source and the language in the system
    // information file, the beeper in the buzzer driver, which stops the
    // buzzer's sound when it is switched off.
    EXPECT_NE(system_info().find("<Power_On>Last</Power_On>"), std::string::npos) << system_info();
    EXPECT_NE(system_info().find("<Sys_language>English</Sys_language>"), std::string::npos) << system_info();
    w("LAGG RU");
    EXPECT_NE(system_info().find("<Sys_language>Russian</Sys_language>"), std::string::npos) << system_info();
    const size_t stops = buzzer_stops();
    w("BUZZ OFF");
    EXPECT_EQ(buzzer_stops(), stops + 1);

    // Unknown words queue -224 and change nothing.
    struct unknown_case {
        const char* set;
        const char* query;
        const char* reply;
    };
    const unknown_case unknown[] = {
        {"SCSV 7", "SCSV?", "SCSV OFF\n"},
        {"SCSV ABC", "SCSV?", "SCSV OFF\n"},
        // Whole decimal minutes only.
        {"SCSV 1E309", "SCSV?", "SCSV OFF\n"},
        {"SCSV 5MS", "SCSV?", "SCSV OFF\n"},
        {"SCSV 1,2", "SCSV?", "SCSV OFF\n"},
        {"SCSV 0X10", "SCSV?", "SCSV OFF\n"},
        {"NBFM PNT,SPACE", "NBFM?", "NBFM PNT,DOT,SEPT,ON\n"},
        {"NBFM SEPT,TAB", "NBFM?", "NBFM PNT,DOT,SEPT,ON\n"},
        {"NBFM DOT,1", "NBFM?", "NBFM PNT,DOT,SEPT,ON\n"},
        {"BUZZ YES", "BUZZ?", "BUZZ OFF\n"},
        {"LAGG FR", "LAGG?", "LAGG RU\n"},
        {"SCFG USER", "SCFG?", "SCFG LAST\n"},
        {"C1:SYNC MAYBE", "C1:SYNC?", "C1:SYNC OFF\n"},
        {"PACP C3,C1", nullptr, nullptr},
    };
    for (const unknown_case& c : unknown) {
        w(c.set);
        if (c.reply != nullptr) {
            EXPECT_EQ(q(c.query), c.reply) << c.set;
        }
        EXPECT_EQ(error_code(), -224) << c.set;
        EXPECT_EQ(error_code(), 0) << c.set;
    }
    EXPECT_EQ(buzzer_stops(), stops + 1);  // "BUZZ YES" did not reach the buzzer
    EXPECT_NE(system_info().find("<Power_On>Last</Power_On>"), std::string::npos);

    // Compound messages: each set ends at its own ';'.
    EXPECT_EQ(q("BUZZ ON;:LAGG CH;:SCSV 15;SCSV?"), "SCSV 15MIN\n");
    EXPECT_EQ(q("BUZZ?"), "BUZZ ON\n");
    EXPECT_EQ(q("LAGG?"), "LAGG CH\n");
    EXPECT_EQ(q("NBFM PNT,COMMA;:SCFG DEFAULT;:NBFM?"), "NBFM PNT,COMMA,SEPT,ON\n");
    EXPECT_EQ(q("SCFG?;:BUZZ OFF"), "SCFG DEFAULT\n");
    EXPECT_EQ(q("BUZZ?"), "BUZZ OFF\n");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_F(Vxi11System, LanguageAndPowerOnChoiceSurviveARestart)
{
    // No language stored yet: the customisation's default fills it.
    const std::string glemma = dir->file("firmdata0/VEK_glemma_config_info.xml");
    std::string text = vek_test::read_file(glemma);
    ASSERT_TRUE(vek_test::replace_after(text, {"<device>"}, "Default_Language", "Russian"));
    vek_test::write_file(glemma, text);
    start();
    EXPECT_EQ(q("LAGG?"), "LAGG RU\n");
    EXPECT_NE(system_info().find("<Sys_language>Russian</Sys_language>"), std::string::npos);
    w("LAGG CH;:SCFG LAST");
    stop();
    start();
    EXPECT_EQ(q("LAGG?"), "LAGG CH\n");
    EXPECT_EQ(q("SCFG?"), "SCFG LAST\n");
}

TEST_F(Vxi11System, SyncCopyAndSampleRateReachTheChannels)
{
    start();
    w("C1:OUTP ON;:C2:OUTP ON");
    w("C1:SYNC ON");
    EXPECT_EQ(q("C1:SYNC?"), "C1:SYNC ON\n");
    EXPECT_EQ(q("C2:SYNC?"), "C2:SYNC OFF\n");
    EXPECT_EQ(fpga()["sync_enabled"], "1");
    EXPECT_EQ(fpga()["sync_ch"], "0");
    w("C2:SYNC ON");
    EXPECT_EQ(q("C1:SYNC?"), "C1:SYNC OFF\n");
    EXPECT_EQ(q("C2:SYNC?"), "C2:SYNC ON\n");
    EXPECT_EQ(fpga()["sync_ch"], "1");
    // OFF also moves the source to the channel named.
    w("C1:SYNC OFF");
    EXPECT_EQ(fpga()["sync_enabled"], "0");
    EXPECT_EQ(fpga()["sync_ch"], "0");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);

    // Parameter copy both ways.
    w("C1:BSWV FRQ,1234;:C2:BSWV FRQ,567");
    w("PACP C2,C1");
    EXPECT_NE(q("C2:BSWV?").find("FRQ,1234HZ"), std::string::npos);
    EXPECT_NEAR(std::atof(fpga()["ch1.frequency"].c_str()), 1234, 1e-3);
    w("C2:BSWV FRQ,890;:PAraCoPy C1,C2");
    EXPECT_NE(q("C1:BSWV?").find("FRQ,890HZ"), std::string::npos);
    EXPECT_NEAR(std::atof(fpga()["ch0.frequency"].c_str()), 890, 1e-3);
    EXPECT_EQ(q("SYST:ERR?"), kNoError);

    // Sample rate: Sampex at a rate, then DDS; VALUE alone in DDS mode
    // changes nothing.
    w("C1:SRATE MODE,SMPX,VALUE,1000000");
    EXPECT_EQ(q("C1:SRATE?"), "C1:SRATE MODE,SMPX,VALUE,1000000Sa/s\n");
    EXPECT_EQ(fpga()["ch0.source"], "sampex");
    EXPECT_NEAR(std::atof(fpga()["ch0.sample_rate"].c_str()), 1e6, 1e-3);
    w("C2:SampleRATE MODE,DDS");
    EXPECT_EQ(q("C2:SampleRATE?"), "C2:SRATE MODE,DDS\n");
    EXPECT_EQ(fpga()["ch1.wave_type"], "arb");
    w("C2:SRATE VALUE,1000");
    EXPECT_EQ(q("C2:SRATE?"), "C2:SRATE MODE,DDS\n");
    EXPECT_EQ(q("C1:SRATE VALUE,2000;:C1:SRATE?"), "C1:SRATE MODE,SMPX,VALUE,2000Sa/s\n");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    w("C1:SRATE MODE,FAST");
    EXPECT_EQ(error_code(), -224);
    EXPECT_EQ(q("C1:SRATE?"), "C1:SRATE MODE,SMPX,VALUE,2000Sa/s\n");

    // Tracking on: PACP, C2:SYNC and C2:SRATE (channel 1 the base) are
    // refused, and nothing changes.
    // (Tracking makes channel 2 follow channel 1.)
    w("COUP TRACE,ON");
    const std::map<std::string, std::string> before = fpga();
    const std::string c2_rate = q("C2:SRATE?");
    for (const char* refused : {"PACP C2,C1", "C2:SYNC ON", "C2:SRATE MODE,SMPX,VALUE,5000"}) {
        w(refused);
        EXPECT_NE(error_code(), 0) << refused;
        EXPECT_EQ(error_code(), 0) << refused;
    }
    EXPECT_EQ(q("C2:SYNC?"), "C2:SYNC OFF\n");
    EXPECT_EQ(q("C2:SRATE?"), c2_rate);
    EXPECT_EQ(fpga(), before);
    // C1 is the base: its commands still apply.
    w("C1:SYNC ON");
    EXPECT_EQ(q("C1:SYNC?"), "C1:SYNC ON\n");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_F(Vxi11System, SampleRateIsRefusedWithoutTheSampexMode)
{
    make_smaller_series();
    start();
    const std::map<std::string, std::string> before = fpga();
    for (const char* refused : {"C1:SRATE MODE,SMPX,VALUE,1000", "C2:SRATE MODE,DDS", "C1:SRATE?", "C2:SampleRATE?"}) {
        std::string reply = q(std::string(refused) + ";*OPC?");
        EXPECT_EQ(reply, "1\n") << refused;
        EXPECT_NE(error_code(), 0) << refused;
        EXPECT_EQ(error_code(), 0) << refused;
    }
    EXPECT_EQ(fpga()["ch0.wave_type"], before.at("ch0.wave_type"));
    EXPECT_EQ(fpga()["ch1.wave_type"], before.at("ch1.wave_type"));
}

TEST_F(Vxi11System, BoardTestAndDacReset)
{
    start();
    // A unit of the larger series: its multiplexer too.
    EXPECT_EQ(q("BOARD_TEST?"), "74HC4051,pass,74HC595,pass,AD9122,pass,ADF4360,pass,FPGA,pass\n");
    vek_test::write_file(dir->file("sim/chips/ADF4360.fail"), "no lock");
    EXPECT_EQ(q("BOARD_TEST?"), "74HC4051,pass,74HC595,pass,AD9122,pass,ADF4360,failed(no lock),FPGA,pass\n");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);

    std::remove(dir->file("sim/chips/ad9122.log").c_str());
    EXPECT_EQ(q("RESETADC;*OPC?"), "1\n");
    const std::vector<std::string> log = vek_test::split_lines(vek_test::read_file(dir->file("sim/chips/ad9122.log")));
    // The reset pulse, the fixed set-up, then one soft-align request that
    // finds the FIFO aligned.
    const std::vector<std::string> expected = {"0x00 0x20", "0x00 0x00", "0x03 0x80", "0x1E 0x01", "0x0D 0xD3",
                                               "0x0A 0xCF", "0x0A 0xA0", "0x18 0x02", "0x18 0x00"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_F(Vxi11System, VirtualKeysReachTheKeyRecorder)
{
    start();
    struct key_case {
        const char* command;
        const char* pressed;  // the key messages recorded, "" none
        int error;
    };
    const key_case cases[] = {
        {"VKEY VALUE,KB_MOD,STATE,1", "key 31\n", 0},
        {"VKEY VALUE,15,STATE,1", "key 31\n", 0},  // the same key by its code
        {"VirtualKEY VALUE,kb_utility,STATE,1", "key 35\n", 0},
        {"vkey state,1,value,Kb_Output2", "key 42\n", 0},
        // A code matches before a name: "5" is KB_PARAMETER's code, not
        // KB_NUMBER_5's raw code.
        {"VKEY VALUE,5,STATE,1", "key 34\n", 0},
        {"VKEY VALUE,177,STATE,1", "key 20\n", 0},
        // The sign of STATE is dropped, so -1 reads 1.
        {"VKEY VALUE,KB_FUNC1,STATE,-1", "key 1\n", 0},
        {"VKEY VALUE,KB_MOD,STATE,0", "", 0},
        {"VKEY VALUE,KB_MOD,STATE,2", "", 0},
        {"VKEY VALUE,KB_MOD", "", 0},
        {"VKEY STATE,1", "", 0},
        {"VKEY VALUE,015,STATE,1", "", -224},  // a leading zero matches no code
        {"VKEY VALUE,KB_NOPE,STATE,1", "", -224},
        {"VKEY VALUE,999,STATE,1", "", -224},
        {"VKEY VALUE,KB_MOD,STATE,1,PRESS,1", "key 31\n", -224},
    };
    std::string recorded;
    int clicks = 0;
    for (const key_case& c : cases) {
        EXPECT_EQ(q(std::string(c.command) + ";*OPC?"), "1\n") << c.command;
        recorded += c.pressed;
        EXPECT_EQ(keys(), recorded) << c.command;
        // Each press asked for the key click; it is heard before the next.
        if (c.pressed[0] != '\0') {
            EXPECT_TRUE(heard(++clicks)) << c.command;
        }
        EXPECT_EQ(error_code(), c.error) << c.command;
        EXPECT_EQ(error_code(), 0) << c.command;
    }
    EXPECT_EQ(clicks, 8);
    // With the beeper off it is silent.
    EXPECT_EQ(q("BUZZ OFF;:VKEY VALUE,KB_WAVES,STATE,1;:BUZZ?"), "BUZZ OFF\n");
    EXPECT_EQ(keys(), recorded + "key 37\n");
    EXPECT_TRUE(heard(clicks));
}

}  // namespace
