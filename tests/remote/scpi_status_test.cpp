// Status registers, the error queue and the built-in commands.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/err_lib_error.h"
#include "remote/scpi_device_hooks.h"
#include "remote/scpi_status.h"
#include "tests/remote/scpi_harness.h"

namespace {

using entries_t = std::vector<std::string>;

// The queue holds 20 entries. The first 19 errors are stored as they are, the twentieth is
// replaced by the overflow entry, and the remaining five of the 25 are dropped without a trace.
// The count is taken first because each SYST:ERR? removes the oldest entry.
TEST(ScpiErrorQueue, OverflowKeepsNineteenThenTheOverflowEntry)
{
    scpi_harness_t h;
    std::string message;
    for (int i = 0; i < 25; ++i) {
        message += "FOO;";
    }
    h.run(message);
    EXPECT_EQ(h.run("SYSTem:COUNt?"), "20");
    // Only queued errors reach the callback.
    EXPECT_EQ(h.error_callbacks.size(), 20u);

    for (int i = 0; i < 19; ++i) {
        EXPECT_EQ(h.run("SYST:ERR?"), "-113,Undefined header,FOO;") << i;
    }
    EXPECT_EQ(h.run("SYST:ERR?"), "-350, Queue overflow");
    EXPECT_EQ(h.run("SYST:ERR?"), "+0, No error");
    EXPECT_EQ(h.run("SYST:COUN?"), "0");

    // Once read, the queue takes errors again.
    h.run("BAR");
    EXPECT_EQ(h.drain(), entries_t{"-113,Undefined header,BAR\n"});
}

// Ten undefined headers of 8 MiB: each entry quotes a bounded prefix, and
// nothing of the headers stays in the engine's memory, before *CLS or after.
TEST(ScpiErrorQueue, LongBadHeadersLeaveNoMemoryBehind)
{
    scpi_harness_t h;
    // Measured before the first message, so that the limits below bound growth and not the
    // engine's own fixed use.
    const size_t before = scpi_held_input_bytes(&h.ctx);
    for (int i = 0; i < 10; ++i) {
        h.run(std::string(8 << 20, static_cast<char>('A' + i)));
    }
    EXPECT_EQ(scpi_error_count(&h.ctx), 10);
    // Ten headers are 80 MiB of input, yet the growth allowed is 2560 bytes, 256 for each queued
    // entry. Keeping even one whole header would exceed it by far.
    EXPECT_LT(scpi_held_input_bytes(&h.ctx), before + 10 * 256);
    h.run("*CLS");
    EXPECT_EQ(scpi_error_count(&h.ctx), 0);
    EXPECT_LE(scpi_held_input_bytes(&h.ctx), before + 256);
}

// The hundreds of the code choose the ESR bit: -100 to -199 set 0x20, -200 to -299 set 0x10, and
// so on down to -899. Codes outside, such as -99, -900 and 0, set none but are still queued and
// still mark the command as failed.
TEST(ScpiErrorQueue, CodeRangesSetTheirEventBit)
{
    struct case_t {
        int code;
        uint16_t esr;
    };
    const case_t cases[] = {
        {-100, 0x20}, {-199, 0x20}, {-200, 0x10}, {-299, 0x10}, {-350, 0x08}, {-410, 0x04},
        {-500, 0x80}, {-600, 0x40}, {-700, 0x02}, {-899, 0x01}, {-99, 0},     {-900, 0},
        {-13, 0},     {0, 0},       {-1, 0},      {65423, 0x20},  // 65423 is -113 in 16 bits
    };
    for (const case_t& c : cases) {
        scpi_harness_t h;
        scpi_error_push(&h.ctx, c.code);
        EXPECT_EQ(h.reg(SCPI_REG_ESR), c.esr) << c.code;
        EXPECT_EQ(h.ctx.cmd_error, 1) << c.code;
        EXPECT_EQ(scpi_error_count(&h.ctx), 1) << c.code;
    }
}

// Texts are compared letter for letter, because remote clients receive them in the answer to
// SYST:ERR?. A code without a text gives "Unknown error".
TEST(ScpiErrorQueue, Texts)
{
    EXPECT_STREQ(scpi_error_text(0), "No error");
    EXPECT_STREQ(scpi_error_text(-113), "Undefined header");
    EXPECT_STREQ(scpi_error_text(-128), "Numeric data not alloweds");
    EXPECT_STREQ(scpi_error_text(-202), "Settings lost due to rtl");
    EXPECT_STREQ(scpi_error_text(-430), "Query DEADLOCKED");
    EXPECT_STREQ(scpi_error_text(-800), "Operation complete");
    EXPECT_STREQ(scpi_error_text(-13), "Unknown error");
    // Only the low 16 bits count: -101 - 65536 folds back to -101 and finds that text.
    EXPECT_STREQ(scpi_error_text(-101 - 65536), "Invalid character");
    EXPECT_STREQ(scpi_error_text(-801), "Unknown error");
}

// An error travels through three registers. FOO sets 0x20 in ESR; ESE lets it through, so STB gets
// its summary bit 0x20; SRE lets that through, which adds the request bit 0x40. The callback
// therefore receives 0x60.
TEST(ScpiStatus, ServiceRequestRaisedOnce)
{
    scpi_harness_t h;
    h.run("*SRE 32;*ESE 32");
    h.run("FOO");
    EXPECT_EQ(h.reg(SCPI_REG_ESR), 0x20);
    EXPECT_EQ(h.reg(SCPI_REG_STB), 0x60);
    EXPECT_EQ(h.srqs, std::vector<uint16_t>{0x60});
    h.run("FOO");
    EXPECT_EQ(h.srqs.size(), 1u);  // STB unchanged: no second request

    // Two answers, 32 and 0. Reading ESR clears it, and the summary in STB falls before *STB? is
    // answered, which arms the next request.
    EXPECT_EQ(h.run("*ESR?;*STB?"), "320");
    EXPECT_EQ(h.run("*ESR?"), "0");
    // Clearing the event lets the next error request service again.
    h.run("FOO");
    EXPECT_EQ(h.srqs, (std::vector<uint16_t>{0x60, 0x60}));
}

TEST(ScpiStatus, RequestServiceFollowsTheEnables)
{
    struct case_t {
        const char* setup;
        uint16_t stb;
        size_t srqs;
    };
    // Each row needs both enables for a request: ESE alone gives the summary 0x20, SRE alone gives
    // nothing. 96 is 64 + 32 and works like 32, since the 64 is dropped.
    const case_t cases[] = {
        {"*ESE 32", 0x20, 0},
        {"*SRE 64;*ESE 32", 0x20, 0},  // the RQS bit of SRE is ignored
        {"*SRE 96;*ESE 32", 0x60, 1},
        {"*SRE 32", 0x00, 0},
        {"*SRE 32;*ESE 16", 0x00, 0},  // -113 is a command error, not 0x10
    };
    for (const case_t& c : cases) {
        scpi_harness_t h;
        h.run(c.setup);
        h.run("FOO");
        EXPECT_EQ(h.reg(SCPI_REG_STB), c.stb) << c.setup;
        EXPECT_EQ(h.srqs.size(), c.srqs) << c.setup;
    }

    // Enabling after the event raises the summary, and the request, then.
    scpi_harness_t h;
    // ESE is still 0 here, so the error stays in ESR without a summary and SRE has nothing to act
    // on. Writing ESE later evaluates the stored event again, which is why the request comes
    // without a new error.
    h.run("FOO;*SRE 32");
    EXPECT_EQ(h.reg(SCPI_REG_STB), 0);
    h.run("*ESE 32");
    EXPECT_EQ(h.reg(SCPI_REG_STB), 0x60);
    EXPECT_EQ(h.srqs.size(), 1u);
}

TEST(ScpiStatus, ConditionsLatchIntoEventsAndSummaries)
{
    scpi_harness_t h;
    // The leading colon before the second STAT is needed; without it the header would be composed
    // below STAT:OPER.
    h.run("STAT:OPER:ENAB 4;:STAT:QUES:ENAB 2");
    scpi_reg_set_bits(&h.ctx, SCPI_REG_OPERC, 0x4);
    EXPECT_EQ(h.reg(SCPI_REG_OPER), 0x4);
    EXPECT_EQ(h.reg(SCPI_REG_STB), SCPI_STB_OPER);
    // Clearing a condition never touches the event register.
    scpi_reg_clear_bits(&h.ctx, SCPI_REG_OPERC, 0x4);
    EXPECT_EQ(h.reg(SCPI_REG_OPER), 0x4);
    // Bit 0x2 is not enabled, but it latches all the same: enables filter only the summary in STB,
    // not the event register.
    scpi_reg_set_bits(&h.ctx, SCPI_REG_OPERC, 0x2);
    EXPECT_EQ(h.reg(SCPI_REG_OPER), 0x6);
    // Three answers: the condition is 2, as bit 4 was cleared; the event register is 6, as it kept
    // both; the second event query gives 0. Reading the event clears it, while reading the
    // condition does not.
    EXPECT_EQ(h.run("STAT:OPER:COND?;EVEN?;:STAT:OPER?"), "260");
    // The summary bit follows the event register down, so it is gone once the event has been read.
    EXPECT_EQ(h.reg(SCPI_REG_STB), 0);

    scpi_reg_set_bits(&h.ctx, SCPI_REG_QUESC, 0x2);
    EXPECT_EQ(h.reg(SCPI_REG_STB), SCPI_STB_QUES);
    EXPECT_EQ(h.run("STATUS:QUESTIONABLE:CONDITION?;:STAT:QUES?;:STAT:QUES?"), "220");

    // Out-of-range indices are ignored.
    scpi_reg_set(&h.ctx, 10, 0xFFFF, 1);
    // The write to index 10 is dropped, and reading an index outside the registers, negative ones
    // included, answers 0.
    EXPECT_EQ(scpi_reg_get(&h.ctx, 10), 0);
    EXPECT_EQ(scpi_reg_get(&h.ctx, -1), 0);
}

TEST(ScpiStatus, ClearStatus)
{
    scpi_harness_t h;
    // *OPC sets bit 0x01 in ESR and FOO sets 0x20, so *CLS has two different events to clear as
    // well as a queued error.
    h.run("*ESE 32;*SRE 32;*OPC;FOO");
    scpi_reg_set_bits(&h.ctx, SCPI_REG_OPERC, 1);
    scpi_reg_set_bits(&h.ctx, SCPI_REG_QUESC, 1);
    h.run("*CLS");
    EXPECT_EQ(h.reg(SCPI_REG_ESR), 0);
    EXPECT_EQ(h.reg(SCPI_REG_OPER), 0);
    EXPECT_EQ(h.reg(SCPI_REG_QUES), 0);
    EXPECT_EQ(h.reg(SCPI_REG_STB), 0);
    EXPECT_EQ(h.reg(SCPI_REG_ESE), 32);  // enables stay
    EXPECT_EQ(h.reg(SCPI_REG_OPERC), 1);  // conditions stay
    EXPECT_EQ(h.run("SYST:COUN?"), "0");
    // Exactly 1 shows that *OPC still works after the clear and that the 0x20 of the earlier error
    // did not come back.
    EXPECT_EQ(h.run("*OPC;*ESR?"), "1");
}

// Device services as the hooks see them.
struct fake_device_t {
    // The hooks are plain function pointers without a context argument, so everything they answer
    // or record is static. It outlives a test: a test must set the strings and the self-test
    // result it relies on.
    static std::string manufacturer, model, serial, version;
    static int selftest_result, loads, load_kind, presets;

    static int copy(const std::string& from, char* value, size_t size)
    {
        // strncpy writes no terminator when the source fills the space, hence the explicit zero in
        // the last byte. size must be at least 1, as size - 1 would wrap around at 0.
        std::strncpy(value, from.c_str(), size - 1);
        value[size - 1] = '\0';
        return 1;
    }
    static int device_info(int item, char* value, size_t size)
    {
        switch (item) {
        case SCPI_IDN_ITEM_MODEL:
            return copy(model, value, size);
        case SCPI_IDN_ITEM_SERIAL_NUMBER:
            return copy(serial, value, size);
        case SCPI_IDN_ITEM_SOFTWARE_VERSION:
            return copy(version, value, size);
        // 0 means that this source does not supply the item. The manufacturer falls here, because
        // it comes from glemma_info alone.
        default:
            return 0;
        }
    }
    static int glemma_info(int item, char* value, size_t size)
    {
        return item == SCPI_IDN_ITEM_MANUFACTURER ? copy(manufacturer, value, size) : 0;
    }
    static int selftest() { return selftest_result; }
    static int load(int kind, const char* name)
    {
        ++loads;
        // A load with a name is recorded as -100, so a later check for kind 0 also proves that no
        // name was passed.
        load_kind = name == nullptr ? kind : -100;
        return 1;
    }
    static int preset()
    {
        ++presets;
        return 1;
    }
    static void install()
    {
        // The order must follow the fields of the hook structure. device_info and glemma_info have
        // the same signature, as do selftest and preset, so swapping a pair would still compile.
        scpi_device_hooks_t hooks = {device_info, glemma_info, selftest, load, preset};
        scpi_set_device_hooks(&hooks);
        loads = presets = 0;
        // -1 stands for no load yet, since 0 is a kind that *RST really passes.
        load_kind = -1;
    }
};
std::string fake_device_t::manufacturer, fake_device_t::model, fake_device_t::serial,
    fake_device_t::version;
int fake_device_t::selftest_result, fake_device_t::loads, fake_device_t::load_kind,
    fake_device_t::presets;

// The hooks are global to the process. Each test gets them fresh with its counters at zero, and
// TearDown removes them even after a failed assertion, so tests outside the fixture run without
// device services.
class ScpiDeviceCommands : public ::testing::Test {
protected:
    void SetUp() override { fake_device_t::install(); }
    void TearDown() override { scpi_set_device_hooks(nullptr); }
};

TEST_F(ScpiDeviceCommands, Identity)
{
    struct case_t {
        const char* manufacturer;
        const char* model;
        const char* reply;
        const char* printed;
    };
    // The short manufacturer name is answered in its longer form, a different name passes
    // unchanged, and an empty one falls back to the longer form and prints a message. A model
    // reported as "empty" is answered as a single blank.
    const case_t cases[] = {
        {"Valdora", "AWG2", "Valdora Labworks,AWG2,SN7,2.01.01.21R2", ""},
        {"Acme", "AWG2", "Acme,AWG2,SN7,2.01.01.21R2", ""},
        {"", "empty", "Valdora Labworks, ,SN7,2.01.01.21R2",
         " module error:VEK_glemma_config_info.xml do not have manufactuere information\n"},
    };
    for (const case_t& c : cases) {
        fake_device_t::manufacturer = c.manufacturer;
        fake_device_t::model = c.model;
        fake_device_t::serial = "SN7";
        fake_device_t::version = "2.01.01.21R2";
        scpi_harness_t h;
        // The capture starts after the harness is built and ends before the checks, so it holds
        // only what *IDN? prints.
        testing::internal::CaptureStdout();
        std::string reply = h.run("*IDN?");
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(reply, c.reply) << c.manufacturer;
        EXPECT_EQ(printed, c.printed[0] == '\0'
                               ? std::string()
                               : err_lib_current_module_name() + std::string(c.printed))
            << c.manufacturer;
        EXPECT_STREQ(h.ctx.idn[1], c.model[0] == 'e' ? " " : c.model);
    }

    // Items are fetched anew on every query; the next query follows without
    // a separator.
    fake_device_t::manufacturer = "Acme";
    fake_device_t::model = "AWG2";
    fake_device_t::version = "3";
    scpi_harness_t h;
    // The serial number is still SN7 from the loop. The final 31 is the version 3 followed
    // directly by the 1 of *OPC?.
    EXPECT_EQ(h.run("*IDN?;*OPC?"), "Acme,AWG2,SN7,31");
}

TEST_F(ScpiDeviceCommands, IdentityWithoutDeviceServices)
{
    // Undoes what SetUp installed. The manufacturer then falls back to its default and the other
    // three items stay empty.
    scpi_set_device_hooks(nullptr);
    scpi_harness_t h;
    testing::internal::CaptureStdout();
    EXPECT_EQ(h.run("*IDN?"), "Valdora Labworks,,,");
    testing::internal::GetCapturedStdout();
    // -1 from *TST? and 1 from *OPC?: without a device the self-test answers -1, while *RST and
    // STAT:PRES are accepted and queue no error.
    EXPECT_EQ(h.run("*TST?;*RST;STAT:PRES;*OPC?"), "-11");
    EXPECT_TRUE(h.drain().empty());
}

TEST_F(ScpiDeviceCommands, SelfTestResetAndPreset)
{
    scpi_harness_t h;
    fake_device_t::selftest_result = 0;
    EXPECT_EQ(h.run("*TST?"), "0");
    fake_device_t::selftest_result = 5;
    EXPECT_EQ(h.run("*TST?"), "5");

    h.run("*RST");
    EXPECT_EQ(fake_device_t::loads, 1);
    EXPECT_EQ(fake_device_t::load_kind, 0);
    h.run("STATUS:PRESET;:STAT:PRES");
    EXPECT_EQ(fake_device_t::presets, 2);
    // Still one load, the one from *RST: a preset goes through its own hook and loads nothing.
    EXPECT_EQ(fake_device_t::loads, 1);
    EXPECT_TRUE(h.drain().empty());
}

TEST(ScpiStatus, EveryBuiltInAnswersInLongAndShortForm)
{
    struct case_t {
        const char* message;
        const char* reply;
    };
    const case_t cases[] = {
        {"*WAI;*OPC?", "1"},
        {"SYSTEM:VERSION?", "1999.0"},
        {"SYSTEM:COUNT?", "0"},
        {"STATUS:OPERATION:CONDITION?", "0"},
        {"STATUS:OPERATION:ENABLE 3;:STAT:OPER:ENAB 4", ""},
        {"STATUS:OPERATION:EVENT?;:STAT:OPER:EVEN?", "00"},
        {"STATUS:QUESTIONABLE:ENABLE 1", ""},
        {"*SRE 16;*SRE?;*STB?", "160"},
    };
    for (const case_t& c : cases) {
        scpi_harness_t h;
        EXPECT_EQ(h.run(c.message), c.reply) << c.message;
        // An unknown header gives an empty reply too, so for the rows without an answer only the
        // empty queue proves that both forms were recognised.
        EXPECT_TRUE(h.drain().empty()) << c.message;
    }
    // Enable registers have no query form.
    scpi_harness_t h;
    h.run("STAT:OPER:ENAB?");
    EXPECT_EQ(h.drain(), entries_t{"-113,Undefined header,STAT:OPER:ENAB?\n"});
}

}  // namespace
