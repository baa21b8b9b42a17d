// The calibration commands on the built instrument over VXI-11, for a unit
// of each series: the replies of every query and alias, response points in
// the print at once and in the flash only after a save, refusals that leave
// the data as they were, the counter and duty lines, save and clear against
// a failing flash, the self calibration queried while it runs and after,
// and the feedback steps and DC levels against the board's feedback plant.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "cali/data/cali_mirel.h"
#include "cali/data/cali_tovan.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/sim/sim_fpga_amp.h"
#include "platform/sim/sim_fpga_fb_adc.h"
#include "tests/cali/cali_fixture.h"
#include "tests/support/vxi11_instrument.h"

namespace {

const char* const kNoError = "+0, No error\n";

class Vxi11CaliCommands : public vek_test::vxi11_instrument_test<::testing::TestWithParam<int>> {
protected:
    void SetUp() override
    {
        dir = std::make_unique<vek_test::temp_app_dir>(true);
        ASSERT_TRUE(vek_test::set_product_id(*dir, drv_test::product_id(GetParam())));
        start();
    }
    void TearDown() override { stop(); }
    bool tovan() const { return GetParam() == DRV_SERIES_TOVAN; }

    // The print of data as the instrument answers it.
    static std::string print_of(cali_test::cali_object_t& data)
    {
        std::string text;
        data->cali_print_to_string(text);
        return text + "\n";
    }
    std::string flash() { return vek_test::read_file(dir->file("sim/flash/fpga_flash.bin")); }
    // The payload of the record at the start of the flash.
    std::vector<uint8_t> flash_payload(cali_test::cali_object_t& data)
    {
        const std::string image = flash();
        if (image.size() < data.record_bytes()) {
            return {};
        }
        return std::vector<uint8_t>(image.begin() + 24, image.begin() + data.record_bytes());
    }
    // The series' feedback plant on, with extra lines of "input/fb_adc.txt";
    // the instrument starts again to take it from the beginning.
    void plant_on(const std::string& extra)
    {
        stop();
        ::mkdir(dir->file("sim").c_str(), 0755);
        ::mkdir(dir->file("sim/input").c_str(), 0755);
        vek_test::write_file(dir->file("sim/input/fb_adc.txt"), "series=" + std::to_string(GetParam()) + "\n" + extra);
        start();
    }
    // A register as "sim/fpga/registers.txt" shows it now.
    unsigned reg(int index)
    {
        const std::string head = std::to_string(index) + " ";
        const std::string text = vek_test::read_file(dir->file("sim/fpga/registers.txt"));
        for (const std::string& line : vek_test::split_lines(text)) {
            if (line.compare(0, head.size(), head) == 0) {
                return static_cast<unsigned>(std::stoul(line.substr(head.size()), nullptr, 16));
            }
        }
        return ~0u;
    }
    // Whether the self calibration completes (it runs in virtual time, so
    // the wait is only for the computing).
    bool wait_complete()
    {
        for (int i = 0; i < 6000; ++i) {
            if (q("SLFCALI?") == "SLFCALI,complete\n") {
                return true;
            }
            ::usleep(20000);
        }
        return false;
    }
    // A print from its first line to its length line, which counts the
    // characters above it (the larger series' count in 16 bits).
    static bool whole_print(const std::string& text)
    {
        const std::string key = "cali info string len = ";
        const size_t at = text.rfind(key);
        if (text.rfind("\n[INFO START]", 0) != 0 || at == std::string::npos || text.find('\n', at) != text.size() - 1) {
            return false;
        }
        const unsigned long len = std::stoul(text.substr(at + key.size()));
        return len == at || len == (at & 0xFFFF);
    }
    static double number_after(const std::string& text, const std::string& key)
    {
        const size_t at = text.find(key);
        return at == std::string::npos ? NAN : std::stod(text.substr(at + key.size()));
    }
    // The print without its three feedback-line lines and its length line.
    static std::string without_feedback_line(const std::string& text)
    {
        std::string out;
        for (const std::string& line : vek_test::split_lines(text)) {
            if (line.rfind("fb_", 0) != 0 && line.rfind("cali info string len", 0) != 0) {
                out += line + "\n";
            }
        }
        return out;
    }
    // The command queues one error with this code, and nothing else.
    void expect_error(const std::string& command, int code)
    {
        w(command);
        EXPECT_EQ(q("SYST:ERR?").rfind(std::to_string(code) + ",", 0), 0u) << command;
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << command;
    }
};

TEST_P(Vxi11CaliCommands, QueriesAndTheirAliasesAnswerExactly)
{
    // The larger series' default counter line sets the trigger register.
    const std::string counter_line =
        tovan() ? "REG,13106,DUTY,0,MODE,AC,DELTA,13107.2,SLOPE,10922.7" : "REG,0,DUTY,0,MODE,AC,DELTA,0,SLOPE,0";
    const std::string duty_line = tovan() ? "DUTYCALI DELTA,0,SLOPE,0" : "DUTYCALI DELTA,0,SLOPE,1";
    w("C1:OUTP LOAD,50");
    w("C1:AMPDBM 4");
    w("C2:OUTP LOAD,50");
    w("C2:AMplitudeDBM -3.5");
    struct row_t {
        std::vector<std::string> forms;
        std::string reply;
    };
    const row_t rows[] = {
        {{"SLFCALI?", "SeLFCALIbration?"}, "SLFCALI,incomplete"},
        {{"FCNTCALI?", "FreqCouNTerCALIbration?"}, "FCNTCALI STATE,OFF,TRG,0," + counter_line},
        {{"C1:DUTYCALI?", "C1:DUTYCALIbration?", "C2:DUTYCALI?", "C2:DUTYCALIbration?"}, duty_line},
        {{"C1:AMPDBM?", "C1:AMPlitudeDBM?"}, "AMPDBM,4dBm"},
        {{"C2:AMPDBM?", "C2:AMPlitudeDBM?"}, "AMPDBM,-3.5dBm"},
    };
    for (const row_t& row : rows) {
        for (const std::string& form : row.forms) {
            EXPECT_EQ(q(form), row.reply + "\n") << form;
        }
    }
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    // dBm does not apply to a high-impedance load; a clamped value fails.
    w("C1:OUTP LOAD,HZ");
    expect_error("C1:AMPDBM?", -1);
    expect_error("C2:AMPDBM 99", -1);
}

TEST_P(Vxi11CaliCommands, PrintAnswersTheWholeDataAsOneItem)
{
    cali_test::cali_object_t defaults(GetParam());
    const std::string expected = print_of(defaults);
    ASSERT_NE(expected.find("[INFO END]"), std::string::npos);
    for (const char* form : {"PRTCALI", "PRinTCALIbration", "printcali"}) {
        EXPECT_EQ(q(form), expected) << form;
    }
    // Read in small pieces, the reply is the same whole text.
    EXPECT_EQ(client.query("PRTCALI", 1000), expected);
}

TEST_P(Vxi11CaliCommands, ResponsePointsShowInThePrintAtOnceAndInFlashAfterASave)
{
    cali_test::cali_object_t want(GetParam());
    const std::string before = flash();
    w("C2:FRSPAJT STATE,1,INDEX,12,OSIG_FRQ,120000000,COMP,-0.5");
    want->cali_set_frq_data(1, 1, 12, 120e6, -0.5);
    w("C1:FreqReSPAJusT STATE,1,INDEX,3,OSIG_FRQ,1000,LOWFREQ_COMP,0.25");
    want->cali_set_low_freq_response(0, 1, 3, 0.25);
    // A key without its partner runs nothing.
    w("C1:FRSPAJT STATE,0,OSIG_FRQ,1000,COMP,3");
    EXPECT_EQ(q("PRTCALI"), print_of(want));
    EXPECT_EQ(flash(), before);
    EXPECT_EQ(q("SYST:ERR?"), kNoError);

    for (const char* save : {"SVAJTDT", "savecali", "SaVeAJusTDaTa"}) {
        w(save);
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << save;
        EXPECT_EQ(flash_payload(want), want.payload()) << save;
    }
    // The saved data come back after a restart.
    stop();
    start();
    EXPECT_EQ(q("PRTCALI"), print_of(want));
}

TEST_P(Vxi11CaliCommands, SignalOutputSetsTheChannel)
{
    w("C2:FRSPAJT OSIG_FRQ,1234567,OSIG_AMP,1,OSIG_OFFSET,0.1");
    EXPECT_EQ(q("*OPC?"), "1\n");
    EXPECT_NEAR(std::stod(vek_test::fpga_state(*dir)["ch1.frequency"]), 1234567, 1e-3);
    w("C2:FRSPAJT OSIG_FRQ,1234567,OSIG_AMP,1,MULTI_COMP,0.2");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_P(Vxi11CaliCommands, RefusedValuesStoreNothing)
{
    const std::string sheets = std::to_string(tovan() ? CALI_TOVAN_SHEETS : CALI_MIREL_SHEETS);
    const std::string points = std::to_string(tovan() ? CALI_TOVAN_FRQ_SLOTS : CALI_MIREL_FRQ_POINTS);
    const std::string low_points = std::to_string(tovan() ? CALI_TOVAN_LOW_POINTS : CALI_MIREL_LOW_POINTS);
    const std::string before = q("PRTCALI");
    const std::string fcnt = q("FCNTCALI?");
    struct row_t {
        std::string command;
        int code;
    };
    const row_t rows[] = {
        {"C1:FRSPAJT STATE,-1,INDEX,2,OSIG_FRQ,1000,COMP,1", -1},
        {"C1:FRSPAJT STATE,1,INDEX,2x,OSIG_FRQ,1000,COMP,1", -1},
        {"C1:FRSPAJT STATE,1,INDEX,2,OSIG_FRQ,1000,COMP,abc", -1},
        {"C1:FRSPAJT STATE,1,INDEX,2,OSIG_FRQ,1000,COMP", -1},
        {"C1:FRSPAJT STATE," + sheets + ",INDEX,2,OSIG_FRQ,1000,COMP,1", -1},
        {"C1:FRSPAJT STATE,256,INDEX,2,OSIG_FRQ,1000,COMP,1", -1},
        {"C2:FRSPAJT STATE,0,INDEX," + points + ",OSIG_FRQ,1000,COMP,1", -1},
        {"C2:FRSPAJT STATE,0,INDEX," + low_points + ",OSIG_FRQ,1000,LOWFREQ_COMP,1", -1},
        {"C1:FRSPAJT STATE,0,INDEX,1,OSIG_FRQ,1000,OSIG_AMP,1,COMP,-", -1},
        {"FCNTCALI DELTA,ABC,SLOPE,2", -1},
        {"FCNTCALI REG,-5,DELTA,1,SLOPE,2", -1},
        {"C1:DUTYCALI DELTA,1,SLOPE,X", -1},
        {"FDBKAJT DCOFST,abc", -1},
        {"C1:AMPDBM abc", -1},
        // Words outside their keys' tables skip that action only.
        {"FCNTCALI STATE,YES", -224},
        {"FCNTCALI MODE,XC", -224},
        {"FDBKAJT STEP,init", -224},
        {"C1:DUTYCALI DUTY,50,WVTP,TRIANGLE", -224},
    };
    for (const row_t& row : rows) {
        expect_error(row.command, row.code);
        EXPECT_EQ(q("PRTCALI"), before) << row.command;
    }
    EXPECT_EQ(q("FCNTCALI?"), fcnt);
}

// Values past the float range (the queries and the print show floats) are
// refused like values that are no number: -1, nothing sent or stored. The
// range's own ends are taken.
TEST_P(Vxi11CaliCommands, ValuesBeyondTheFloatRangeAreRefused)
{
    const std::string before = q("PRTCALI");
    const std::string fcnt = q("FCNTCALI?");
    const std::string duty = q("C1:DUTYCALI?");
    const std::string frequency = vek_test::fpga_state(*dir)["ch1.frequency"];
    const char* const commands[] = {
        "FCNTCALI DELTA,1E308,SLOPE,2",
        "FCNTCALI DELTA,1,SLOPE,-1E308",
        "FCNTCALI DELTA,1,SLOPE,3.5E38",
        "FCNTCALI TRG,1E308",
        "C1:DUTYCALI DELTA,1E308",
        "C2:DUTYCALI SLOPE,-3.5E38",
        "C1:DUTYCALI DUTY,1E308",
        "C1:FRSPAJT STATE,0,INDEX,1,OSIG_FRQ,1000,COMP,1E308",
        "C2:FRSPAJT STATE,1,INDEX,2,OSIG_FRQ,1000,LOWFREQ_COMP,-1E308",
        "C1:FRSPAJT STATE,0,INDEX,1,OSIG_FRQ,1E33MHZ,COMP,1",  // past the range once scaled
        "C1:FRSPAJT OSIG_FRQ,1E308,OSIG_AMP,1",
        "C1:FRSPAJT OSIG_FRQ,1000,OSIG_AMP,1E308",
        "C1:FRSPAJT OSIG_FRQ,1000,OSIG_AMP,1,OSIG_OFFSET,-1E308",
        "C1:FRSPAJT OSIG_FRQ,1000,OSIG_AMP,1,MULTI_COMP,1E308",
        "FDBKAJT DCOFST,1E308",
    };
    for (const char* command : commands) {
        expect_error(command, -1);
        EXPECT_EQ(q("PRTCALI"), before) << command;
        EXPECT_EQ(q("FCNTCALI?"), fcnt) << command;
        EXPECT_EQ(q("C1:DUTYCALI?"), duty) << command;
    }
    EXPECT_EQ(vek_test::fpga_state(*dir)["ch1.frequency"], frequency);

    w("FCNTCALI DELTA,3.4E38,SLOPE,-3.4E38");
    w("C1:DUTYCALI DELTA,-3.4E38,SLOPE,3.4E38");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    const std::string fcnt_line = tovan() ? "DELTA,3.4e+38,SLOPE,-3.4e+38\n" : "DELTA,0,SLOPE,0\n";
    const std::string now = q("FCNTCALI?");
    EXPECT_EQ(now.substr(now.find("DELTA")), fcnt_line);
    EXPECT_EQ(q("C1:DUTYCALI?"), tovan() ? "DUTYCALI DELTA,0,SLOPE,0\n" : "DUTYCALI DELTA,-3.4e+38,SLOPE,3.4e+38\n");
}

TEST_P(Vxi11CaliCommands, CounterAndDutyLinesChangeInMemory)
{
    const std::string fcnt = q("FCNTCALI?");
    // DELTA without SLOPE warns and changes nothing.
    w("FCNTCALI DELTA,1.5");
    EXPECT_TRUE(proc->wait_for_output("Please check the command slope parameter", 5000));
    EXPECT_EQ(q("FCNTCALI?"), fcnt);
    w("fcntcali state,on,trg,0.5,mode,dc,delta,1.5,slope,2.25");
    const std::string line = tovan() ? "REG,18567,DUTY,0,MODE,DC,DELTA,1.5,SLOPE,2.25" : "REG,0,DUTY,0,MODE,DC,DELTA,0,SLOPE,0";
    EXPECT_EQ(q("FCNTCALI?"), "FCNTCALI STATE,ON,TRG,0.5," + line + "\n");
    // DEF brings the default line back.
    w("FCNTCALI DEF,STATE,OFF");
    const std::string now = q("FCNTCALI?");
    EXPECT_EQ(now.rfind("FCNTCALI STATE,OFF,TRG,0.5,", 0), 0u) << now;
    EXPECT_EQ(now.substr(now.find(",DELTA")), fcnt.substr(fcnt.find(",DELTA")));

    w("C1:DUTYCALI delta,0.5");
    w("C1:DUTYCALI SLOPE,1.25");
    EXPECT_EQ(q("C1:DUTYCALI?"), tovan() ? "DUTYCALI DELTA,0,SLOPE,0\n" : "DUTYCALI DELTA,0.5,SLOPE,1.25\n");
    EXPECT_EQ(q("C2:DUTYCALI?"), tovan() ? "DUTYCALI DELTA,0,SLOPE,0\n" : "DUTYCALI DELTA,0,SLOPE,1\n");
    w("C2:DUTYCALI DUTY,30,WVTP,PULSE");
    w("C2:DUTYCALI DUTY,30");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

TEST_P(Vxi11CaliCommands, SquareWaveTakesTheSquarePathAtItsDutyLineLevel)
{
    // The smaller series' comparator level of a duty (percent) is
    // 0.3785 x sin((duty - 50) x pi / 100) on the uncalibrated line; the
    // channel's duty line maps it to slope x level + delta.
    struct case_t {
        int ch;
        double delta, slope, duty;
    };
    const case_t cases[] = {
        {1, 0.0, 1.0, 50},     // the default line at the middle: level 0
        {1, 0.1, 0.8, 20},     // below the middle
        {2, -0.05, 1.2, 75},   // the other channel, above the middle
        {1, 0.02, 1.0, 65},    // a second square on a square path
    };
    for (const case_t& c : cases) {
        const std::string ch = "C" + std::to_string(c.ch);
        const std::string key = "ch" + std::to_string(c.ch - 1) + ".";
        const int level_reg = c.ch == 1 ? 49 : 51;
        std::ostringstream line;
        line << ch << ":DUTYCALI DELTA," << c.delta << ",SLOPE," << c.slope;
        w(line.str());
        w(ch + ":BSWV WVTP,SQUARE,DUTY," + std::to_string(c.duty));
        w(ch + ":OUTP ON");  // nothing reaches the board while the output is off
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << line.str();
        const double want = 0.3785 * std::sin((c.duty - 50) * M_PI / 100) * c.slope + c.delta;
        auto state = vek_test::fpga_state(*dir);
        const uint16_t relays = static_cast<uint16_t>(std::stoul(state.at("relay_word")));
        if (tovan()) {
            // No such path: the level register and the path stay untouched.
            EXPECT_EQ(reg(level_reg), 0u) << line.str();
            EXPECT_EQ(state.at(key + "path"), "") << line.str();
            continue;
        }
        EXPECT_EQ(sim_relay_path(relays, GetParam(), c.ch - 1), std::string("square")) << line.str();
        EXPECT_EQ(state.at(key + "path"), "square") << line.str();
        EXPECT_NEAR(std::stod(state.at(key + "square_level")), want, 1e-3) << line.str();
        EXPECT_NEAR(static_cast<int16_t>(reg(level_reg)) / 10922.0, want, 1e-3) << line.str();
        // A sine takes the sine path; the level is no longer used.
        w(ch + ":BSWV WVTP,SINE");
        state = vek_test::fpga_state(*dir);
        EXPECT_EQ(state.at(key + "path"), "sine") << line.str();
        EXPECT_EQ(sim_relay_path(static_cast<uint16_t>(std::stoul(state.at("relay_word"))), GetParam(), c.ch - 1),
                  std::string("sine"))
            << line.str();
    }
}

TEST_P(Vxi11CaliCommands, FeedbackSequenceOverThePlantSavesTheLine)
{
    plant_on("");
    const sim_fb_plant_t plant = sim_fb_plant_default(GetParam());
    const std::string before = q("PRTCALI");
    const std::string stored = flash();
    // Levels away from 0, +1 and -1 V, so the new line differs from the default.
    const std::string init = "STEP,INIT", zero = "DCOFST,0.5,STEP,FIRST", pos = "DCOFST,1.5,STEP,SECOND",
                      neg = "DCOFST,-0.5,STEP,THIRD", done = "STEP,DONE";
    // The readings answer no error; a DONE out of order answers -1, keeps
    // the line and saves nothing.
    const std::vector<std::string> refused[] = {
        {zero, pos, neg, done},  // no INIT
        {init, zero, pos, done},  // the negative reading missing
    };
    for (const std::vector<std::string>& steps : refused) {
        for (const std::string& step : steps) {
            w("FDBKAJT " + step);
            if (step == done) {
                expect_errors(step, -1, 1);
            } else {
                EXPECT_EQ(q("SYST:ERR?"), kNoError) << step;
            }
        }
        EXPECT_EQ(q("PRTCALI"), before) << steps[0];
        EXPECT_EQ(flash(), stored) << steps[0];
    }

    for (const std::string& step :
         {init, std::string("DCOFST,0.5"), std::string("STEP,FIRST"), pos, neg, done}) {
        w("FeeDBacKAJusT " + step);
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << step;
    }
    // The line holds the plant's ADC words at the three levels.
    const std::string after = q("PRTCALI");
    auto word = [&](double volts) { return static_cast<double>(sim_fb_plant_word(plant, volts)); };
    EXPECT_NEAR(number_after(after, "fb_delta = "), word(0.5), 2);
    EXPECT_NEAR(number_after(after, "fb_pos_slope = "), word(1.5) - word(0.5), 2);
    EXPECT_NEAR(number_after(after, "fb_neg_slope = "), word(0.5) - word(-0.5), 2);
    // Nothing but the feedback line changed, and DONE saved it.
    EXPECT_EQ(without_feedback_line(after), without_feedback_line(before));
    stop();
    start();
    EXPECT_EQ(q("PRTCALI"), after);
}

TEST_P(Vxi11CaliCommands, DcLevelShowsInTheOffsetAdderAtOnce)
{
    const sim_fb_channel_t ch1 = sim_fb_plant_default(GetParam()).ch[0];
    for (double level : {1.5, -0.75}) {
        w("FDBKAJT DCOFST," + std::to_string(level));
        EXPECT_EQ(q("SYST:ERR?"), kNoError);
        // The registers as the board shows them right after the command.
        const double volts = ch1.adder_offset + ch1.adder_volt * static_cast<int16_t>(reg(132));
        EXPECT_NEAR(volts, level, 2 * std::fabs(ch1.adder_volt)) << level;
        const auto state = vek_test::fpga_state(*dir);
        EXPECT_TRUE(sim_relay_dc_path(static_cast<uint16_t>(std::stoul(state.at("relay_word"))), GetParam(), 0));
    }
}

TEST_P(Vxi11CaliCommands, SaveAndClearAnswerErrorsWhenTheFlashFails)
{
    cali_test::cali_object_t defaults(GetParam());
    w("C1:FRSPAJT STATE,0,INDEX,1,OSIG_FRQ,5000,COMP,1.5");
    vek_test::write_file(dir->file("sim/flash/faults.txt"), "fail_erase_blocks=1\n");  // block 0
    for (const char* command : {"SVAJTDT", "savecali", "CLRCALI", "clearcali", "CLeaRCALIbration"}) {
        expect_error(command, -1);
    }
    std::remove(dir->file("sim/flash/faults.txt").c_str());
    w("clearcali");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    EXPECT_EQ(q("PRTCALI"), print_of(defaults));
    EXPECT_EQ(flash_payload(defaults), defaults.payload());
}

TEST_P(Vxi11CaliCommands, SelfCalibrationIsQueriedWhileItRunsAndAfter)
{
    // The plant's wave-DAC offsets sit away from the defaults.
    plant_on("ch1.dac_zero=321\nch2.dac_zero=57\n");
    const std::string before = q("PRTCALI");
    const std::string stored = flash();
    // In one message the queries follow the start before the run can end.
    const std::string first = q("SLFCALI;SLFCALI?;PRTCALI;SLFCALI?");
    const std::string incomplete = "SLFCALI,incomplete";
    ASSERT_GT(first.size(), 2 * incomplete.size() + 1);
    EXPECT_EQ(first.substr(0, incomplete.size()), incomplete);
    EXPECT_EQ(first.substr(first.size() - incomplete.size() - 1), incomplete + "\n");
    EXPECT_TRUE(whole_print(first.substr(incomplete.size(), first.size() - 2 * incomplete.size() - 1))) << first;
    // The data answer whole while the Config task runs the calibration.
    bool complete = false;
    for (int i = 0; i < 6000 && !complete; ++i) {
        const std::string print = q("PRTCALI");
        EXPECT_TRUE(whole_print(print.substr(0, print.size() - 1))) << i;
        const std::string state = q("SLFCALI?");
        complete = state == "SLFCALI,complete\n";
        ASSERT_TRUE(complete || state == incomplete + "\n") << state;
        if (!complete) {
            ::usleep(20000);
        }
    }
    ASSERT_TRUE(complete);
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
    const std::string after = q("PRTCALI");
    EXPECT_NE(after, before);
    EXPECT_NE(flash(), stored);
    // The record the run saved is the data it left.
    stop();
    start();
    EXPECT_EQ(q("PRTCALI"), after);
    // The service word starts a run too.
    EXPECT_EQ(q("selfcali;SLFCALI?"), incomplete + "\n");
    EXPECT_TRUE(wait_complete());
    // A second run: the first run's flag does not answer for it.
    EXPECT_EQ(q("SLFCALI;SLFCALI?"), incomplete + "\n");
    EXPECT_TRUE(wait_complete());
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

INSTANTIATE_TEST_SUITE_P(series, Vxi11CaliCommands, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
