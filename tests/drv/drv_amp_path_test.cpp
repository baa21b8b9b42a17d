// The amplitude path on both series against the simulated FPGA, with
// calibration values of the test's own: coarse stages and routes on the
// relay chain, the DC path, the offset adder's two lines, the amplitude
// through the multiplier or the DAC's full scale, the control DAC and
// multiplier words, the extra attenuation, the frequency-response table
// and the multiplexer.
#include <cmath>
#include <string>
#include <vector>

#include "drv/amp/drv_amp_path.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/amp/drv_hc595.h"
#include "platform/sim/sim_ad9122.h"
#include "platform/sim/sim_fpga_amp.h"
#include "tests/drv/drv_fixture.h"

namespace {

using drv_test::drv_series_fixture;

bool is_mirel() { return drv_get_series() == DRV_SERIES_MIREL; }

// The test's calibration: channel 2's adder lines differ from channel 1's;
// gains 1, 2, 4 and 8 dB per stage, 3 dB for the adder, -6 dB at the
// output. The source level maps to a multiplier voltage of level / 10 and
// to a full-scale code of level x 100.
int values(int ch, drv_amp_cali_values_t* v)
{
    *v = drv_amp_cali_values_t{100.0 + ch, -1000.0, 50.0, -100.0, 3.0, {1.0, 2.0, 4.0, 8.0}, -6.0};
    return 1;
}
double multiplier(int, double level) { return level / 10.0; }
int dac_line(int, double level) { return static_cast<int>(level * 100.0); }
int table(int ch, int sheet, drv_freq_resp_table_t* out)
{
    out->count = DRV_FREQ_RESP_TABLE_WORDS;
    out->largest_db = 0.0;
    for (int i = 0; i < DRV_FREQ_RESP_TABLE_WORDS; ++i) {
        out->words[i] = static_cast<uint32_t>(i * 320 + ch * 7 + sheet);  // above 0xFFFF from word 205 on
    }
    return 1;
}
const drv_amp_cali_reader_t kReader = {values, multiplier, dac_line, table, nullptr, nullptr};

class amp_path : public drv_series_fixture {
protected:
    void SetUp() override
    {
        drv_series_fixture::SetUp();
        drv_amp_set_cali_reader(&kReader);
    }
    void TearDown() override
    {
        drv_amp_set_cali_reader(nullptr);
        drv_series_fixture::TearDown();
    }
    static int stages(int ch) { return sim_relay_stages(sim_fpga().relay_word(), drv_get_series(), ch); }
    static int16_t reg_s(int reg) { return static_cast<int16_t>(sim_fpga().reg(reg)); }
    // The mask of route words for stage k (1 first).
    static int mask(int k) { return drv_get_amp()->route_mask(k); }
};

TEST_P(amp_path, CoarseStagesAndRoutesOnEachChannelsRelays)
{
    drv_amp_t* amp = drv_get_amp();
    const int n = is_mirel() ? 3 : 4;
    const int all = (1 << n) - 1;
    amp->set_all_coarse_in(1);
    EXPECT_EQ(stages(1), all);
    EXPECT_EQ(stages(0), 0);
    amp->set_coarse_stage(1, 2, 0);
    EXPECT_EQ(stages(1), all & ~2);
    amp->set_coarse_stage(0, n, 1);
    EXPECT_EQ(stages(0), 1 << (n - 1));
    amp->set_all_coarse_out(1);
    EXPECT_EQ(stages(1), 0);
    EXPECT_EQ(stages(0), 1 << (n - 1));
    // A route sets exactly its stages and leaves the other channel alone.
    drv_set_route_relays(drv_get_hc595(), 1, mask(1) | mask(n));
    EXPECT_EQ(stages(1), 1 | (1 << (n - 1)));
    EXPECT_EQ(stages(0), 1 << (n - 1));
    // The counter's and the reference's relays keep their bits.
    drv_get_hc595()->set_reference(1);
    drv_set_route_relays(drv_get_hc595(), 0, 0);
    EXPECT_EQ(stages(0), 0);
    EXPECT_EQ(drv_get_hc595()->get_reference(), 1);
}

TEST_P(amp_path, RouteFollowsTheBandsAndClassifiesItsChange)
{
    drv_amp_t* amp = drv_get_amp();
    drv_amp_setting_t s;
    // The smallest amplitudes: all attenuating stages and the extra
    // attenuation.
    EXPECT_EQ(amp->get_route(0.001, 0.0, s), is_mirel() ? 12 : 28);
    EXPECT_EQ(s.extra_atten_db, -20.0);
    EXPECT_EQ(amp->get_route(is_mirel() ? 0.02 : 0.004, 0.0, s), is_mirel() ? 12 : 28);
    EXPECT_EQ(s.extra_atten_db, -10.0);
    const int big = amp->get_route(20.0, 0.0, s);
    EXPECT_EQ(s.extra_atten_db, 0.0);
    EXPECT_EQ(big, is_mirel() ? 16 : 32);  // the amplifier alone
    EXPECT_EQ(amp->get_route(100.0, 0.0, s), big);  // above the last band: the last one
    // A large offset keeps the amplifier in.
    EXPECT_NE(amp->get_route(0.001, 5.0, s) & big, 0);
    amp->set_ch_route(0, 0);
    EXPECT_EQ(amp->classify_route_change(0, 20.0, 0.0), 1);
    amp->set_ch_route(0, big);
    EXPECT_EQ(amp->classify_route_change(0, 2.0, 0.0), 0);  // the band without stages
    EXPECT_EQ(amp->classify_route_change(0, 19.0, 0.0), 2);
    EXPECT_EQ(amp->get_ch_route(1), 0);
    // The route's FPGA side is the channel's overload window.
    amp->set_route(1, big);
    EXPECT_EQ(drv().get_amp_range_code_of(1), big);
}

TEST_P(amp_path, OffsetUsesTheAdderLineOfTheRoute)
{
    drv_amp_t* amp = drv_get_amp();
    const int n = amp->stage_count();
    ASSERT_EQ(amp->set_offset(0, mask(1), 0.5), 1);
    EXPECT_EQ(reg_s(132), 100 - 500);
    ASSERT_EQ(amp->set_offset(1, mask(n), 0.5), 1);  // the amplifier stage: the amplifier line
    EXPECT_EQ(reg_s(134), 50 - 50);
    ASSERT_EQ(amp->set_offset(1, 0, -40.0), 1);  // saturates
    EXPECT_EQ(reg_s(134), 32767);
}

TEST_P(amp_path, DcOutputTakesTheDcPathAndTheAdder)
{
    drv_amp_t* amp = drv_get_amp();
    amp->set_all_coarse_in(1);
    drv_set_offset_word(drv_get_fpga(), 1, drv_amp_setting_t{-20.0});
    ASSERT_EQ(amp->set_dc_output(drv_get_fpga(), 1, 1.5), 1);
    EXPECT_TRUE(sim_relay_dc_path(sim_fpga().relay_word(), drv_get_series(), 1));
    EXPECT_FALSE(sim_relay_dc_path(sim_fpga().relay_word(), drv_get_series(), 0));
    EXPECT_EQ(stages(1), 0);
    EXPECT_EQ(reg_s(134), 101 - 1500);
    EXPECT_EQ(sim_fpga().reg(158) & (1u << 3), 0u);
    ASSERT_EQ(amp->set_dc_zero(drv_get_fpga(), 1), 1);
    EXPECT_EQ(reg_s(134), 101);
    // Leaving the DC path, any route's relays go first; they release it.
    // (2 Vpp: the band without stages.)
    amp->set_ch_route(1, 0);
    EXPECT_EQ(amp->classify_route_change(1, 2.0, 0.0), 1);
    drv_set_route_relays(drv_get_hc595(), 1, mask(1));
    EXPECT_EQ(amp->classify_route_change(1, 2.0, 0.0), 2);
    EXPECT_FALSE(sim_relay_dc_path(sim_fpga().relay_word(), drv_get_series(), 1));
}

TEST_P(amp_path, AmplitudeThroughTheRouteWithCompensation)
{
    drv_amp_t* amp = drv_get_amp();
    struct {
        int ch;
        int route;
        double atten;
        double amplitude;
        double comp;
        double gain_db;  // of the path: 3 dB adder, -6 dB output, the stages, the attenuation
    } cases[] = {
        {0, 0, 0.0, 2.0, 0.0, -3.0},
        {1, mask(1) | mask(2), 0.0, 2.0, 0.0, 0.0},
        {0, mask(2), -10.0, 0.1, 1.5, -11.0},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(amp->set_amplitude(c.ch, c.route, drv_amp_setting_t{c.atten}, c.amplitude, c.comp), 1);
        const double level = c.amplitude * std::pow(10.0, (c.comp - c.gain_db) / 20.0);
        if (is_mirel()) {
            EXPECT_EQ(reg_s(c.ch == 0 ? 37 : 39), static_cast<int16_t>(level / 10.0 * 32767 / 3)) << c.amplitude;
        } else {
            const int code = static_cast<int>(level * 100.0);
            const int low = c.ch == 0 ? 0x44 : 0x40;
            EXPECT_EQ(sim_ad9122_reg(low) | (sim_ad9122_reg(low + 1) << 8), code) << c.amplitude;
        }
    }
}

TEST_P(amp_path, ExtraAttenuationBitAndWord)
{
    drv_fpga_t* fpga = drv_get_fpga();
    drv_set_offset_word(fpga, 0, drv_amp_setting_t{-10.0});
    drv_set_offset_word(fpga, 1, drv_amp_setting_t{-20.0});
    EXPECT_EQ(sim_fpga().reg(158) & 0xC, 0xCu);
    EXPECT_EQ(sim_fpga().reg(47), 1);
    EXPECT_EQ(sim_fpga().reg(79), 2);
    drv_get_amp()->set_offset_word(0, drv_amp_setting_t());
    EXPECT_EQ(sim_fpga().reg(158) & 0xC, 0x8u);
}

TEST_P(amp_path, ControlDacAndMultiplierWords)
{
    drv_fpga_t* fpga = drv_get_fpga();
    EXPECT_EQ(fpga->set_ctl_dac_volt(0, 1.0), 1);
    EXPECT_EQ(sim_fpga().reg(41), 10922);
    EXPECT_EQ(fpga->set_ctl_dac_volt(1, 1.2), 1);
    EXPECT_EQ(sim_fpga().reg(43), 13106);
    EXPECT_EQ(drv_fpga_t::ctl_volt_to_code(3.5), 0);
    EXPECT_EQ(drv_fpga_t::ctl_volt_to_code(-0.5), 0);
    EXPECT_EQ(fpga->set_ctl_dac_code(2, 5), 0);
    EXPECT_EQ(fpga->set_multiplier_ctrl_volt(1, -1.0), 1);
    EXPECT_EQ(reg_s(39), -10922);
    sim_fpga().clear_logs();
    EXPECT_EQ(fpga->set_multiplier_ctrl_volt(0, 1.01), 0);
    EXPECT_TRUE(written_regs().empty());
}

TEST_P(amp_path, FrequencyResponseTableFromAddressZeroSaturated)
{
    drv_amp_t* amp = drv_get_amp();
    ASSERT_EQ(amp->load_freq_resp_table(1, 1), 1);
    ASSERT_EQ(amp->load_freq_resp_table(1, 1), 1);  // a reload starts again at address 0
    std::vector<uint16_t> words = sim_freq_resp_table(1);
    ASSERT_EQ(words.size(), 410u);
    EXPECT_EQ(words[1], 320 + 7 + 1);
    EXPECT_EQ(words[204], 204 * 320 + 8);
    EXPECT_EQ(words[205], 0xFFFF);
    EXPECT_EQ(words[409], 0xFFFF);
    EXPECT_TRUE(sim_freq_resp_table(0).empty());
    drv_amp_set_cali_reader(nullptr);
    EXPECT_EQ(amp->load_freq_resp_table(0), 0);
    EXPECT_EQ(amp->set_amplitude(0, 0, drv_amp_setting_t(), 1.0, 0.0), 0);
}

// The sheets of a second reader: 2 from 2 V of offset on, else 1 above
// 1 Vpp, else 0. A sheet's table shows its sheet in every word, and its
// largest compensation is the sheet's number in dB.
int sheet_of(double amplitude, double offset)
{
    return std::fabs(offset) >= 2.0 ? 2 : (amplitude > 1.0 ? 1 : 0);
}
int sheet_table(int ch, int sheet, drv_freq_resp_table_t* out)
{
    out->count = DRV_FREQ_RESP_TABLE_WORDS;
    out->largest_db = sheet;
    for (int i = 0; i < DRV_FREQ_RESP_TABLE_WORDS; ++i) {
        out->words[i] = static_cast<uint32_t>(1000 * (sheet + 1) + ch);
    }
    return 1;
}
const drv_amp_cali_reader_t kSheetReader = {values, multiplier, dac_line, sheet_table, sheet_of, nullptr};

TEST_P(amp_path, WaveLevelLoadsTheTableOfItsSheetAndCarriesItsLargestCompensation)
{
    drv_amp_set_cali_reader(&kSheetReader);
    drv_amp_t* amp = drv_get_amp();
    // The amplitude source's word: the multiplier or the DAC's full scale.
    auto source_word = [](int ch) {
        if (is_mirel()) {
            return static_cast<int>(reg_s(ch == 0 ? 37 : 39));
        }
        const int low = ch == 0 ? 0x44 : 0x40;
        return sim_ad9122_reg(low) | (sim_ad9122_reg(low + 1) << 8);
    };
    auto shown_sheet = [](int ch) {
        const std::vector<uint16_t> words = sim_freq_resp_table(ch);
        return words.size() == 410u ? words[0] / 1000 - 1 : -1;
    };
    struct {
        double amplitude;
        double offset;
        int sheet;
        bool load;
    } steps[] = {
        {0.5, 0.0, 0, true},   // the first level loads its sheet's table
        {0.6, 0.0, 0, false},  // the same sheet and route keep it
        {0.2, 0.0, 0, true},   // another route loads it again
        {2.0, 0.0, 1, true},   // another sheet
        {2.0, 2.5, 2, true},
        {2.0, 2.5, 2, false},
    };
    for (const auto& c : steps) {
        const std::string what = std::to_string(c.amplitude) + " V, offset " + std::to_string(c.offset);
        // The word of the level raised by the sheet's largest compensation.
        ASSERT_EQ(amp->apply_level(0, c.amplitude, c.offset, c.offset, c.sheet), 1) << what;
        const int want = source_word(0);
        const int loads = sim_freq_resp(0).loads;
        ASSERT_EQ(amp->apply_wave_level(0, c.amplitude, c.offset), 1) << what;
        EXPECT_EQ(source_word(0), want) << what;
        EXPECT_EQ(sim_freq_resp(0).loads - loads, c.load ? 1 : 0) << what;
        EXPECT_EQ(shown_sheet(0), c.sheet) << what;
    }
    EXPECT_EQ(sim_freq_resp(1).loads, 0);

    // A reload loads the table again and sets the wave's level again while
    // the path holds it...
    const int level = source_word(0);
    drv_amp_setting_t setting;
    const int route = amp->get_route(2.0, 2.5, setting);
    ASSERT_EQ(amp->set_amplitude(0, route, setting, 2.0, 0.0), 1);
    ASSERT_NE(source_word(0), level);
    int loads = sim_freq_resp(0).loads;
    EXPECT_EQ(amp->reload_freq_resp_table(0), 1);
    EXPECT_EQ(sim_freq_resp(0).loads, loads + 1);
    EXPECT_EQ(source_word(0), level);
    // ...and leaves a level that the calibration set itself alone.
    ASSERT_EQ(amp->apply_level(0, 2.0, 2.5, 2.5, 0.0), 1);
    const int own = source_word(0);
    loads = sim_freq_resp(0).loads;
    EXPECT_EQ(amp->reload_freq_resp_table(0), 1);
    EXPECT_EQ(sim_freq_resp(0).loads, loads + 1);
    EXPECT_EQ(shown_sheet(0), 2);
    EXPECT_EQ(source_word(0), own);
    // Before any wave level, a reload loads the sheet of no amplitude and
    // no offset.
    EXPECT_EQ(amp->reload_freq_resp_table(1), 1);
    EXPECT_EQ(shown_sheet(1), 0);
    EXPECT_EQ(sim_freq_resp_table(1)[0], 1001);
}

TEST_P(amp_path, MultiplexerAndOutputSwitch)
{
    EXPECT_FALSE(sim_hc4051_enabled());
    drv_get_hc4051()->select_input(7);
    EXPECT_EQ(sim_hc4051_input(), 7);
    EXPECT_TRUE(sim_hc4051_enabled());
    drv_get_hc4051()->select_input(2);
    EXPECT_EQ(sim_hc4051_input(), 2);
    drv_set_output_switch(drv_get_fpga(), 1, 1);
    EXPECT_EQ(drv_get_output_switch(drv_get_fpga(), 1), 1);
    EXPECT_EQ(drv_get_output_switch(drv_get_fpga(), 0), 0);
    EXPECT_EQ(drv_get_amp()->set_dac_fsc(2, 1), is_mirel() ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(series, amp_path, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
