// The SCPI task as its clients reach it: transports run program messages
// from their own tasks, the Config and UI tasks register commands, and the
// binary-block commands take their data byte for byte.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/module.h"
#include "core/result.h"
#include "core/vek_os.h"
#include "remote/scpi_block_registry.h"
#include "remote/scpi_lib.h"
#include "remote/scpi_main.h"
#include "remote/scpi_param_io.h"
#include "remote/scpi_param_parser.h"
#include "remote/scpi_units.h"
#include "tests/support/scpi_task_env.h"

namespace {

using vek_test::run_in_task;

// ---------------------------------------------------------------------------
// Instrument-like handlers; they run in the SCPI task, the test reads what
// they recorded after its synchronous call has returned.

struct call_t {
    std::string pattern;
    std::string list;
};
std::vector<call_t> g_calls;
int g_state = -1;
std::vector<std::string> g_blocks;
std::vector<int> g_remote_flags;

// A KEY,VALUE command: records its parameter list.
int record_list(scpi_context_t* ctx)
{
    scpi_param_parser_t parser;
    std::string list;
    parser.read_all_params(ctx, list);
    g_calls.push_back({ctx->current->pattern, list});
    return 1;
}

// The query form: answers its keys as the instrument's commands do.
int answer_bswv(scpi_context_t* ctx)
{
    scpi_param_parser_t p;
    std::string frq = p.double_to_string(12345678.9);
    p.append_unit_hz(frq);
    std::string amp = p.float_to_string(static_cast<float>(0.1));
    p.append_unit_v(amp);
    std::string text = "WVTP," + p.get_wave_name(0) + ",FRQ," + frq + ",AMP," + amp;
    scpi_lib_prefix_space(text);
    text.insert(0, "C1:BSWV");
    scpi_result_string(ctx, text.c_str());
    return 1;
}

// "TEST:STATe STATE,<word>": the word goes through a keyword map.
int set_state(scpi_context_t* ctx)
{
    static const scpi_keyword_map_t map;
    scpi_param_parser_t parser;
    std::string list;
    parser.read_all_params(ctx, list);
    std::string word;
    if (parser.get_value(list, "STATE", word) == 1) {
        int value = 0;
        if (map.read_value(ctx, word, value)) {
            g_state = value;
        }
    }
    return 1;
}

void store_block(std::string* data)
{
    g_blocks.push_back(*data);
}

void note_flag(int flag)
{
    g_remote_flags.push_back(flag);
}

// ---------------------------------------------------------------------------

class ScpiTask : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        vek_test::start_scpi_task();
        run_in_task(MOD_ID_CONFIG, [] {
            first_index = scpi_lib_register_scpi_command("C1:BaSicWaVe", record_list);
            scpi_lib_register_scpi_command("C2:BaSicWaVe", record_list);
            scpi_lib_register_scpi_command("C1:BaSicWaVe?", answer_bswv);
            scpi_lib_register_scpi_command("TEST:STATe", set_state);
            scpi_if_register_bin_command("TEST:DATA", store_block, 5);
        });
    }

    void SetUp() override
    {
        g_calls.clear();
        g_blocks.clear();
        exec("*CLS");
    }

    // Runs a program message from a transport task; the reply.
    static std::string exec(const std::string& text, int module = MOD_ID_USBTMC,
                            std::string initial = "")
    {
        std::string out = std::move(initial);
        run_in_task(module, [&] {
            std::string in = text;
            scpi_if_execute(&in, &out, scpi_if_execute_kind_sync);
        });
        return out;
    }

    static int register_in_config(const char* pattern)
    {
        int index = -1;
        run_in_task(MOD_ID_CONFIG,
                    [&] { index = scpi_lib_register_scpi_command(pattern, record_list); });
        return index;
    }

    static int first_index;
};

int ScpiTask::first_index = 0;

TEST_F(ScpiTask, RunsProgramMessagesFromTransportTasks)
{
    EXPECT_EQ(exec("*OPC?;*STB?"), "10\n");
    EXPECT_EQ(exec("*OPC?", MOD_ID_VXI11), "1\n");
    // No answer items: an empty reply, and the previous content is gone.
    EXPECT_EQ(exec("*CLS", MOD_ID_USBTMC, "old"), "");
    EXPECT_EQ(exec("", MOD_ID_USBTMC, "old"), "");

    // The error queue in both standard forms of the query.
    EXPECT_EQ(exec("NOSUCH:CMD"), "");
    EXPECT_EQ(exec("SYSTem:ERRor:NEXT?"), "-113,Undefined header,NOSUCH:CMD\n\n");
    EXPECT_EQ(exec("SYST:ERR?"), "+0, No error\n");
}

TEST_F(ScpiTask, CommandsRegisterWithLongAndShortFormAndDispatch)
{
    // The 23 built-ins take 0 to 22: the first registration gets 23, 24.
    EXPECT_EQ(first_index, 24);

    exec("C1:BSWV FRQ,100");
    exec("c1:basicwave AMP,2");
    exec("C1:BASIC FRQ,1");  // neither form
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].pattern, "C1:BSWV");
    EXPECT_EQ(g_calls[0].list, "FRQ,100");
    EXPECT_EQ(g_calls[1].pattern, "C1:BaSicWaVe");
    EXPECT_EQ(exec("SYST:ERR?"), "-113,Undefined header,C1:BASIC \n");

    EXPECT_EQ(exec("C1:BSWV?"), "C1:BSWV WVTP,SINE,FRQ,12345678.9HZ,AMP,0.1V\n");

    // A pattern whose short form is itself takes two entries; one without
    // an upper-case letter takes one and answers 0.
    int sync = register_in_config("C1:SYNC");
    EXPECT_EQ(register_in_config("lower:case"), 0);
    EXPECT_EQ(register_in_config("C1:NEXT"), sync + 3);

    // A null handler registers nothing.
    int none = -1;
    run_in_task(MOD_ID_CONFIG, [&] { none = scpi_lib_register_scpi_command("C1:NULL", nullptr); });
    EXPECT_EQ(none, 0);
    EXPECT_EQ(register_in_config("C1:AFTER"), sync + 5);
}

TEST_F(ScpiTask, OnlyAllowedSendersAreServed)
{
    // The UI task is no sender until it adds itself.
    EXPECT_EQ(exec("*OPC?", MOD_ID_UI, "untouched"), "untouched");
    scpi_if_add_source_module(MOD_ID_UI);
    EXPECT_EQ(exec("*OPC?", MOD_ID_UI), "1\n");
}

TEST_F(ScpiTask, ParameterListsEndAtTheirOwnCommand)
{
    EXPECT_EQ(exec("C1:BSWV WVTP, sine,FRQ,1KHZ ,AMP,500mV;:C2:BSWV FRQ , 100 ;*OPC?"), "1\n");
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].list, "WVTP,SINE,FRQ,1KHZ,AMP,500MV");
    EXPECT_EQ(g_calls[1].pattern, "C2:BSWV");
    EXPECT_EQ(g_calls[1].list, "FRQ,100");
    EXPECT_EQ(exec("SYST:ERR?"), "+0, No error\n");  // every list was consumed

    scpi_param_parser_t p;
    double frq = 0;
    double amp = 0;
    int unit = -1;
    EXPECT_EQ(p.get_double_value(g_calls[0].list, "FRQ", frq), 1);
    EXPECT_EQ(p.get_double_value(g_calls[0].list, "AMP", amp, &unit), 1);
    EXPECT_DOUBLE_EQ(frq, 1000.0);
    EXPECT_DOUBLE_EQ(amp, 0.5);
    EXPECT_EQ(unit, SCPI_UNIT_VOLT);
    EXPECT_TRUE(p.has_key(g_calls[0].list, "WVTP"));
    EXPECT_FALSE(p.has_key(g_calls[0].list, "PHSE"));
}

TEST_F(ScpiTask, UnknownKeywordIsRefusedAndChangesNothing)
{
    exec("TEST:STAT STATE,ON");
    EXPECT_EQ(g_state, 1);
    exec("TEST:STAT STATE,YES");
    EXPECT_EQ(g_state, 1);
    EXPECT_EQ(exec("SYST:ERR?"), "-224,Illegal parameter value,TEST:STAT \n");
    exec("TEST:STAT STATE,OFF");
    EXPECT_EQ(g_state, 0);
    EXPECT_EQ(exec("SYST:ERR?"), "+0, No error\n");
}

TEST_F(ScpiTask, BlockCommandGetsItsBytesIntact)
{
    const std::string data("a\0b\nc;d\r\"#\xff", 11);
    const std::string block = "#211" + data;
    // The answer is left as the transport passed it, the parser sees nothing.
    EXPECT_EQ(exec("TEST:DATA " + block, MOD_ID_VXI11, "stale"), "stale");
    ASSERT_EQ(g_blocks.size(), 1u);
    EXPECT_EQ(g_blocks[0], block);
    EXPECT_EQ(g_blocks[0].size(), 15u);

    // After keys, and raw data without a block header.
    const std::string keyed = "WVNM,wave1,WAVEDATA,#14" + std::string("\0\n\0\n", 4) + "\n";
    exec("TEST:DATA " + keyed);
    const std::string raw("\x01\x00\x02;\n", 5);
    exec("TEST:DATA\r" + raw);
    ASSERT_EQ(g_blocks.size(), 3u);
    EXPECT_EQ(g_blocks[1], keyed);
    EXPECT_EQ(g_blocks[2], raw);
    EXPECT_EQ(exec("SYST:ERR?"), "+0, No error\n");

    // Straight after the name an LF does not end it: the parser gets the text.
    exec("TEST:DATA\n#15abcde");
    EXPECT_EQ(g_blocks.size(), 3u);
    EXPECT_EQ(exec("SYST:ERR?"), "-113,Undefined header,TEST:DATA\n\n");
}

TEST_F(ScpiTask, MalformedAndOversizedBlocksAreRefused)
{
    struct case_t {
        std::string text;
        std::string error;
    };
    const case_t cases[] = {
        {"TEST:DATA #520000abc", "-161,Invalid block data,TEST:DATA \n"},   // fewer bytes
        {"TEST:DATA #3", "-161,Invalid block data,TEST:DATA \n"},           // cut header
        {"TEST:DATA #2x1abc", "-161,Invalid block data,TEST:DATA \n"},      // not digits
        {"TEST:DATA WAVEDATA,#19ab", "-161,Invalid block data,TEST:DATA \n"},
        {"TEST:DATA #9100000000", "-223,Too much data,TEST:DATA \n"},       // over the limit
    };
    for (const case_t& c : cases) {
        EXPECT_EQ(exec(c.text, MOD_ID_USBTMC, "kept"), "kept") << c.text;
        EXPECT_EQ(exec("SYST:ERR?"), c.error) << c.text;
    }
    EXPECT_TRUE(g_blocks.empty());
}

TEST_F(ScpiTask, BlockNamesAreBoundedAndReplaceable)
{
    const std::string name30(30, 'N');
    const std::string name31(31, 'N');
    int r30 = 0;
    int r31 = 0;
    run_in_task(MOD_ID_CONFIG, [&] {
        r30 = scpi_if_register_bin_command(name30.c_str(), store_block, 1);
        r31 = scpi_if_register_bin_command(name31.c_str(), store_block, 1);
    });
    EXPECT_EQ(r30, 1);
    EXPECT_EQ(r31, SCPI_BIN_NAME_TOO_LONG);
    EXPECT_TRUE(scpi_bin_file_parser_t::get_instance().is_registered(name30));
    EXPECT_FALSE(scpi_bin_file_parser_t::get_instance().is_registered(name31));

    exec(name30 + " #13xyz");
    ASSERT_EQ(g_blocks.size(), 1u);
    EXPECT_EQ(g_blocks[0], "#13xyz");

    // A blank after the 31st character does not end a name.
    EXPECT_EQ(scpi_bin_file_parser_t::get_cmd_name(name31 + " x"), name31 + " x");
    EXPECT_EQ(scpi_bin_file_parser_t::get_cmd_name(name30 + " x"), name30);
}

TEST_F(ScpiTask, RemoteCallbackSeesTheFlagOfEachCommand)
{
    int rc = -1;
    run_in_task(MOD_ID_CONFIG, [&] { rc = scpi_if_register_remote_callback(nullptr); });
    EXPECT_EQ(rc, 0);
    // The front panel is not one of the SCPI task's sources: its registration
    // is rejected, installs nothing and answers 0.
    run_in_task(MOD_ID_UI, [&] { rc = scpi_if_register_remote_callback(note_flag); });
    EXPECT_EQ(rc, 0);
    g_remote_flags.clear();
    exec("*CLS");
    EXPECT_TRUE(g_remote_flags.empty());
    run_in_task(MOD_ID_CONFIG, [&] { rc = scpi_if_register_remote_callback(note_flag); });
    EXPECT_EQ(rc, 1);
    g_remote_flags.clear();
    exec("*CLS;C1:BSWV FRQ,1");
    exec("TEST:DATA #11z");
    EXPECT_EQ(g_remote_flags, (std::vector<int>{1, 1, 5}));
}

TEST_F(ScpiTask, CopiedExecutionFillsTheOutputLater)
{
    std::string async_out = "before";
    run_in_task(MOD_ID_USBTMC, [&] {
        std::string in("*OPC?", 5);
        scpi_if_execute(&in, &async_out, 2);
    });
    // Messages run in arrival order: once this one returns, the copy has run.
    EXPECT_EQ(exec("*OPC?"), "1\n");
    EXPECT_EQ(async_out, "1\n");
}

// A command text that could not be sent to the SCPI task answers below 0,
// runs nothing and leaves the output as it was; the next one goes.
TEST_F(ScpiTask, ExecutionThatWasNotSentAnswersFailure)
{
    std::string out = "untouched";
    std::string async_out = "untouched";
    int sync_rc = 0;
    int async_rc = 0;
    int async_alloc_rc = 0;
    g_state = -7;
    run_in_task(MOD_ID_USBTMC, [&] {
        std::string in = "TEST:STAT STATE,ON";
        gos_msgsnd_fail_next(1);
        sync_rc = scpi_if_execute_sync(&in, &out);
        std::string query = "*OPC?";
        gos_msgsnd_fail_next(1);
        async_rc = scpi_if_execute_async(&query, &async_out);
        gos_malloc_fail_next(1);
        async_alloc_rc = scpi_if_execute_async(&query, &async_out);
        gos_msgsnd_fail_next(0);
        gos_malloc_fail_next(0);
    });
    EXPECT_LT(sync_rc, 0);
    EXPECT_LT(async_rc, 0);
    EXPECT_EQ(async_alloc_rc, RESULT_NO_MEMORY);
    EXPECT_EQ(exec("*OPC?"), "1\n");  // after anything that was queued
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(async_out, "untouched");
    EXPECT_EQ(g_state, -7) << "the state command never ran";

    int rc = -1;
    run_in_task(MOD_ID_USBTMC, [&] {
        std::string in = "*OPC?";
        rc = scpi_if_execute_sync(&in, &out);
    });
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(out, "1\n");
}

TEST_F(ScpiTask, ConditionBitsFromOtherTasks)
{
    run_in_task(MOD_ID_CONFIG, [] {
        scpi_if_set_ques_bits(0x12);
        scpi_if_clear_ques_bits(0x02);
        scpi_if_set_oper_bits(0x05);
    });
    EXPECT_EQ(exec("STAT:QUES:COND?;:STAT:OPER:COND?"), "165\n");
    run_in_task(MOD_ID_CONFIG, [] {
        scpi_if_clear_ques_bits(0x10);
        scpi_if_clear_oper_bits(0x05);
    });
    EXPECT_EQ(exec("STAT:QUES:COND?;:STAT:OPER:COND?"), "00\n");
}

TEST(ScpiStartup, RemoteInputWaitsForStartUpDone)
{
    EXPECT_FALSE(scpi_if_is_startup_done());
    EXPECT_FALSE(scpi_if_wait_startup_done(10));
    std::atomic<bool> woke{false};
    std::thread waiter([&] { woke = scpi_if_wait_startup_done(-1); });
    scpi_if_set_startup_done();
    waiter.join();
    EXPECT_TRUE(woke);
    EXPECT_TRUE(scpi_if_wait_startup_done(0));
}

}  // namespace
