// Number values of the instrument's keyed commands over VXI-11: only
// decimal numbers (C's "0x" form is no number), and a value that is no
// number, has a wrong unit, is beyond range or is empty changes nothing and
// queues its error. The port mapper is machine-wide: these tests run under
// the "rpcbind" resource lock.
#include <string>

#include <gtest/gtest.h>

#include "tests/support/vxi11_instrument.h"

namespace {

const char* const kNoError = "+0, No error\n";

class Vxi11NumberForms : public vek_test::vxi11_instrument_test<> {
protected:
    void SetUp() override
    {
        start();
        // The modes on, so that their queries show the values.
        for (const char* on : {"C1:MDWV STATE,ON", "C2:SWWV STATE,ON", "C1:BTWV STATE,ON", "FCNT STATE,ON",
                               "COUP FCOUP,ON,FDEV,100"}) {
            w(on);
        }
        EXPECT_EQ(q("SYST:ERR?"), kNoError);
    }
    void TearDown() override { stop(); }
};

TEST_F(Vxi11NumberForms, ARefusedValueChangesNothingAndQueuesItsError)
{
    struct refused_case {
        const char* set;
        const char* query;  // answers the same before and after
        int code;
    };
    const refused_case cases[] = {
        // C's hexadecimal is no decimal number: "0" and the suffix "X10".
        {"C1:MDWV AM,CARR,FRQ,0X10", "C1:BSWV?", -131},
        {"C1:BSWV FRQ,0X10", "C1:BSWV?", -131},
        {"C2:SWWV TIME,0X10", "C2:SWWV?", -131},
        {"C1:BTWV PRD,0X10", "C1:BTWV?", -131},
        {"C1:BTWV STPS,0X10", "C1:BTWV?", -131},
        {"COUP FDEV,0X10", "COUP?", -131},
        {"FCNT TRG,0X10", "FCNT?", -131},
        // A count has no unit, and must be a finite number.
        {"C1:BTWV TIME,0X10", "C1:BTWV?", -131},
        {"C1:BTWV TIME,10XHZ", "C1:BTWV?", -131},
        {"C1:BTWV TIME,5MS", "C1:BTWV?", -131},
        {"C1:BTWV TIME,NAN", "C1:BTWV?", -224},
        {"C1:BTWV TIME,FOO", "C1:BTWV?", -224},
        {"C1:BTWV TIME,1E309", "C1:BTWV?", -222},
        // An empty value is no zero in the mode and counter commands.
        {"COUP FDEV,", "COUP?", -224},
        {"FCNT TRG,", "FCNT?", -224},
        {"C1:MDWV AM,CARR,OFST,", "C1:BSWV?", -224},
        {"C1:MDWV AM,CARR,FRQ,", "C1:BSWV?", -224},
        {"C1:BTWV STPS,", "C1:BTWV?", -224},
        {"C1:BTWV TIME,", "C1:BTWV?", -224},
        {"C2:SWWV TIME,", "C2:SWWV?", -224},
    };
    w("C1:BTWV TIME,3");
    w("C1:BSWV OFST,0.5");
    for (const refused_case& c : cases) {
        const std::string before = q(c.query);
        w(c.set);
        EXPECT_EQ(q(c.query), before) << c.set;
        expect_errors(c.set, c.code, 1);
    }
}

TEST_F(Vxi11NumberForms, DecimalValuesStillSet)
{
    struct set_case {
        const char* set;
        const char* query;
        const char* item;  // found in the reply
    };
    const set_case cases[] = {
        {"C1:BTWV TIME,2.5", "C1:BTWV?", ",TIME,2,"},  // the integer part counts
        {"C1:BTWV TIME,1E1", "C1:BTWV?", ",TIME,10,"},
        {"C2:SWWV TIME,16", "C2:SWWV?", ",TIME,16S,"},
        {"COUP FDEV,16", "COUP?", ",FDEV,16HZ"},
        // Zero has no sign.
        {"C1:BSWV OFST,-0", "C1:BSWV?", ",OFST,0V,"},
        {"C1:MDWV AM,CARR,OFST,-0.0", "C1:BSWV?", ",OFST,0V,"},
        // The basic wave's empty value reads 0, which the model raises to
        // its minimum frequency.
        {"C1:BSWV FRQ,", "C1:BSWV?", ",FRQ,0.002HZ,"},
        // The status masks take C's hexadecimal, as controllers write them.
        {"*ESE 0x20", "*ESE?", "32"},
    };
    for (const set_case& c : cases) {
        w("C1:BSWV FRQ,1000,OFST,1");
        w(c.set);
        EXPECT_NE(q(c.query).find(c.item), std::string::npos) << c.set << ": " << q(c.query);
        EXPECT_EQ(q("SYST:ERR?"), kNoError) << c.set;
    }
}

}  // namespace
