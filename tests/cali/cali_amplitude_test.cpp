// The basic waves' amplitude path with the calibration's data on both
// series: with the default data every amplitude band gives, at both of its
// ends, the amplitude and offset set (as the simulated board reads its
// registers with the hardware's nominal gains); edited gains, adder lines
// and compensation points change what is programmed by what they say.
#include <cmath>

#include "cali/cali.h"
#include "cali/data/cali_mirel.h"
#include "cali/output/cali_output.h"
#include "cali/data/cali_tovan.h"
#include "drv/amp/drv_amp_bands.h"
#include "drv/amp/drv_amp_path.h"
#include "platform/sim/sim_fpga_amp.h"
#include "tests/drv/drv_fixture.h"

namespace {

class CaliAmplitude : public drv_test::drv_series_fixture {
protected:
    void SetUp() override
    {
        drv_test::drv_series_fixture::SetUp();
        cali_get_cali_data()->cali_reset_data();
        drv_amp_set_cali_reader(cali_amp_reader());
    }
    void TearDown() override
    {
        drv_amp_set_cali_reader(nullptr);
        cali_get_cali_data()->cali_reset_data();
        drv_test::drv_series_fixture::TearDown();
    }
    bool tovan() const { return GetParam() == DRV_SERIES_TOVAN; }
    // A sine into high impedance on channel 1, as the board emits it.
    static sim_channel_state_t sine(double amplitude, double offset, double freq = 1e3)
    {
        bswv_output_sine_t r = drv_test::sine_record(freq, amplitude, offset, 0.0);
        EXPECT_EQ(drv().output_sine(1, &r), 1);
        drv().take_effect();
        return sim_fpga().channel_state(1);
    }
};

TEST_P(CaliAmplitude, DefaultDataGiveEveryBandItsAmplitudeAtBothEnds)
{
    const drv_amp_bands_t& bands = drv_amp_bands(GetParam());
    struct {
        const drv_amp_band_t* rows;
        int n;
        double offset;
        double smallest;  // what the first band reaches at its low end
    } classes[] = {
        {bands.low_offset, bands.low_rows, 0.0, 0.001},
        {bands.high_offset, bands.high_rows, -(bands.offset_threshold + 0.5), tovan() ? 0.003 : 0.002},
    };
    for (const auto& c : classes) {
        for (int i = 0; i < c.n; ++i) {
            const double low = i == 0 ? c.smallest : c.rows[i - 1].max_amplitude * 1.0001;
            for (double a : {low, c.rows[i].max_amplitude}) {
                const sim_channel_state_t s = sine(a, c.offset);
                EXPECT_NEAR(s.amplitude, a, a * 3e-3) << "band " << i << " offset " << c.offset;
                EXPECT_NEAR(s.offset, c.offset, 1e-3) << "band " << i << " amplitude " << a;
            }
        }
    }
}

TEST_P(CaliAmplitude, EditedGainsLinesAndCompensationAreWhatIsProgrammed)
{
    cali_t* d = cali_get_cali_data();
    // 2 Vpp takes the path without stages on both series: 1 dB more of the
    // adder's AC gain leaves 1 dB less at the output.
    const double plain = sine(2.0, 0.0).amplitude;
    d->cali_set_ac_adder_gain(1, d->cali_get_ac_adder_gain(1) + 1.0);
    EXPECT_NEAR(sine(2.0, 0.0).amplitude / plain, std::pow(10.0, -1.0 / 20), 3e-3);
    // A coarse stage's gain counts only where its band uses it: 0.5 Vpp on
    // the smaller series, 1 Vpp on the larger take the first stage.
    d->cali_reset_data();
    const double through_stage = sine(tovan() ? 1.0 : 0.5, 0.0).amplitude;
    d->cali_set_first_coarse_gain(1, d->cali_get_first_coarse_gain(1) - 2.0);
    EXPECT_NEAR(sine(tovan() ? 1.0 : 0.5, 0.0).amplitude / through_stage, std::pow(10.0, 2.0 / 20), 3e-3);
    EXPECT_NEAR(sine(2.0, 0.0).amplitude, 2.0, 6e-3);

    // The offset adder follows its line: 0.5 V more of delta moves it by
    // delta / slope.
    d->cali_reset_data();
    d->cali_set_adder_delta(1, d->cali_get_adder_delta(1) + 500.0);
    const double slope = tovan() ? 10740.690318 : -10750.0;
    EXPECT_NEAR(sine(2.0, 1.0).offset, 1.0 + 500.0 / slope, 1e-3);

    // Compensation points: 3 dB at the lowest frequencies and -6 dB at the
    // highest on every sheet. The largest point raises the amplitude at
    // every frequency, and the FPGA's table holds the rest below it: 0 dB
    // at the start (the register's top), -9 dB at the end.
    d->cali_reset_data();
    const int sheets = tovan() ? CALI_TOVAN_SHEETS : CALI_MIREL_SHEETS;
    for (int sheet = 0; sheet < sheets; ++sheet) {
        d->cali_set_frq_data_compensate(1, static_cast<uint8_t>(sheet), 0, 3.0);
        d->cali_set_frq_data_compensate(1, static_cast<uint8_t>(sheet), 12, -6.0);
    }
    drv_get_amp()->reload_freq_resp_table(1);  // as a stored point does
    EXPECT_NEAR(sine(2.0, 0.0, 1e3).amplitude, 2.0 * std::pow(10.0, 3.0 / 20), 6e-3);
    EXPECT_NEAR(sine(2.0, 0.0, 50e6).amplitude, 2.0 * std::pow(10.0, 3.0 / 20), 6e-3);
    const sim_freq_resp_t table = sim_freq_resp(1);
    EXPECT_TRUE(table.point_top[0]);
    EXPECT_NEAR(table.point_db[12], -9.0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(series, CaliAmplitude, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
