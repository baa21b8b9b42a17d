// The parser end to end: messages in, answers and error-queue entries out.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui_hooks.h"
#include "remote/scpi_parser.h"
#include "tests/remote/scpi_harness.h"

namespace {

using entries_t = std::vector<std::string>;

// A node matches in exactly two spellings, case ignored: the whole node, or the upper-case letters
// it starts with. That run stops at the first lower-case letter, so BaSicWaVe shortens to B and
// not to BSWV. A bracketed node may be left out wherever it stands, the question mark must agree
// on both sides, and a leading colon is accepted for tree headers but not before a common command.
TEST(ScpiMatch, PatternAgainstHeader)
{
    struct case_t {
        const char* pattern;
        const char* header;
        int match;
    };
    const case_t cases[] = {
        {"STATus:OPERation[:EVENt]?", "STAT:OPER?", 1},
        {"STATus:OPERation[:EVENt]?", "STATUS:OPERATION?", 1},
        {"STATus:OPERation[:EVENt]?", "STAT:OPER:EVEN?", 1},
        {"STATus:OPERation[:EVENt]?", "stat:oper:event?", 1},
        {"STATus:OPERation[:EVENt]?", "STAT:OPER:COND?", 0},
        {"STATus:OPERation[:EVENt]?", "STAT:OPER", 0},
        {"STATus:OPERation[:EVENt]?", "STAT:OPER:EVEN", 0},
        {"STATus:OPERation[:EVENt]?", "STATU:OPER?", 0},
        {"SYSTem:VERSion?", ":SYST:VERS?", 1},
        {"SYSTem:VERSion?", "SYST:VERS", 0},
        {"SYSTem:VERSion?", "SYST:VERS?X", 0},
        {"*IDN?", "*IDN?", 1},
        {"*IDN?", "*idn?", 1},
        {"*IDN?", ":*IDN?", 0},
        {"*IDN?", "*IDN", 0},
        {"*ESE", "*ESE?", 0},
        {"[SOURce]:FREQuency", "FREQ", 1},
        {"[SOURce]:FREQuency", "SOUR:FREQ", 1},
        {"[SOURce]:FREQuency", "SOURCE:FREQUENCY", 1},
        {"[SOURce]:FREQuency", "SOUR", 0},
        {"C1:BaSicWaVe", "C1:BASICWAVE", 1},
        {"C1:BaSicWaVe", "C1:B", 1},
        {"C1:BaSicWaVe", "C1:BSWV", 0},
        {"C1:BaSicWaVe", "C2:B", 0},
        // A zero byte ends the header.
        {"*CLS", "*CLS\0junk", 1},
    };
    for (const case_t& c : cases) {
        // strlen stops at the zero byte inside the "*CLS" row, so 5 is added to pass the zero and
        // "junk" as well: 4 + 5 = 9 bytes. Without it the matcher would never meet the zero.
        size_t len = std::strlen(c.header) + (std::strcmp(c.header, "*CLS") == 0 ? 5 : 0);
        EXPECT_EQ(scpi_match_pattern(c.pattern, c.header, len), c.match)
            << c.pattern << " vs " << c.header;
    }
}

// A digit at the end of a node belongs to both of its forms: OUTPut1 accepts OUTPUT1 and OUTP1,
// while OUTP and OUTP2 fail. Anything between the two forms, such as SYSTE, is refused too.
// Lengths are passed explicitly because in a real pattern a node is followed by more text.
TEST(ScpiMatch, NodeLongShortAndSuffix)
{
    struct case_t {
        const char* node;
        const char* header;
        int match;
    };
    const case_t cases[] = {
        {"SYSTem", "SYST", 1},     {"SYSTem", "SYSTEM", 1},     {"SYSTem", "system", 1},
        {"SYSTem", "SYS", 0},      {"SYSTem", "SYSTE", 0},      {"SYSTem", "SYSTEMS", 0},
        {"BaSicWaVe", "BASICWAVE", 1}, {"BaSicWaVe", "B", 1},  {"BaSicWaVe", "BSWV", 0},
        {"OUTPut1", "OUTPUT1", 1}, {"OUTPut1", "OUTP1", 1},     {"OUTPut1", "OUTP", 0},
        {"OUTPut1", "OUTP2", 0},   {"C1", "c1", 1},             {"C1", "C", 0},
        {"MINimum", "MIN", 1},     {"MINimum", "max", 0},       {"MINimum", "MINI", 0},
    };
    for (const case_t& c : cases) {
        EXPECT_EQ(scpi_match_node(c.node, std::strlen(c.node), c.header, std::strlen(c.header)),
                  c.match)
            << c.node << " vs " << c.header;
    }
}

// One program message with the answer text it must produce and the entries that must still be
// queued afterwards. An error that the message itself reads with SYST:ERR? shows up in the reply
// and not in the queue.
struct message_case_t {
    const char* message;
    const char* reply;
    entries_t queue;
};

void run_cases(const std::vector<message_case_t>& cases)
{
    for (const message_case_t& c : cases) {
        // A new harness for each row keeps enable registers and queued errors of one message from
        // changing the result of the next.
        scpi_harness_t h;
        EXPECT_EQ(h.run(c.message), c.reply) << "message: " << c.message;
        EXPECT_EQ(h.drain(), c.queue) << "message: " << c.message;
    }
}

TEST(ScpiParser, MessagesRepliesAndQueue)
{
    // A header that runs to the end of the message is quoted with a line feed although the row
    // holds none, because text sent through the harness reaches the parser with one at its end.
    // Replies read as joined digits: "*OPC?;*STB?" gives 1 and then 0. A header without a leading
    // colon continues at the level of the previous one, so COND? after STAT:OPER:ENAB becomes
    // STAT:OPER:COND?. In "*ESE 32, 4" the register already holds 32 when the surplus parameter is
    // reported.
    run_cases({
        // Long and short forms, case, leading colon.
        {"SYST:ERR?", "+0, No error", {}},
        {"system:error?", "+0, No error", {}},
        {"SYSTEM:ERROR?", "+0, No error", {}},
        {":SYST:VERS?", "1999.0", {}},
        {"STAT:QUES?", "0", {}},
        {"STATUS:QUESTIONABLE:EVENT?", "0", {}},
        {"STAT:QUES:EVEN", "", {"-113,Undefined header,STAT:QUES:EVEN\n"}},
        {":*IDN?", "", {"-113,Undefined header,:*IDN?\n"}},
        {"FOO", "", {"-113,Undefined header,FOO\n"}},
        // Several commands: answers follow each other without a separator.
        {"*OPC?;*STB?", "10", {}},
        {"*OPC?;   *OPC?", "11", {}},
        {"*OPC?\n*OPC?\r\n*OPC?", "111", {}},
        {"*ese 16;*ESE?", "16", {}},
        {"*ESE 0x20;*ESE?", "32", {}},
        // The error entry quotes the header and the character that ended it.
        {"FOO;SYST:ERR?", "-113,Undefined header,FOO;", {}},
        {"FOO BAR", "", {"-113,Undefined header,FOO "}},
        // Empty messages and empty commands queue nothing.
        {"", "", {}},
        {";", "", {}},
        {";;  ;\n", "", {}},
        // Compound headers.
        {"SYST:ERR?;VERS?", "+0, No error1999.0", {}},
        {"STAT:OPER:ENAB 5;COND?", "0", {}},
        {"SYST:ERR?;*OPC?;VERS?", "+0, No error1", {"-113,Undefined header,VERS?\n"}},
        // Parameter errors.
        {"*ESE 32, 4;*ESE?", "32", {"-108,Parameter not allowed,"}},
        {"*ESE", "", {"-109,Missing parameter,*ESE\n"}},
        {"*ESE 3x", "", {"-138,Suffix not allowed,*ESE "}},
        {"*CLS 1", "", {"-108,Parameter not allowed,"}},
        {"*ESE?;*ESE 8;*ESE?", "08", {}},
    });
}

TEST(ScpiParser, HandlerResultsBecomeErrors)
{
    // The number sent is what the handler returns. 1 means success and queues nothing; the other
    // results here, 0 included, are queued as error codes. Codes are taken as signed 16-bit
    // values, so 65535 arrives as -1.
    run_cases({
        {"TEST:RES -13", "", {"-13,Unknown error,TEST:RES "}},
        {"TEST:RES 0", "", {"0,No error,TEST:RES "}},
        {"TEST:RES 65535", "", {"-1,Unknown error,TEST:RES "}},
        {"TEST:RES -224", "", {"-224,Illegal parameter value,TEST:RES "}},
        {"TEST:RES 1", "", {}},
        // A reader error is the only entry: the result is not queued as well.
        {"TEST:RES", "", {"-109,Missing parameter,TEST:RES\n"}},
    });
    scpi_harness_t h;
    h.run("TEST:RES -13");
    // -13 lies outside the hundreds that own an event bit, so the entry is queued and the callback
    // runs while ESR stays 0.
    EXPECT_EQ(h.reg(SCPI_REG_ESR), 0);
    EXPECT_EQ(h.error_callbacks, std::vector<int>{-13});
}

// The harness records the table's pattern and the raw parameter text, which still starts with the
// blank after the header. Comparing both shows which entry was chosen and where the parser ended
// the command.
TEST(ScpiParser, CompoundHeadersAndBoundedParameters)
{
    struct case_t {
        std::string message;
        std::vector<scpi_harness_t::call_t> calls;
        entries_t queue;
        const char* reply;
    };
    // In "C1:OUTP ON;C2:OUTP ON" the second header is composed to C1:C2:OUTP and fails; a leading
    // colon restarts at the root. A line break does not restart it, which is why the CR LF row
    // needs the colon too. In a block, the digit after '#' tells how many length digits follow:
    // #211 means two digits and 11 bytes, so the twelfth ';' ends the command. #215 asks for 15
    // bytes where fewer remain, and the handler is not called. An unclosed quote takes the rest of
    // the message, *OPC? included.
    const case_t cases[] = {
        {"C1:BSWV FRQ,100;BSWV AMP,2", {{"C1:BSWV", " FRQ,100"}, {"C1:BSWV", " AMP,2"}}, {}, ""},
        {"C1:BASICWAVE FRQ,1;:C1:B AMP,2", {{"C1:BaSicWaVe", " FRQ,1"}, {"C1:BaSicWaVe", " AMP,2"}}, {}, ""},
        {"C1:OUTP ON;:C2:OUTP ON", {{"C1:OUTPut", " ON"}, {"C2:OUTPut", " ON"}}, {}, ""},
        {"C1:OUTP ON;C2:OUTP ON", {{"C1:OUTPut", " ON"}}, {"-113,Undefined header,C2:OUTP "}, ""},
        // The quoted header is the command's own text, not the composed one.
        {"C1:BSWV FRQ,100;FOO", {{"C1:BSWV", " FRQ,100"}}, {"-113,Undefined header,FOO\n"}, ""},
        // A failed composition leaves the previous matched header in place.
        {"C1:BSWV X;FOO;BSWV Y", {{"C1:BSWV", " X"}, {"C1:BSWV", " Y"}}, {"-113,Undefined header,FOO;"}, ""},
        // ';', CR and LF inside quotes and blocks belong to the parameters.
        {"C1:BSWV WVTP,\"A;B\",FRQ,1;*OPC?", {{"C1:BSWV", " WVTP,\"A;B\",FRQ,1"}}, {}, "1"},
        {"C1:BSWV DATA,#15a;b\nc,X;*OPC?", {{"C1:BSWV", " DATA,#15a;b\nc,X"}}, {}, "1"},
        {"C1:BSWV #211" + std::string(12, ';') + "*OPC?", {{"C1:BSWV", " #211" + std::string(11, ';')}}, {}, "1"},
        // A block declared longer than what follows fails its command only.
        {"C1:BSWV #215abc;*OPC?", {}, {"-161,Invalid block data,C1:BSWV "}, "1"},
        {"C1:BSWV FRQ,#9999999999;*OPC?", {}, {"-161,Invalid block data,C1:BSWV "}, "1"},
        {"C1:BSWV \"abc;*OPC?", {{"C1:BSWV", " \"abc;*OPC?\n"}}, {}, ""},
        // '#' that does not start a block, and one inside a token, are text.
        {"C1:BSWV A#15;*OPC?", {{"C1:BSWV", " A#15"}}, {}, "1"},
        {"C1:BSWV #H1F;*OPC?", {{"C1:BSWV", " #H1F"}}, {}, "1"},
        {"C1:BSWV A\r\nC1:BSWV B", {{"C1:BSWV", " A"}}, {"-113,Undefined header,C1:BSWV "}, ""},
        {"C1:BSWV A\r\n:C1:BSWV B", {{"C1:BSWV", " A"}, {"C1:BSWV", " B"}}, {}, ""},
        {"FREQ 5;SOUR:FREQ 6", {{"[SOURce]:FREQuency", " 5"}, {"[SOURce]:FREQuency", " 6"}}, {}, ""},
        {"OUTP1:LOAD 50;:OUTPUT1:LOAD HZ", {{"OUTPut1:LOAD", " 50"}, {"OUTPut1:LOAD", " HZ"}}, {}, ""},
    };
    for (const case_t& c : cases) {
        scpi_harness_t h;
        EXPECT_EQ(h.run(c.message), c.reply) << c.message;
        // The sizes must agree before the loop indexes both vectors; ASSERT leaves the test here
        // instead of reading past the recorded calls.
        ASSERT_EQ(h.calls.size(), c.calls.size()) << c.message;
        for (size_t i = 0; i < c.calls.size(); ++i) {
            EXPECT_EQ(h.calls[i].pattern, c.calls[i].pattern) << c.message;
            EXPECT_EQ(h.calls[i].params, c.calls[i].params) << c.message;
        }
        EXPECT_EQ(h.drain(), c.queue) << c.message;
    }
}

TEST(ScpiParser, FirstEntryOfTheTableWins)
{
    scpi_harness_t h;
    // The duplicate goes in front of the last element, which has to stay last. Its null handler
    // records no call, so choosing it over the earlier entry would fail the size check below.
    h.table.insert(h.table.end() - 1, {"C1:BSWV", nullptr, 0});  // later duplicate
    // insert may move the vector's storage, so the context needs the new address before the next
    // command is looked up.
    h.ctx.cmdlist = h.table.data();
    h.run("C1:BSWV X");
    ASSERT_EQ(h.calls.size(), 1u);
    EXPECT_EQ(h.calls[0].params, " X");
}

TEST(ScpiParser, CommonCommandsAmongInstrumentCommands)
{
    scpi_harness_t h;
    // The second C1:BSWV needs no leading colon because *ESE stands before it; directly after
    // another C1:BSWV it would be composed and fail. The answer is 4 from *ESE? followed by 1 from
    // *OPC?.
    EXPECT_EQ(h.run("C1:BSWV FRQ,1;*ESE 4;C1:BSWV AMP,2;*ESE?;:C2:BSWV OFST,0;*OPC?"), "41");
    ASSERT_EQ(h.calls.size(), 3u);
    EXPECT_EQ(h.calls[1].params, " AMP,2");
    EXPECT_EQ(h.calls[2].pattern, "C2:BSWV");
    EXPECT_TRUE(h.drain().empty());

    // A common command leaves no header to compose with.
    EXPECT_EQ(h.run("C1:BSWV FRQ,1;*ESE 4;BSWV AMP,2;*ESE?"), "4");
    // The calls add up over both messages: three from the first and one from the second, whose
    // bare BSWV is never dispatched.
    EXPECT_EQ(h.calls.size(), 4u);
    EXPECT_EQ(h.drain(), entries_t{"-113,Undefined header,BSWV "});
}

TEST(ScpiParser, InputResultAndBufferHandling)
{
    scpi_harness_t h;
    std::string message = "*OPC?";
    // The message is passed by reference and is consumed: both it and the context's buffer are
    // empty afterwards. The result is that of the last command, 1 when it succeeded.
    EXPECT_EQ(scpi_input(&h.ctx, message), 1);
    EXPECT_TRUE(message.empty());
    EXPECT_TRUE(h.storage.buffer.empty());

    message = "*OPC?;FOO";
    EXPECT_EQ(scpi_input(&h.ctx, message), 0);  // the last command decides
    message = "";
    // A message without a command answers 0, the same as one whose last command failed.
    EXPECT_EQ(scpi_input(&h.ctx, message), 0);
    EXPECT_EQ(scpi_parse(nullptr, "*OPC?", 5), -1);
}

TEST(ScpiParser, RemoteCallbackSeesEachCommandsFlag)
{
    // The hook lambda cannot capture anything, so the flags have to live in a static, which is
    // cleared in case the test is repeated in one process.
    static std::vector<int> flags;
    flags.clear();
    ui_hooks_set(&ui_hooks_t::remote_state, [](int flag) { flags.push_back(flag); });
    scpi_harness_t h;
    h.run("*CLS;C1:BSWV X;FOO;:TEST:RES 1");
    // The hook is not tied to the harness, so it is taken out here; otherwise commands of later
    // tests would go on adding flags.
    ui_hooks_set(&ui_hooks_t::remote_state, nullptr);
    // Four commands ran but three flags arrive: FOO matches no table entry and so has no flag to
    // report.
    EXPECT_EQ(flags, (std::vector<int>{1, 7, 2}));
}

TEST(ScpiParser, ParsesOnlyItsOwnBytes)
{
    // The text is not terminated and is followed by bytes that would
    // continue it; nothing beyond len may be seen.
    scpi_harness_t h;
    const char text[] = "C1:BSWV FRQ,1C1:BSWV AMP,2";
    // 13 is the length of "C1:BSWV FRQ,1": seven for the header, one blank and five for the
    // parameters. Reading one byte more would turn the value 1 into 1C.
    scpi_parse(&h.ctx, text, 13);
    ASSERT_EQ(h.calls.size(), 1u);
    EXPECT_EQ(h.calls[0].params, " FRQ,1");
    // A header that runs to the end quotes only what is there.
    scpi_parse(&h.ctx, "FOOBAR", 3);
    EXPECT_EQ(h.drain(), entries_t{"-113,Undefined header,FOO"});
}

}  // namespace
