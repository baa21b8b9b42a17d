// The calibration commands on the built instrument over VXI-11, for a unit
// of each series: the replies of every query and alias, response points in
// the print at once and in the flash only after a save, refusals that leave
// the data as they were, the counter and duty lines, save and clear against
// a failing flash, and the self calibration queried while it runs.
#include <cstring>
#include <string>
#include <vector>

#include "cali/cali_mirel.h"
#include "cali/cali_tovan.h"
#include "drv/drv_instance_manage.h"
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

TEST_P(Vxi11CaliCommands, FeedbackSequenceIsTakenInItsOrder)
{
    for (const char* step : {"STEP,INIT", "DCOFST,0,STEP,FIRST", "DCOFST,2,STEP,SECOND", "DCOFST,-2,STEP,THIRD",
                             "STEP,DONE"}) {
        w(std::string("FeeDBacKAJusT ") + step);
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << step;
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
    w("SLFCALI");
    EXPECT_EQ(q("SLFCALI?"), "SLFCALI,incomplete\n");
    // The data answer while the Config task runs the calibration.
    EXPECT_NE(q("PRTCALI").find("[INFO END]"), std::string::npos);
    w("selfcali");
    EXPECT_EQ(q("*OPC?"), "1\n");
    EXPECT_EQ(q("SYST:ERR?"), kNoError);
}

INSTANTIATE_TEST_SUITE_P(series, Vxi11CaliCommands, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
