// FCNT and ROSC on the built instrument over VXI-11 with the team's rpcgen
// client, against the simulated counter input and reference lock table
// (files under sim/input/): every form set and answered with its exact
// reply, clamps, keys in any order, unknown words, compound messages, the
// measured 1 kHz wave, the relay word, the trigger register and register 4,
// a reference that never locks and one lost while EXT is in force, and the
// counter and clock keys across restarts. The port mapper is machine-wide:
// these tests run under the "rpcbind" resource lock.
#include <netinet/in.h>
#include <rpc/pmap_clnt.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

const char* const kNoError = "+0, No error\n";

std::map<std::string, std::string> fields_of(const std::string& text, char sep)
{
    std::map<std::string, std::string> fields;
    for (const std::string& line : vek_test::split_lines(text)) {
        size_t at = line.find(sep);
        if (at != std::string::npos) {
            fields[line.substr(0, at)] = line.substr(at + 1);
        }
    }
    return fields;
}

// The relay word last latched, and a register of the simulated FPGA.
unsigned relay_word(const temp_app_dir& dir)
{
    return static_cast<unsigned>(std::stoul(fields_of(vek_test::read_file(dir.file("sim/fpga/state.txt")), '=')["relay_word"]));
}

unsigned fpga_reg(const temp_app_dir& dir, int reg)
{
    std::string v = fields_of(vek_test::read_file(dir.file("sim/fpga/registers.txt")), ' ')[std::to_string(reg)];
    return static_cast<unsigned>(std::stoul(v, nullptr, 16));
}

// The larger series (the shipped unit): coupling relay bit 15, HFR bit 7,
// reference relay bit 13.
constexpr unsigned kDcRelay = 1u << 15;
constexpr unsigned kHfrRelay = 1u << 7;
constexpr unsigned kReferenceRelay = 1u << 13;
constexpr unsigned kExtSelected = 1u << 8;

class Vxi11CounterClock : public vek_test::vxi11_instrument_test<> {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    void input(const std::string& file, const std::string& text)
    {
        std::string sim = dir->file("sim/input");
        vek_test::write_file(sim + "/" + file, text);
    }

    // Asks until the answer is the one expected (the counter and the lock
    // watch step every 500 ms, after 7 s from the start); the last answer.
    std::string q_until(const std::string& text, const std::string& expected, int seconds = 20)
    {
        std::string got;
        for (int i = 0; i < seconds * 10; ++i) {
            got = q(text);
            if (got == expected) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return got;
    }
};

TEST_F(Vxi11CounterClock, FcntSetsAndAnswersEveryKey)
{
    EXPECT_EQ(q("FCNT?"), "FCNT STATE,OFF\n");
    EXPECT_EQ(q("FreqCouNTer?"), "FCNT STATE,OFF\n");
    struct fcnt_case {
        const char* set;
        const char* tail;  // the reply after "FCNT STATE,ON,FRQ,0HZ,DUTY,0,"
        int errors;        // queued, in order
        int code;
    };
    // No signal at the input; each case starts where the one before ended.
    const fcnt_case cases[] = {
        {"FCNT STATE,ON", "REFQ,1e+07HZ,TRG,0V,PW,0S,NW,0S,FRQDEV,0ppm,MODE,AC,HFR,OFF", 0, 0},
        {"fcnt refq,5, mode, ac", "REFQ,10HZ,TRG,0V,PW,0S,NW,0S,FRQDEV,0ppm,MODE,AC,HFR,OFF", 0, 0},
        {"FCNT MODE,DC;:FreqCouNTer REFQ,5", "REFQ,5HZ,TRG,0V,PW,0S,NW,0S,FRQDEV,0ppm,MODE,DC,HFR,OFF", 0, 0},
        // REFQ comes first, then the coupling clamps it.
        {"FCNT MODE,AC,REFQ,5", "REFQ,10HZ,TRG,0V,PW,0S,NW,0S,FRQDEV,0ppm,MODE,AC,HFR,OFF", 0, 0},
        {"FCNT REFQ,250MHZ,TRG,2", "REFQ,2e+08HZ,TRG,1.5V,PW,0S,NW,0S,FRQDEV,0ppm,MODE,AC,HFR,OFF", 0, 0},
        {"FCNT TRG,-500MV,REFQ,1KHZ", "REFQ,1000HZ,TRG,-0.5V,PW,0S,NW,0S,FRQDEV,0ppm,MODE,AC,HFR,OFF", 0, 0},
        {"FCNT TRG,-5,HFR,ON", "REFQ,1000HZ,TRG,-3V,PW,0S,NW,0S,FRQDEV,0ppm,MODE,AC,HFR,ON", 0, 0},
        // Defaults last, whatever the order.
        {"FCNT DEF,HFR,ON,MODE,DC", "REFQ,1000HZ,TRG,-3V,PW,0S,NW,0S,FRQDEV,0ppm,MODE,AC,HFR,OFF", 0, 0},
        {"FCNT STATE,YES,FOO,1,MODE,XX,HFR,ON", "REFQ,1000HZ,TRG,-3V,PW,0S,NW,0S,FRQDEV,0ppm,MODE,AC,HFR,ON", 3, -224},
        {"FCNT REFQ,5V,TRG,ABC", "REFQ,1000HZ,TRG,-3V,PW,0S,NW,0S,FRQDEV,0ppm,MODE,AC,HFR,ON", 2, 0},
        {"FCNT HFR,OFF;FCNT?", "REFQ,1000HZ,TRG,-3V,PW,0S,NW,0S,FRQDEV,0ppm,MODE,AC,HFR,OFF", 0, 0},
    };
    for (const fcnt_case& c : cases) {
        std::string reply = q(c.set);
        std::string expected = std::string("FCNT STATE,ON,FRQ,0HZ,DUTY,0,") + c.tail + "\n";
        if (std::string(c.set).find('?') != std::string::npos) {
            EXPECT_EQ(reply, expected) << c.set;
        }
        EXPECT_EQ(q("FCNT?"), expected) << c.set;
        for (int i = 0; i < c.errors; ++i) {
            std::string err = q("SYST:ERR?");
            if (c.code != 0) {
                EXPECT_EQ(err.rfind(std::to_string(c.code) + ",", 0), 0u) << c.set << " " << err;
            } else {
                EXPECT_NE(err, kNoError) << c.set;
            }
        }
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << c.set;
    }
    // The relays and the trigger DAC of the last settings: AC, HFR off,
    // -3 V on the uncalibrated line (slope 10922.67, delta 13107.2, less 1).
    EXPECT_EQ(relay_word(*dir) & (kDcRelay | kHfrRelay), 0u);
    EXPECT_EQ(fpga_reg(*dir, 140), static_cast<unsigned>(static_cast<uint16_t>(-19661)));
    w("FCNT MODE,DC,HFR,ON,TRG,1.5");
    EXPECT_EQ(relay_word(*dir) & (kDcRelay | kHfrRelay), kDcRelay | kHfrRelay);
    EXPECT_EQ(fpga_reg(*dir, 140), 29490u);
    w("FCNT STATE,OFF");
    EXPECT_EQ(q("FCNT?"), "FCNT STATE,OFF\n");
}

TEST_F(Vxi11CounterClock, FcntMeasuresTheInput)
{
    input("counter.txt", "frequency=1000\nduty=50\n");
    w("FCNT STATE,ON,REFQ,1000");
    EXPECT_EQ(q_until("FCNT?", "FCNT STATE,ON,FRQ,1000HZ,DUTY,50,REFQ,1000HZ,TRG,0V,PW,0.0005S,NW,0.0005S,"
                               "FRQDEV,0ppm,MODE,AC,HFR,OFF\n"),
              "FCNT STATE,ON,FRQ,1000HZ,DUTY,50,REFQ,1000HZ,TRG,0V,PW,0.0005S,NW,0.0005S,FRQDEV,0ppm,MODE,AC,HFR,OFF\n");
    // Above 10 MHz by the gate: whole hertz, 1 ppm against 10 MHz.
    input("counter.txt", "frequency=10000010\nduty=50\n");
    w("FCNT REFQ,10MHZ");
    const char* const gate = "FCNT STATE,ON,FRQ,10000010HZ,DUTY,50,REFQ,1e+07HZ,TRG,0V,PW,5e-08S,NW,5e-08S,"
                             "FRQDEV,1ppm,MODE,AC,HFR,OFF\n";
    EXPECT_EQ(q_until("FCNT?", gate), gate);
}

TEST_F(Vxi11CounterClock, RoscSwitchesFallsBackAndWatchesTheLock)
{
    EXPECT_EQ(q("ROSC?"), "ROSC INT\n");
    EXPECT_EQ(q("ROSCILLATOR?"), "ROSC INT\n");
    // Nothing at the reference input: back on INT, bit 8 clear, no error.
    w("ROSC EXT");
    EXPECT_EQ(q("ROSC?"), "ROSC INT\n");
    EXPECT_EQ(fpga_reg(*dir, 4) & kExtSelected, 0u);
    EXPECT_EQ(relay_word(*dir) & kReferenceRelay, 0u);
    EXPECT_EQ(q("SYST:ERR?"), kNoError);

    // On lock the DAC's FIFO is realigned by a reset.
    input("clock.txt", "int=1\next=1\n");
    std::remove(dir->file("sim/chips/ad9122.log").c_str());
    EXPECT_EQ(q("rosc ext;:ROSC?"), "ROSC EXT\n");
    EXPECT_EQ(vek_test::split_lines(vek_test::read_file(dir->file("sim/chips/ad9122.log"))).front(), "0x00 0x20");
    EXPECT_EQ(fpga_reg(*dir, 4) & kExtSelected, kExtSelected);
    EXPECT_EQ(relay_word(*dir) & kReferenceRelay, kReferenceRelay);
    EXPECT_EQ(q("ROSCILLATOR?"), "ROSC EXT\n");
    // Unknown and missing words change nothing.
    w("ROSC FOO");
    w("ROSC");
    EXPECT_EQ(q("ROSC?"), "ROSC EXT\n");
    EXPECT_EQ(q("SYST:ERR?").rfind("-224,", 0), 0u);
    EXPECT_EQ(q("SYST:ERR?"), kNoError);

    // The reference goes away: the watch falls back to INT.
    input("clock.txt", "int=1\next=0\n");
    EXPECT_EQ(q_until("ROSC?", "ROSC INT\n"), "ROSC INT\n");
    EXPECT_EQ(fpga_reg(*dir, 4) & kExtSelected, 0u);
    EXPECT_EQ(relay_word(*dir) & kReferenceRelay, 0u);

    input("clock.txt", "int=1\next=1\n");
    w("ROSCILLATOR ext");
    EXPECT_EQ(q("ROSC?"), "ROSC EXT\n");
    w("ROSC INT");
    EXPECT_EQ(q("ROSC?"), "ROSC INT\n");
    EXPECT_EQ(fpga_reg(*dir, 4) & kExtSelected, 0u);  // also after a switch to INT
}

TEST_F(Vxi11CounterClock, SettingsSurviveARestartAndABadReferenceLoadsTheRest)
{
    input("clock.txt", "int=1\next=1\n");
    w("FCNT STATE,ON,REFQ,1234.5,TRG,1,MODE,DC,HFR,ON");
    w("ROSC EXT");
    const std::string fcnt = q("FCNT?");
    ASSERT_EQ(fcnt, "FCNT STATE,ON,FRQ,0HZ,DUTY,0,REFQ,1234.5HZ,TRG,1V,PW,0S,NW,0S,FRQDEV,0ppm,MODE,DC,HFR,ON\n");
    ASSERT_NO_FATAL_FAILURE(wait_for_autosave());
    const std::string path = dir->file("usr/config/VEK_config.xml");
    std::string text = vek_test::read_file(path);
    EXPECT_NE(text.find("<refer_freq>1234.500000</refer_freq>"), std::string::npos) << text;
    EXPECT_NE(text.find("<clock>"), std::string::npos) << text;
    stop();
    vek_test::write_file(dir->file("usr/config/VEK_usr_system_info.xml"),
                         "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>Last"
                         "</Power_On></Device></VEK_usr_system_info>\n");
    vek_test::write_file(dir->file("sim/fpga/journal.log"), "");
    start();
    EXPECT_EQ(q("FCNT?"), fcnt);
    EXPECT_EQ(q("ROSC?"), "ROSC EXT\n");
    // The loaded settings reach the hardware: relays, trigger level, EXT.
    EXPECT_EQ(relay_word(*dir) & (kDcRelay | kHfrRelay | kReferenceRelay), kDcRelay | kHfrRelay | kReferenceRelay);
    EXPECT_EQ(fpga_reg(*dir, 140), 24028u);  // 10922.67 + 13107.2 - 1
    EXPECT_EQ(fpga_reg(*dir, 4) & kExtSelected, kExtSelected);
    // EXT is switched before the channels are applied.
    std::vector<std::string> journal = vek_test::split_lines(vek_test::read_file(dir->file("sim/fpga/journal.log")));
    int ext = -1;
    int last_output[2] = {-1, -1};  // the last operation on each channel
    for (int i = 0; i < static_cast<int>(journal.size()); ++i) {
        if (journal[i].rfind("set_clock_source ch=-1 source=1", 0) == 0) {
            ext = i;
        }
        for (int ch = 0; ch < 2; ++ch) {
            if (journal[i].find(" ch=" + std::to_string(ch) + " ") != std::string::npos) {
                last_output[ch] = i;
            }
        }
    }
    EXPECT_GE(ext, 0);
    EXPECT_GT(last_output[0], ext) << vek_test::read_file(dir->file("sim/fpga/journal.log"));
    EXPECT_GT(last_output[1], ext);
    stop();

    // A reference that is no positive number: the rest still loads.
    text = vek_test::read_file(path);
    size_t at = text.find("<refer_freq>");
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, text.find("</refer_freq>") - at, "<refer_freq>-5");
    vek_test::write_file(path, text);
    start();
    EXPECT_EQ(q("FCNT?"), "FCNT STATE,ON,FRQ,0HZ,DUTY,0,REFQ,1e+07HZ,TRG,1V,PW,0S,NW,0S,FRQDEV,0ppm,MODE,DC,HFR,ON\n");
    EXPECT_EQ(q("ROSC?"), "ROSC EXT\n");
}

}  // namespace
