// The smaller series' procedures against the simulated board's feedback
// plant: the self calibration finds the plant's offsets and gains, reports
// its progress, leaves the outputs off and saves the record once; a plant
// out of reach stops each search at its limit and the run still finishes;
// the feedback steps in order, out of order and repeated; exact readings
// through the averaged-reading seam.
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "cali/cali.h"
#include "cali/cali_if.h"
#include "cali/data/cali_mirel.h"
#include "drv/amp/drv_amp_path.h"
#include "drv/amp/drv_cali_paths.h"
#include "drv/amp/drv_dc_wave.h"
#include "drv/fpga/drv_fpga.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_fpga_cali.h"
#include "platform/sim/sim_fpga_fb_adc.h"
#include "tests/drv/drv_fixture.h"

namespace {

std::vector<unsigned> g_progress;
int record_progress(unsigned p)
{
    g_progress.push_back(p);
    return 1;
}

class CaliProcMirel : public drv_test::drv_fixture {
protected:
    void SetUp() override
    {
        cali_install_driver_hooks();  // the bring-up then puts the calibration's offsets in place
        bring_up(DRV_SERIES_MIREL);
        cali()->cali_reset_data();
        g_progress.clear();
        cali_save_progress_bar_percent_func(record_progress);
    }
    void TearDown() override
    {
        cali_reset_progress_bar_funcs();
        drv_fixture::TearDown();
    }
    static cali_data_mirel_t* cali() { return static_cast<cali_data_mirel_t*>(cali_get_cali_data()); }
    // Erases of the record's flash block since the logs were cleared: one
    // per save.
    static int record_saves()
    {
        int n = 0;
        for (const sim_fpga_write_t& w : sim_fpga().write_log()) {
            n += w.reg == DRV_REG_FLASH_ERASE_FIRST && w.value == 1;
        }
        return n;
    }
};

// A plant whose values all differ from the calibration defaults.
sim_fb_plant_t odd_plant()
{
    sim_fb_plant_t p = sim_fb_plant_default(1);
    p.ctl_zero_code = 27;
    p.ctl_codes_per_volt = 10700;
    const double dac_zero[2] = {137, 63};
    const double adder_zero[2] = {150, 90};
    for (int ch = 0; ch < 2; ++ch) {
        sim_fb_channel_t& c = p.ch[ch];
        c.dac_offset = -c.dac_delta_volt * dac_zero[ch];
        c.adder_volt = -1.0 / (10600.0 + 100 * ch);
        c.adder_offset = -c.adder_volt * adder_zero[ch];
        c.wave_volt = 0.55 + 0.02 * ch;
        c.path_gain_db = 2.0 + 0.3 * ch;
        c.stage_gain_db[0] = -9.7 - 0.2 * ch;
        c.stage_gain_db[1] = -19.6;
        c.stage_gain_db[2] = 19.4 + 0.1 * ch;
        c.amp_offset = -0.012;
    }
    return p;
}

// Where a search that stopped within +-precision may stand: the precision
// plus half an ADC count and the feedback line's fraction of a count.
double volt_tolerance(const sim_fb_plant_t& p)
{
    return 0.0003 + 0.6 / std::fabs(p.adc_pos_counts);
}

TEST_F(CaliProcMirel, SelfCalibrationFindsThePlantsOffsetsAndGains)
{
    const sim_fb_plant_t p = odd_plant();
    sim_fb_plant_set(p);
    cali()->self_cali();

    const std::vector<unsigned> progress = {0, 2, 7, 12, 17, 22, 27, 32, 37, 42, 47, 52, 57, 62, 67, 100};
    EXPECT_EQ(g_progress, progress);
    EXPECT_EQ(cali()->cali_get_self_cali_complete(), 1);
    EXPECT_EQ(record_saves(), 1);
    cali_data_mirel_t loaded;
    ASSERT_TRUE(loaded.load_cali_data());
    const cali_mirel_payload_t saved = loaded.payload();
    const cali_mirel_payload_t now = cali()->payload();
    EXPECT_EQ(std::memcmp(&saved, &now, sizeof(saved)), 0);

    // Both outputs off, the multiplexer idle, the offsets found in place.
    EXPECT_EQ(sim_fpga().reg(DRV_REG_OUTPUT_CTRL) & DRV_OUTPUT_CTRL_SWITCHES, 0);
    EXPECT_EQ(sim_fpga().reg(DRV_REG_HC4051) & DRV_HC4051_INPUT_MASK, 0);

    const double tol_v = volt_tolerance(p);
    EXPECT_NEAR(now.controler.delta, p.ctl_zero_code, tol_v * p.ctl_codes_per_volt);
    EXPECT_NEAR(now.controler.slope, p.ctl_codes_per_volt + 0.5, 2e-3 * p.ctl_codes_per_volt);
    for (int ch = 0; ch < 2; ++ch) {
        SCOPED_TRACE(ch);
        const sim_fb_channel_t& c = p.ch[ch];
        const cali_mirel_ch_data_t& d = now.cali_ch_data[ch];
        EXPECT_EQ(static_cast<int16_t>(sim_fpga().reg(DRV_REG_DAC_DELTA[ch])), d.dac_delta);
        EXPECT_NEAR(d.dac_delta, -c.dac_offset / c.dac_delta_volt, tol_v / std::fabs(c.dac_delta_volt));
        EXPECT_NEAR(d.adder.delta, -c.adder_offset / c.adder_volt, tol_v / std::fabs(c.adder_volt));
        EXPECT_NEAR(d.adder.slope, 1 / c.adder_volt - 0.5, 2e-3 / std::fabs(c.adder_volt));
        const double amp = std::pow(10.0, c.stage_gain_db[2] / 20);
        const double amp_slope = 1 / (c.adder_volt * amp);
        EXPECT_NEAR(d.adder_amplifier.slope, amp_slope, 2e-3 * std::fabs(amp_slope));
        EXPECT_NEAR(d.adder_amplifier.delta, -(c.adder_offset + c.amp_offset / amp) / c.adder_volt,
                    tol_v * std::fabs(amp_slope));
        // A gain is out over in, each read within tol_v: the stage's gain
        // carries the path's error as well.
        const double in = c.wave_volt * 8191 / 8192, in_third = c.wave_volt * 1638 / 8192;
        auto db_tol = [&](double input, double db) {
            return 20 / std::log(10.0) * tol_v * (1 / input + 1 / (input * std::pow(10.0, db / 20)));
        };
        const double path_tol = db_tol(in, c.path_gain_db);
        EXPECT_NEAR(d.ac_adder_gain, c.path_gain_db, path_tol);
        EXPECT_NEAR(d.first_coarse_gain, c.stage_gain_db[0], path_tol + db_tol(in, c.path_gain_db + c.stage_gain_db[0]));
        EXPECT_NEAR(d.second_coarse_gain, c.stage_gain_db[1],
                    path_tol + db_tol(in, c.path_gain_db + c.stage_gain_db[1]));
        EXPECT_NEAR(d.third_coarse_gain, c.stage_gain_db[2],
                    path_tol + db_tol(in_third, c.path_gain_db + c.stage_gain_db[2]));
        // The spread between the highest and the lowest wave, over the
        // multiplier's control as its register holds it.
        for (int i = 0; i < CALI_MIREL_POINTS; i += 8) {
            const double volt = -1.0 + 0.05 * i;
            const double control = static_cast<int>(volt * 32767 / 3) * 3.0 / 32767;
            const double spread = 2 * c.wave_volt * c.mult_gain * (control - c.mult_zero) * (8191.0 / 8192 + 1);
            EXPECT_DOUBLE_EQ(d.sine_multi_data[i].multiplier_ctrl_volt, volt);
            EXPECT_NEAR(d.sine_multi_data[i].multiplier_output_volt, spread, 4 * tol_v) << i;
            EXPECT_NEAR(d.square_multi_data[i].multiplier_output_volt, spread, 4 * tol_v) << i;
        }
    }
}

TEST_F(CaliProcMirel, PlantOutOfReachStopsEachSearchAtItsLimitAndTheRunFinishes)
{
    sim_fb_plant_t p = sim_fb_plant_default(1);
    p.ctl_zero_code = -200000;  // the control input stays far above zero
    for (sim_fb_channel_t& c : p.ch) {
        c.dac_delta_volt = 0;  // neither code moves its point
        c.dac_offset = 0.05;
        c.adder_volt = 0;
        c.adder_offset = 0.05;
    }
    sim_fb_plant_set(p);
    cali()->cali_set_dac_delta(0, 44);
    testing::internal::CaptureStdout();
    cali()->self_cali();
    const std::string out = testing::internal::GetCapturedStdout();

    // 1001 trials each: the last code tried is kept, the wave-DAC offset
    // keeps its value.
    EXPECT_EQ(cali()->cali_get_ctl_delta(), -1000);
    EXPECT_NE(out.find("cali_control_channel_delta():line="), std::string::npos);
    EXPECT_NE(out.find(":count=1001;input=-1000; ctl_output ="), std::string::npos);
    EXPECT_EQ(cali()->cali_get_dac_delta(0), 44);
    EXPECT_EQ(cali()->cali_get_dac_delta(1), 100);
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(cali()->cali_get_adder_delta(ch), 1000) << ch;
    }
    const std::string warning = "[WARNNING]:\33[0mcali_control_channel_adder_delta():line=";
    size_t warnings = 0;
    for (size_t at = out.find(warning); at != std::string::npos; at = out.find(warning, at + 1)) {
        ++warnings;
    }
    EXPECT_EQ(warnings, 2u);
    EXPECT_NE(out.find("count=1001\n"), std::string::npos);
    EXPECT_EQ(cali()->cali_get_self_cali_complete(), 1);
    EXPECT_EQ(g_progress.back(), 100u);
    EXPECT_EQ(record_saves(), 1);
}

// The averaged reading of a test: an exact voltage from the control DAC's
// code.
class seamed_mirel_t : public cali_data_mirel_t {
public:
    double edge = 0.0003;
    double cali_get_fb_output() override
    {
        const int code = static_cast<int16_t>(sim_fpga().reg(DRV_REG_CTL_DAC[1]));
        return (code - 5) * 0.001 + edge;
    }
};

TEST_F(CaliProcMirel, AReadingOnEitherEdgeOfThePrecisionEndsTheSearch)
{
    for (double edge : {0.0003, -0.0003}) {
        seamed_mirel_t seamed;
        seamed.edge = edge;
        seamed.self_cali();
        EXPECT_EQ(seamed.cali_get_ctl_delta(), 5) << edge;
    }
}

// Channel 1's DC level as the DC-output message sets it.
void apply_level(double volts)
{
    drv_get_amp()->set_dc_zero(drv_get_fpga(), 0);
    drv_get_amp()->set_dc_output(drv_get_fpga(), 0, volts);
}

TEST_F(CaliProcMirel, FeedbackStepsBuildTheLineOnlyFromReadingsSinceInit)
{
    sim_fb_plant_t p = sim_fb_plant_default(1);
    p.adc_zero = 2000;
    p.adc_pos_counts = -800;
    p.adc_neg_counts = -810;
    sim_fb_plant_set(p);
    drv_get_dc_wave()->load_const_wave(0, 0, false);
    // Steps 0 to 4 (INIT, zero, positive, negative, DONE) with the level
    // applied before each; whether DONE takes the new line.
    struct case_t {
        const char* what;
        std::vector<std::pair<int, double>> steps;
        bool taken;
    };
    const case_t cases[] = {
        {"in order", {{0, 0}, {1, 0}, {2, 1}, {3, -1}, {4, 0}}, true},
        {"readings in another order", {{0, 0}, {3, -1}, {2, 1}, {1, 0}, {4, 0}}, true},
        {"a step repeated, the last counts", {{0, 0}, {1, 0.5}, {1, 0}, {2, 1}, {3, -1}, {4, 0}}, true},
        {"DONE without INIT", {{1, 0}, {2, 1}, {3, -1}, {4, 0}}, false},
        {"a reading missing", {{0, 0}, {1, 0}, {2, 1}, {4, 0}}, false},
        {"INIT again before DONE", {{0, 0}, {1, 0}, {2, 1}, {3, -1}, {0, 0}, {4, 0}}, false},
        {"a zero slope", {{0, 0}, {1, 0}, {2, 0}, {3, -1}, {4, 0}}, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        cali_data_mirel_t fresh;  // no step since its making
        sim_fpga().clear_logs();
        bool done = false;
        for (const auto& s : c.steps) {
            apply_level(s.second);
            const bool ok = fresh.cali_fb_step(s.first);
            if (s.first == 4) {
                done = ok;
            } else {
                EXPECT_TRUE(ok) << s.first;
            }
        }
        EXPECT_EQ(done, c.taken);
        EXPECT_EQ(record_saves(), c.taken ? 1 : 0);
        const cali_mirel_payload_t d = fresh.payload();
        if (c.taken) {
            EXPECT_EQ(d.fb_delta, 2000);
            EXPECT_EQ(d.fb_pos_slope, -800);
            EXPECT_EQ(d.fb_neg_slope, -810);
        } else {
            EXPECT_EQ(d.fb_delta, 2044.1);  // the line kept
            EXPECT_EQ(d.fb_pos_slope, -825.6);
            EXPECT_EQ(d.fb_neg_slope, -824.9);
        }
    }
    EXPECT_FALSE(cali()->cali_fb_step(5));
}

TEST_F(CaliProcMirel, AFeedbackReadingThatTimesOutIsNotTaken)
{
    sim_fb_plant_set(sim_fb_plant_default(1));
    cali_data_mirel_t fresh;
    EXPECT_TRUE(fresh.cali_fb_step(0));
    apply_level(0);
    EXPECT_TRUE(fresh.cali_fb_step(1));
    sim_fb_adc_set_dead(true);
    EXPECT_FALSE(fresh.cali_fb_step(2));
    sim_fb_adc_set_dead(false);
    apply_level(-1);
    EXPECT_TRUE(fresh.cali_fb_step(3));
    EXPECT_FALSE(fresh.cali_fb_step(4));  // the positive reading is missing
    EXPECT_EQ(fresh.payload().fb_delta, 2044.1);
}

}  // namespace
