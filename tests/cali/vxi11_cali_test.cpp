// The calibration record on the built instrument, for a unit of each
// series (its product id): a record in the simulated flash is applied at
// start-up and survives a restart; a blank flash leaves the defaults with
// the load reported failed. The smaller series shows its wave-DAC offsets
// in registers 44 / 76, the larger its counter line in the trigger DAC
// code (register 140).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "tests/cali/vxi11_cali_fixture.h"

namespace {

class Vxi11Cali : public cali_test::vxi11_cali_unit {
protected:
    // What the unit shows of its calibration: the smaller series' offsets,
    // the larger series' trigger code for 0.5 V.
    void expect_applied(unsigned dac0, unsigned dac1, unsigned trigger)
    {
        if (tovan()) {
            w("FCNT TRG,0.5");
            EXPECT_EQ(q("*OPC?"), "1\n");
            EXPECT_EQ(reg_when(140, trigger), trigger);
        } else {
            EXPECT_EQ(reg_when(44, dac0), dac0);
            EXPECT_EQ(reg_when(76, dac1), dac1);
        }
    }
};

TEST_P(Vxi11Cali, StoredRecordIsAppliedAndSurvivesARestart)
{
    const std::vector<uint8_t> rec = cali_test::record_of(GetParam(), [&](cali_t& data) {
        if (tovan()) {
            data.cali_set_freq_counter_line(1000, 2000);
        } else {
            data.cali_set_dac_delta(0, 1234);
            data.cali_set_dac_delta(1, -5);
        }
    });
    put_record(rec);
    const std::string stored(rec.begin(), rec.end());
    for (int run = 0; run < 2; ++run) {
        start();
        expect_applied(1234, 0xFFFB, 2000 * 0.5 + 1000 - 1);
        EXPECT_EQ(proc->stderr_text().find("load_cali_data failed"), std::string::npos) << run;
        stop();
        EXPECT_EQ(flash_head(stored.size()), stored) << run;
    }
}

TEST_P(Vxi11Cali, BlankFlashRunsOnTheDefaults)
{
    start();
    // The default offsets; the default counter line 10922.67 x 0.5 + 13107.2 - 1.
    expect_applied(100, 100, 18567);
    EXPECT_TRUE(proc->wait_for_output("load_cali_data failed !!!!", 5000));
}

INSTANTIATE_TEST_SUITE_P(series, Vxi11Cali, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

// A self calibration against the simulated board's feedback plant, whose
// wave-DAC offsets (and on the larger series its adder zeros) sit away from
// the defaults; after a restart the unit runs on the record it saved. The
// smaller series shows the record in its wave-DAC offsets (44 / 76); the
// larger series sets those only while it calibrates, and shows the record
// in the adder codes (132 / 134) of its offset 0.
class Vxi11SelfCali : public Vxi11Cali {
protected:
    // The adder code of a channel once it lies within tol of want (or as
    // it shows after the wait).
    int adder_near(int ch, int want, int tol)
    {
        int v = 0;
        for (int i = 0; i < 100; ++i) {
            v = static_cast<int16_t>(reg_when(ch == 0 ? 132 : 134, 0, true));
            if (std::abs(v - want) <= tol) {
                break;
            }
            ::usleep(50000);
        }
        return v;
    }
};

TEST_P(Vxi11SelfCali, ARestartAfterASelfCalibrationLoadsTheNewRecord)
{
    ::mkdir(dir->file("sim").c_str(), 0755);
    ::mkdir(dir->file("sim/input").c_str(), 0755);
    vek_test::write_file(dir->file("sim/input/fb_adc.txt"),
                         "series=" + std::to_string(GetParam()) + "\nch1.dac_zero=321\nch2.dac_zero=57\n" +
                             (tovan() ? "ch1.adder_zero=90\nch2.adder_zero=30\n" : ""));
    start();
    w("SLFCALI");
    if (q("SYST:ERR?").rfind("-113,", 0) == 0) {
        GTEST_SKIP() << "no self-calibration command registered in this build";
    }
    bool complete = false;
    for (int i = 0; i < 600 && !complete; ++i) {
        complete = q("SLFCALI?") == "SLFCALI,complete\n";
        if (!complete) {
            ::usleep(50000);
        }
    }
    ASSERT_TRUE(complete);
    const unsigned dac0 = reg_when(44, 0, true), dac1 = reg_when(76, 0, true);
    EXPECT_NEAR(static_cast<int16_t>(dac0), 321, 10);
    EXPECT_NEAR(static_cast<int16_t>(dac1), 57, 10);
    stop();
    start();
    if (tovan()) {
        // The outputs on: each channel's adder takes its code for offset 0.
        w("C1:OUTP ON");
        w("C2:OUTP ON");
        EXPECT_EQ(q("*OPC?"), "1\n");
        // The adder zeros found (the amplifier's line lies 5.7 codes above
        // the plain one), well away from the defaults 61 and 66.7.
        EXPECT_NEAR(adder_near(0, 90, 8), 90, 8);
        EXPECT_NEAR(adder_near(1, 30, 8), 30, 8);
    } else {
        expect_applied(dac0, dac1, 0);
    }
    EXPECT_EQ(proc->stderr_text().find("load_cali_data failed"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(series, Vxi11SelfCali, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
