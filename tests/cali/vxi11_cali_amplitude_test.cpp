// The basic waves' amplitude path of the built instrument with edited
// calibration data in the simulated flash, on a unit of each series: an
// amplitude and offset set over VXI-11 program what the data say, so the
// board (which reads its registers with the hardware's nominal gains)
// emits them changed by the edits; the channel whose data are the defaults
// emits what was set.
#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/cali/vxi11_cali_fixture.h"

namespace {

class Vxi11CaliAmplitude : public cali_test::vxi11_cali_unit {
protected:
    double fpga(const std::string& key) { return std::atof(vek_test::fpga_state(*dir)[key].c_str()); }
};

TEST_P(Vxi11CaliAmplitude, BasicWavesProgramWhatTheEditedDataSay)
{
    // Channel 1: 6.02 dB more AC gain (half the source level for the same
    // amplitude), and both adder lines moved by 0.1 V of their slope.
    const double slope = tovan() ? 10740.690318 : -10750.0;
    const double amplifier_slope = tovan() ? 1728.045334 : -1115.0;
    put_record(cali_test::record_of(GetParam(), [&](cali_t& d) {
        d.cali_set_ac_adder_gain(0, d.cali_get_ac_adder_gain(0) + 20 * std::log10(2.0));
        d.cali_set_adder_delta(0, d.cali_get_adder_delta(0) + 0.1 * slope);
        d.cali_set_adder_amplifier_delta(0, d.cali_get_adder_amplifier_delta(0) + 0.1 * amplifier_slope);
    }));
    start();
    EXPECT_EQ(proc->stderr_text().find("load_cali_data failed"), std::string::npos);
    w("C1:OUTP ON;:C2:OUTP ON");
    // 3 Vpp takes the amplifier on the smaller series, no stage on the
    // larger: each adder line in turn.
    for (const char* wave : {"SINE", "SQUARE", "RAMP"}) {
        w(std::string("C1:BSWV WVTP,") + wave + ",FRQ,1000,AMP,3,OFST,0.5;:C2:BSWV WVTP," + wave + ",FRQ,1000,AMP,3,OFST,0.5");
        EXPECT_EQ(q("*OPC?"), "1\n");
        EXPECT_NEAR(fpga("ch0.amplitude"), 1.5, 0.01) << wave;
        EXPECT_NEAR(fpga("ch0.offset"), 0.6, 0.002) << wave;
        EXPECT_NEAR(fpga("ch1.amplitude"), 3.0, 0.01) << wave;
        EXPECT_NEAR(fpga("ch1.offset"), 0.5, 0.002) << wave;
    }
    // The offset alone is programmed with the data too.
    w("C1:BSWV OFST,-0.2");
    EXPECT_EQ(q("*OPC?"), "1\n");
    EXPECT_NEAR(fpga("ch0.offset"), -0.1, 0.002);
}

INSTANTIATE_TEST_SUITE_P(series, Vxi11CaliAmplitude, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
