// The frequency-response tables of the built instrument, with response
// points of its own in the simulated flash, on a unit of each series: the
// board's table of a channel holds the sheet of the level set, follows the
// level into another sheet, takes a stored point at once and comes back
// from flash after a restart, and a clear empties it at once; and the compensation is applied once: the
// table holds the response below the sheet's largest point, and the
// amplitude carries that largest point alone, whatever the frequency.
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/cali/vxi11_cali_fixture.h"

namespace {

constexpr int kPoints = 13;

class Vxi11CaliFreqResp : public cali_test::vxi11_cali_unit {
protected:
    int sheets() const { return tovan() ? CALI_TOVAN_SHEETS : CALI_MIREL_SHEETS; }
    // The sheet the series' data pick for a level (V, high impedance: the
    // level at the source).
    int sheet_of(double amplitude, double offset)
    {
        cali_test::cali_object_t data(GetParam());
        return data->cali_get_frq_cmps_sheet(amplitude, offset);
    }
    // The points channel 1's table shows, in dB; NaN for the register's top.
    std::vector<double> points()
    {
        std::map<std::string, std::string> st = vek_test::fpga_state(*dir);
        std::vector<double> out;
        for (int k = 0; k < kPoints; ++k) {
            const std::string v = st["ch0.freq_resp.point" + std::to_string(k)];
            EXPECT_FALSE(v.empty()) << "point " << k;
            out.push_back(v == "top" || v.empty() ? std::nan("") : std::atof(v.c_str()));
        }
        return out;
    }
    // Every sheet of channel 1 gets a shape of its own, all of it below the
    // register's top: its first point tells the sheet.
    static double shape(int sheet, int k) { return -7.0 - sheet - 0.25 * k; }
    // Channel 1's table shows the shape of the sheet, with point 12 as
    // given. The word nearest a point lies up to six steps of about 400
    // beside it, so a point shows a little of its neighbours' slope.
    void expect_sheet(int sheet, double point12, const std::string& what)
    {
        const std::vector<double> p = points();
        for (int k = 0; k < kPoints; ++k) {
            EXPECT_NEAR(p[k], k == 12 ? point12 : shape(sheet, k), 0.05) << what << ", point " << k;
        }
    }
};

TEST_P(Vxi11CaliFreqResp, TheTableHoldsTheSheetOfTheLevelAStoredPointAndTheSavedData)
{
    put_record(cali_test::record_of(GetParam(), [&](cali_t& d) {
        for (int sheet = 0; sheet < sheets(); ++sheet) {
            for (int k = 0; k < kPoints; ++k) {
                d.cali_set_frq_data_compensate(0, static_cast<uint8_t>(sheet), static_cast<uint16_t>(k),
                                               shape(sheet, k));
            }
        }
    }));
    start();
    EXPECT_EQ(proc->stderr_text().find("load_cali_data failed"), std::string::npos);
    // From the start, before an output is on: the table of no amplitude and
    // no offset, from the data in flash.
    const int first = sheet_of(0.0, 0.0);
    expect_sheet(first, shape(first, 12), "at start");

    // Both series move to another sheet with a large offset.
    const int low = sheet_of(1.0, 0.0);
    const int high = sheet_of(1.0, 2.5);
    ASSERT_NE(low, high);
    w("C1:OUTP ON;:C2:OUTP ON");
    w("C1:BSWV WVTP,SINE,FRQ,1000,AMP,1,OFST,0");
    EXPECT_EQ(q("*OPC?"), "1\n");
    expect_sheet(low, shape(low, 12), "1 Vpp");
    w("C1:BSWV OFST,2.5");
    EXPECT_EQ(q("*OPC?"), "1\n");
    expect_sheet(high, shape(high, 12), "1 Vpp, offset 2.5 V");
    // Channel 2 keeps its own table, the default data's flat 0 dB.
    EXPECT_EQ(vek_test::fpga_state(*dir)["ch1.freq_resp.point6"], "top");

    // A point stored on the sheet in use is in the table at once.
    w("C1:FRSPAJT STATE," + std::to_string(high) + ",INDEX,12,OSIG_FRQ,120000000,COMP,-17");
    EXPECT_EQ(q("*OPC?"), "1\n");
    expect_sheet(high, -17.0, "stored point");
    w("SVAJTDT");
    EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n");

    // After a restart the saved point is back in the sheet's table.
    stop();
    start();
    w("C1:OUTP ON");
    w("C1:BSWV WVTP,SINE,FRQ,1000,AMP,1,OFST,2.5");
    EXPECT_EQ(q("*OPC?"), "1\n");
    expect_sheet(high, -17.0, "after the restart");

    // A clear puts the default data's flat 0 dB in the table at once.
    const std::string loads = vek_test::fpga_state(*dir)["ch0.freq_resp.loads"];
    w("CLRCALI");
    EXPECT_EQ(q("*OPC?"), "1\n");
    EXPECT_NE(vek_test::fpga_state(*dir)["ch0.freq_resp.loads"], loads) << "the clear loads the table";
    EXPECT_EQ(q("SYST:ERR?"), "+0, No error\n");
    for (int k = 0; k < kPoints; ++k) {
        EXPECT_EQ(vek_test::fpga_state(*dir)["ch0.freq_resp.point" + std::to_string(k)], "top") << "point " << k;
    }
}

TEST_P(Vxi11CaliFreqResp, TheCompensationIsAppliedOnceInTheTable)
{
    // Channel 1's sheet of 1 Vpp falls from +2 dB by 1 dB a point: the
    // table holds 0 to -12 dB below the largest point, and the amplitude is
    // raised by that point's 2 dB at every frequency.
    const int sheet = sheet_of(1.0, 0.0);
    put_record(cali_test::record_of(GetParam(), [&](cali_t& d) {
        for (int k = 0; k < kPoints; ++k) {
            d.cali_set_frq_data_compensate(0, static_cast<uint8_t>(sheet), static_cast<uint16_t>(k), 2.0 - k);
        }
    }));
    start();
    w("C1:OUTP ON");
    for (const char* frq : {"1000", "10000000"}) {
        w(std::string("C1:BSWV WVTP,SINE,FRQ,") + frq + ",AMP,1,OFST,0");
        EXPECT_EQ(q("*OPC?"), "1\n");
        EXPECT_NEAR(std::atof(vek_test::fpga_state(*dir)["ch0.amplitude"].c_str()), std::pow(10.0, 2.0 / 20), 0.01)
            << frq;
        const std::vector<double> p = points();
        for (int k = 0; k < kPoints; ++k) {
            // Down to -6.02 dB the register's top stands for the value.
            if (k <= 6) {
                EXPECT_TRUE(std::isnan(p[k])) << frq << ", point " << k << ": " << p[k];
            } else {
                EXPECT_NEAR(p[k], -k, 0.05) << frq << ", point " << k;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(series, Vxi11CaliFreqResp, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
