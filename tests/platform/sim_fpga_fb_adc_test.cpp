// The feedback-ADC plant of the simulated board, read through the drivers
// of each series: the word follows the selected input linearly in the
// codes written (constant waves among them), and a dead converter still
// times out.
#include "platform/sim/sim_fpga_fb_adc.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "drv/amp/drv_amp_path.h"
#include "drv/amp/drv_cali_paths.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/amp/drv_dc_wave.h"
#include "platform/sim/sim_fpga_cali.h"
#include "platform/sim/sim_plat.h"
#include "tests/drv/drv_fixture.h"

namespace {

using drv_test::drv_fixture;

// Round numbers: 2000 counts at 0 V, -1000 counts per volt above,
// -900 below; without dither, so that each read gives the exact word.
sim_fb_plant_t round_plant(int series)
{
    sim_fb_plant_t p = sim_fb_plant_default(series);
    p.dither = false;
    p.adc_zero = 2000;
    p.adc_pos_counts = -1000;
    p.adc_neg_counts = -900;
    p.ctl_zero_code = 10;
    p.ctl_codes_per_volt = 10000;
    sim_fb_channel_t& c = p.ch[0];
    c.dac_offset = 0.05;
    c.dac_delta_volt = -0.001;
    c.wave_volt = 0.4;
    c.mult_gain = 1.0;
    c.mult_zero = -1.0;
    c.path_gain_db = 20 * std::log10(2.0);
    for (double& g : c.stage_gain_db) {
        g = 20 * std::log10(0.5);
    }
    c.stage_gain_db[series == 1 ? 2 : 3] = 20 * std::log10(4.0);  // the amplifier
    c.adder_offset = 0.01;
    c.adder_volt = 0.0001;
    c.amp_offset = 0.005;
    return p;
}

void constant_wave(int ch, int16_t sample)
{
    drv_get_dc_wave()->load_const_wave(ch, sample, true);
}

int read_input(int input)
{
    drv_get_hc4051()->select_input(input);
    return drv_get_fpga()->read_fb_adc();
}

// The mean of n reads of an input, as the procedures average them.
double mean_of_input(int input, int n)
{
    drv_get_hc4051()->select_input(input);
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += drv_get_fpga()->read_fb_adc();
    }
    return sum / n;
}

class SimFbAdcPlant : public drv_fixture {};

TEST_F(SimFbAdcPlant, SmallerSeriesReadsEachInputLinearlyInItsCodes)
{
    bring_up(DRV_SERIES_MIREL);
    sim_fb_plant_set(round_plant(1));
    drv_fpga_t* fpga = drv_get_fpga();
    drv_amp_t* amp = drv_get_amp();

    // Control DAC (channel 2's, input 5): (code - 10) / 10000 V.
    fpga->set_ctl_dac_code(1, 1010);
    EXPECT_EQ(read_input(5), 1900);
    fpga->set_ctl_dac_code(1, 0);  // -0.001 V, the negative slope
    EXPECT_EQ(read_input(5), 2001);

    // Channel 1's DAC point (input 2): offset 0.05 - 0.001 per offset code,
    // plus 0.4 V x sample x (control + 1).
    drv_set_ch_dac_delta(fpga, 0, 20);
    fpga->set_multiplier_ctrl_volt(0, -1.0);
    constant_wave(0, 16384);  // half of full scale after the rescale
    EXPECT_EQ(read_input(2), 1970);
    fpga->set_multiplier_ctrl_volt(0, 0.5);
    EXPECT_EQ(read_input(2), 1670);  // 0.03 + 0.4 x 0.5 x 1.5 V
    drv_get_dc_wave()->load_const_wave(0, 4096, false);  // the same value, as it lands
    EXPECT_EQ(read_input(2), 1670);
    constant_wave(1, 0);
    EXPECT_EQ(read_input(1), 2000 - 10);  // channel 2's point: its own offset only

    // Channel 1's output point (input 7): x2 with all stages out, x0.5 per
    // attenuating stage in, and the adder 0.01 + 0.0001 per code.
    amp->set_all_coarse_out(0);
    fpga->fpga_set_adder_dac(0, 100);
    EXPECT_EQ(read_input(7), 2000 - 680);  // 2 x 0.33 + 0.02
    amp->set_coarse_stage(0, 1, 1);
    EXPECT_EQ(read_input(7), 2000 - 350);  // 0.33 + 0.02
    // The amplifier stage multiplies the adder as well, and adds its offset.
    amp->set_coarse_stage(0, 1, 0);
    amp->set_coarse_stage(0, 3, 1);
    EXPECT_EQ(read_input(7), 0);  // 8 x 0.33 + 4 x 0.02 + 0.005 V: held at 0
    fpga->fpga_set_adder_dac(0, static_cast<uint16_t>(-2000));
    fpga->set_multiplier_ctrl_volt(0, -1.0);
    drv_set_ch_dac_delta(fpga, 0, 50);
    EXPECT_EQ(read_input(7), 2679);  // 4 x (0.01 - 0.2) + 0.005 = -0.755 V, at -900 counts per volt
    EXPECT_EQ(read_input(0), 2000);        // idle
}

TEST_F(SimFbAdcPlant, LargerSeriesTakesTheFullScaleAndItsOwnInputs)
{
    bring_up(DRV_SERIES_TOVAN);
    sim_fb_plant_t p = round_plant(0);
    p.fsc_floor = 0.25;
    sim_fb_plant_set(p);
    drv_set_ch_dac_delta(drv_get_fpga(), 0, 50);  // the offset cancelled
    constant_wave(0, 16384);                       // half of full scale
    drv_get_amp()->set_dac_fsc(0, 1023);
    EXPECT_EQ(read_input(3), 2000 - 200);  // channel 1's input point: 0.4 x 0.5
    drv_get_amp()->set_dac_fsc(0, 0);
    EXPECT_EQ(read_input(3), 2000 - 50);   // at the floor of the full scale
    drv_get_amp()->set_all_coarse_out(0);
    drv_get_fpga()->fpga_set_adder_dac(0, 0);
    EXPECT_EQ(read_input(7), 2000 - 110);  // output point: 2 x 0.05 + 0.01
    constant_wave(1, 0);
    drv_set_ch_dac_delta(drv_get_fpga(), 1, 100);
    EXPECT_EQ(read_input(0), 2000 - 10);   // channel 2's input point: 100 x 0.0001 V
}

TEST_F(SimFbAdcPlant, DeadConverterTimesOutAndOffGoesBackToTheFixedWord)
{
    bring_up(DRV_SERIES_MIREL);
    sim_fb_plant_set(round_plant(1));
    sim_fb_adc_set_dead(true);
    EXPECT_EQ(read_input(0), -1);
    sim_fb_adc_set_dead(false);
    EXPECT_EQ(read_input(0), 2000);
    sim_fb_adc_set_word(1234);
    sim_fb_plant_off();
    EXPECT_EQ(read_input(0), 1234);
}

TEST_F(SimFbAdcPlant, TheProcessTurnsTheSeriesPlantOnByFile)
{
    bring_up(DRV_SERIES_MIREL);
    sim_fb_adc_set_word(1234);
    plat_make_dirs(plat_sim_root() + "input");
    std::ofstream(plat_sim_root() + "input/fb_adc.txt") << "series=1\nch1.dac_zero=300\n";
    constant_wave(0, 0);
    constant_wave(1, 0);
    drv_set_ch_dac_delta(drv_get_fpga(), 0, 300);
    drv_set_ch_dac_delta(drv_get_fpga(), 1, 0);
    EXPECT_EQ(read_input(2), 2044);  // channel 1's DAC point at zero
    EXPECT_EQ(read_input(1), 2036);  // channel 2's 100 codes from its zero: 0.01 V
}

TEST_F(SimFbAdcPlant, DitheredReadingsAveragedOverThePeriodResolveBelowOneCount)
{
    bring_up(DRV_SERIES_TOVAN);
    sim_fb_plant_t p = sim_fb_plant_default(0);  // dithers
    p.adc_zero = 2000;
    p.adc_pos_counts = p.adc_neg_counts = -1000;
    sim_fb_plant_set(p);
    constant_wave(0, 0);
    // Channel 1's DAC point at offset x 0.0001 V: fractions of a count on
    // both sides of zero, the half count among them.
    for (int code : {0, 1, 2, 5, -3, -5, 7}) {
        drv_set_ch_dac_delta(drv_get_fpga(), 0, code);
        const double want = 2000 - 0.1 * code;
        drv_get_hc4051()->select_input(3);
        int low = 1 << 14, high = -1;
        for (int i = 0; i < SIM_FB_DITHER_PERIOD; ++i) {
            const int w = drv_get_fpga()->read_fb_adc();
            low = std::min(low, w);
            high = std::max(high, w);
        }
        EXPECT_LE(high - low, 1) << code;  // a single word stays within a count
        EXPECT_NEAR(mean_of_input(3, 100), want, 0.5 / SIM_FB_DITHER_PERIOD + 1e-9) << code;
        EXPECT_NEAR(mean_of_input(3, 20), want, 0.5 / SIM_FB_DITHER_PERIOD + 1e-9) << code;
    }
    // The sequence starts over with a plant: the same words again.
    sim_fb_plant_set(p);
    std::vector<int> first, again;
    for (int i = 0; i < 5; ++i) {
        first.push_back(read_input(3));
    }
    sim_fb_plant_set(p);
    for (int i = 0; i < 5; ++i) {
        again.push_back(read_input(3));
    }
    EXPECT_EQ(first, again);
}

}  // namespace
