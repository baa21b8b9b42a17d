// The parameter lists of the channel-mode commands (MDWV, SWWV, BTWV, COUP,
// MODE) on the built instrument over VXI-11 with the team's rpcgen client:
// the carrier reads its keys as KEY,VALUE pairs after CARR, so a mode value
// that spells a carrier key is no carrier key; and a blank after a comma
// belongs to the key, which is then no known key. The port mapper is
// machine-wide: these tests run under the "rpcbind" resource lock.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/vxi11_instrument.h"

namespace {

const char* const kNoError = "+0, No error\n";
// A pulse carrier with every pulse item set apart from its default.
const char* const kPulse = "C1:BSWV WVTP,PULSE,FRQ,1000,AMP,4,OFST,0,DUTY,40,RISE,1E-8,FALL,2E-8,DLY,1E-5";
const char* const kPulseReply = "C1:BSWV WVTP,PULSE,FRQ,1000HZ,PERI,0.001S,AMP,4V,AMPVRMS,2Vrms,OFST,0V,"
                                "HLEV,2V,LLEV,-2V,DUTY,40,WIDTH,0.0004,RISE,1e-08S,FALL,2e-08S,DLY,1e-05\n";

const char* const kSine = "C1:BSWV WVTP,SINE,FRQ,1000HZ,PERI,0.001S,AMP,4V,AMPVRMS,1.414Vrms,OFST,0V,HLEV,2V,"
                          "LLEV,-2V,PHSE,0\n";

class Vxi11ModeParams : public vek_test::vxi11_instrument_test<> {
protected:
    void SetUp() override { start(); }
    void TearDown() override { stop(); }

    // The reply's items before the carrier's.
    std::string items(const char* query)
    {
        std::string r = q(query);
        size_t carr = r.find(",CARR,");
        return carr == std::string::npos ? r : r.substr(0, carr);
    }
};

// The pulse carrier's reply with the items was in place of is; nothing
// else of the carrier changes.
std::string pulse_with(const std::string& was, const std::string& is)
{
    std::string reply = kPulseReply;
    return reply.replace(reply.find("," + was + ","), was.size() + 2, "," + is + ",");
}

TEST_F(Vxi11ModeParams, TheCarrierTakesOnlyItsPairsAfterCarr)
{
    w(kPulse);
    ASSERT_EQ(q("C1:BSWV?"), kPulseReply);
    struct carr_case {
        const char* set;
        std::string bswv;  // C1:BSWV? after it
    };
    // Each case starts from the pulse carrier.
    const carr_case cases[] = {
        // The burst's trigger output FALL and RISE are no carrier keys.
        {"C1:BTWV TRMD,FALL,DLAY,1E-6,CARR,WVTP,PULSE,FALL,5E-8", pulse_with("FALL,2e-08S", "FALL,5e-08S")},
        {"C1:BTWV TRMD,RISE,CARR,WVTP,PULSE,WIDTH,0.0001", pulse_with("DUTY,40,WIDTH,0.0004", "DUTY,10,WIDTH,0.0001")},
        // Nor is the sweep's edge.
        {"C1:SWWV EDGE,FALL,CARR,WVTP,PULSE,FALL,5E-8", pulse_with("FALL,2e-08S", "FALL,5e-08S")},
        {"C1:SWWV EDGE,RISE,CARR,RISE,3E-8", pulse_with("RISE,1e-08S", "RISE,3e-08S")},
        // After CARR a carrier key is the carrier's, also when the mode's
        // text names it before.
        {"C1:BTWV AMP,1,CARR,AMP,2", pulse_with("AMP,4V,AMPVRMS,2Vrms,OFST,0V,HLEV,2V,LLEV,-2V",
                                                       "AMP,2V,AMPVRMS,1Vrms,OFST,0V,HLEV,1V,LLEV,-1V")},
        {"C1:SWWV OFST,1,CARR,OFST,-1", pulse_with("OFST,0V,HLEV,2V,LLEV,-2V", "OFST,-1V,HLEV,1V,LLEV,-3V")},
        {"C1:MDWV AM,AMP,1,CARR,AMP,2", pulse_with("AMP,4V,AMPVRMS,2Vrms,OFST,0V,HLEV,2V,LLEV,-2V",
                                                          "AMP,2V,AMPVRMS,1Vrms,OFST,0V,HLEV,1V,LLEV,-1V")},
    };
    for (const carr_case& c : cases) {
        w(kPulse);
        w(c.set);
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << c.set;
        EXPECT_EQ(q("C1:BSWV?"), c.bswv) << c.set;
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << c.set;
    }
}

TEST_F(Vxi11ModeParams, ABlankAfterACommaMakesTheKeyUnknown)
{
    w("C1:SWWV STATE,ON");
    struct blank_case {
        const char* setup;
        const char* set;
        const char* query;
        const char* reply;  // the query's items before the carrier's
        int errors;         // -224 queued by the set
    };
    // Each key written with a leading blank queues -224 once, its value is
    // skipped and it changes nothing; the other keys apply. A blank in the
    // first field, in a value and in the last token does not count.
    const blank_case cases[] = {
        {"", "C1:SWWV TIME,2, START,100", "C1:SWWV?",
         "C1:SWWV STATE,ON,TIME,2S,STOP,1500HZ,START,500HZ,TRSR,INT,TRMD,OFF,SWMD,LINE,DIR,UP", 1},
        {"", "C1:SWWV  TIME, 3,STOP,1400,START, 600 ", "C1:SWWV?",
         "C1:SWWV STATE,ON,TIME,3S,STOP,1400HZ,START,600HZ,TRSR,INT,TRMD,OFF,SWMD,LINE,DIR,UP", 0},
        {"C1:BTWV STATE,ON,TIME,2,DLAY,2MS", "C1:BTWV TIME,3, DLAY,1MS, TRMD,RISE", "C1:BTWV?",
         "C1:BTWV STATE,ON,PRD,0.01S,STPS,0,TRSR,INT,TRMD,OFF,TIME,3,DLAY,0.002S,GATE_NCYC,NCYC", 2},
        // CARR and the carrier's keys follow the rule too.
        {"C1:BSWV WVTP,SINE,AMP,4", "C1:BTWV TIME,4,CARR, AMP,2", "C1:BSWV?",
         kSine,
         1},
        {"", "C1:SWWV TIME,5, CARR,WVTP,SQUARE", "C1:BSWV?",
         kSine,
         2},
        {"C1:BSWV WVTP,SINE,AMP,4", "C1:MDWV CARR, AMP,2", "C1:BSWV?",
         kSine,
         1},
        {"COUP FCOUP,OFF", "COUP FCOUP,ON, FDEV,100", "COUP?", "COUP TRACE,OFF,FCOUP,ON,PCOUP,OFF,ACOUP,OFF,FDEV,0HZ\n",
         1},
        {"COUP FCOUP,OFF", "COUP  FCOUP , ON ", "COUP?", "COUP TRACE,OFF,FCOUP,ON,PCOUP,OFF,ACOUP,OFF,FDEV,0HZ\n", 0},
        {"MODE PHASE-LOCKED", "MODE INDEPENDENT, PHASE-LOCKED,1", "MODE?", "MODE INDEPENDENT\n", 1},
        {"MODE INDEPENDENT", "MODE  PHASE-LOCKED ", "MODE?", "MODE PHASE-LOCKED\n", 0},
    };
    for (const blank_case& c : cases) {
        if (*c.setup != '\0') {
            w(c.setup);
        }
        ASSERT_EQ(q("SYST:ERR?"), kNoError) << c.setup;
        w(c.set);
        expect_errors(c.set, -224, c.errors);
        EXPECT_EQ(items(c.query), c.reply) << c.set;
    }
}

}  // namespace
