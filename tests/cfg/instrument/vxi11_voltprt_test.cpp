// The overload protection and the self-test on the built instrument over
// VXI-11 with the team's rpcgen client: VOLTPRT set and query in either
// case, the detection mask in the simulated FPGA's registers and the flag
// in the system-information file, the flag across restarts, a Device
// element without the flag, unknown words, "*TST?" as the simulated chips
// are set, and cuts at named steps of the flag file's writes. The port
// mapper is machine-wide: these tests run under the "rpcbind" resource lock.
#include <netinet/in.h>
#include <rpc/pmap_clnt.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "core/lib_xml_common.h"
#include "platform/sim/sim_fault.h"
#include "remote/vxi11_main.h"
#include "tests/support/app_dir.h"
#include "tests/support/kill_rounds.h"
#include "tests/support/vxi11_client.h"
#include "tests/support/vxi11_instrument.h"
#include "vxi11.h"

namespace {

using vek_test::instrument_process;
using vek_test::temp_app_dir;
using vek_test::vxi11_client_t;

const char* const kNoError = "+0, No error\n";
const char kFlagFile[] = "usr/config/VEK_usr_system_info.xml";

// Register 158's value as the simulated FPGA last wrote it down.
unsigned output_ctrl(const temp_app_dir& dir)
{
    for (const std::string& line : vek_test::split_lines(vek_test::read_file(dir.file("sim/fpga/registers.txt")))) {
        if (line.rfind("158 ", 0) == 0) {
            return static_cast<unsigned>(std::strtoul(line.c_str() + 4, nullptr, 16));
        }
    }
    return 0xFFFFFFFFu;
}

bool masked(const temp_app_dir& dir) { return (output_ctrl(dir) & (1u << 4)) != 0; }

// Device/Voltage_overload_flag of the flag file, "(missing)" without it.
std::string stored_flag(const temp_app_dir& dir)
{
    lib_xml_common_t xml(dir.file(kFlagFile), "");
    std::string text = "(missing)";
    xml.get_string("Device:Voltage_overload_flag:", text);
    return text;
}

class Vxi11Voltprt : public vek_test::vxi11_instrument_test<> {
protected:
    void SetUp() override { start(); }
    // Every setting suspends the overload detection while it is made, and
    // the front panel's start-up sets the key LEDs: the mask is read once
    // the front panel has started.
    void start()
    {
        vek_test::vxi11_instrument_test<>::start();
        ASSERT_TRUE(proc->wait_for_output("$Task start:: UI", 60000)) << proc->stderr_text();
    }
    void TearDown() override { stop(); }
};

TEST_F(Vxi11Voltprt, SetAndQueryInEitherCaseReachTheMaskAndTheFile)
{
    // A fresh unit starts protected and stores the flag.
    EXPECT_EQ(q("VOLTPRT?"), "ON\n");
    EXPECT_FALSE(masked(*dir));
    struct voltprt_case {
        const char* set;
        const char* reply;
        bool errors;  // -224 queued
    };
    // Each case starts from the state the one before left.
    const voltprt_case cases[] = {
        {"VOLTPRT OFF", "OFF\n", false}, {"voltprt on", "ON\n", false},   {"VoltPrt Off", "OFF\n", false},
        {"VOLTPRT", "OFF\n", false},     {"VOLTPRT MAYBE", "OFF\n", true}, {"VOLTPRT 1", "OFF\n", true},
        {"VOLTPRT OFF,ON", "ON\n", false},
    };
    for (const voltprt_case& c : cases) {
        w(c.set);
        EXPECT_EQ(q("VOLTPRT?"), c.reply) << c.set;
        EXPECT_EQ(q("voltprt?"), c.reply) << c.set;
        bool on = std::string(c.reply) == "ON\n";
        EXPECT_EQ(masked(*dir), !on) << c.set;
        EXPECT_EQ(stored_flag(*dir), on ? "1" : "0") << c.set;
        if (c.errors) {
            EXPECT_EQ(q("SYST:ERR?").rfind("-224,", 0), 0u) << c.set;
        }
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << c.set;
    }
}

TEST_F(Vxi11Voltprt, TheFlagSurvivesARestart)
{
    w("VOLTPRT OFF");
    stop();
    start();
    EXPECT_EQ(q("VOLTPRT?"), "OFF\n");
    EXPECT_TRUE(masked(*dir));
    w("VOLTPRT ON");
    stop();
    start();
    EXPECT_EQ(q("VOLTPRT?"), "ON\n");
    EXPECT_FALSE(masked(*dir));
}

TEST_F(Vxi11Voltprt, ADeviceElementWithoutTheFlagStartsProtectedAndGainsIt)
{
    w("VOLTPRT OFF");
    stop();
    vek_test::write_file(dir->file(kFlagFile), "<?xml version=\"1.0\"?>\n<VEK_usr_system_info><Device><Power_On>"
                                               "Default</Power_On></Device></VEK_usr_system_info>\n");
    ASSERT_EQ(stored_flag(*dir), "(missing)");
    start();
    EXPECT_EQ(q("VOLTPRT?"), "ON\n");
    EXPECT_FALSE(masked(*dir));
    EXPECT_NE(stored_flag(*dir), "(missing)");
    EXPECT_NE(stored_flag(*dir), "0");
}

TEST_F(Vxi11Voltprt, SelfTestAnswersAsTheSimulatedChipsAreSet)
{
    EXPECT_EQ(q("*TST?"), "0\n");
    vek_test::write_file(dir->file("sim/chips/AD9122.fail"), "FIFO level not aligned\n");
    EXPECT_EQ(q("*TST?"), "1\n");
    std::remove(dir->file("sim/chips/AD9122.fail").c_str());
    vek_test::write_file(dir->file("sim/chips/FPGA.fail"), "version 0\n");
    EXPECT_EQ(q("*TST?"), "1\n");
    std::remove(dir->file("sim/chips/FPGA.fail").c_str());
    EXPECT_EQ(q("*TST?"), "0\n");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

// The rounds of the kill test: each arms the simulation's fault point at a
// step and a pass of the flag file's writes, counted from the start, beyond
// those of the start-up, and sends the burst; the fault point ends the
// instrument there. One case a round, each in a folder of its own.
constexpr int kKillRounds = 10;
const char* const kKillSteps[] = {"atomic.created", "atomic.written", "atomic.synced", "atomic.renamed",
                                  "atomic.dir_synced"};

const char* kill_step(int round) { return kKillSteps[round % 5]; }
int kill_pass(int round) { return 10 + 17 * (round / 2) + round % 2; }

class Vxi11VoltprtKill : public vek_test::vxi11_instrument_test<::testing::TestWithParam<int>> {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    // Runs the round on the started instrument, which it leaves stopped.
    void kill_round(int round)
    {
        std::string burst;
        for (int i = 0; i < 100; ++i) {
            burst += i % 2 == 0 ? "VOLTPRT OFF;:" : "VOLTPRT ON;:";
        }
        burst += "VOLTPRT OFF";
        stop();
        const char* step = kill_step(round);
        const int pass = kill_pass(round);
        const std::string armed = sim_fault_stop_text(step, pass, "VEK_usr_system_info.xml");
        const std::string name = vek_test::cut_round_text(round, step, pass, "");
        std::printf("%s\n", name.c_str());
        std::fflush(stdout);
        vek_test::write_file(dir->file(SIM_FAULT_STOP_AT_FILE), armed);
        std::remove(dir->file(SIM_FAULT_RECORD_FILE).c_str());
        start();
        std::thread sender([&] { client.write(burst); });
        // The cut is the process's end; the bound only stops a burst that
        // never reaches the step.
        int status = proc->wait_exit(60000);
        if (status == -1) {
            status = proc->stop(SIGKILL);
            ADD_FAILURE() << name << ": the step was never reached";
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << name << ": status " << status;
        sender.join();
        client.close_link();
        client.disconnect();
        proc.reset();
        port = 0;
        const std::string record = vek_test::read_file(dir->file(SIM_FAULT_RECORD_FILE));
        EXPECT_EQ(record, armed + "cut=" + dir->file(kFlagFile) + "\n") << name;

        xmlDocPtr doc = lib_xml_parse_file(dir->file(kFlagFile));
        ASSERT_NE(doc, nullptr) << name << ":\n" << vek_test::read_file(dir->file(kFlagFile));
        xmlFreeDoc(doc);
        std::string flag = stored_flag(*dir);
        EXPECT_TRUE(flag == "0" || flag == "1") << name << ": " << flag;
    }
};

TEST_P(Vxi11VoltprtKill, AKillWhileTheFlagIsWrittenLeavesTheFileWhole)
{
    kill_round(GetParam());
}

std::string kill_round_name(const ::testing::TestParamInfo<int>& info)
{
    return vek_test::cut_case_name(static_cast<size_t>(info.param), kill_step(info.param), kill_pass(info.param), "");
}

INSTANTIATE_TEST_SUITE_P(EveryStep, Vxi11VoltprtKill, ::testing::Range(0, kKillRounds), kill_round_name);

// After the last round's cut, the next start answers the flag the file holds.
TEST_F(Vxi11VoltprtKill, TheStartAfterAKillAnswersTheStoredFlag)
{
    ASSERT_NO_FATAL_FAILURE(kill_round(kKillRounds - 1));
    std::remove(dir->file(SIM_FAULT_STOP_AT_FILE).c_str());
    start();
    EXPECT_EQ(q("VOLTPRT?"), stored_flag(*dir) == "0" ? "OFF\n" : "ON\n");
}

}  // namespace
