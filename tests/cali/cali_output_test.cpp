// Calibration output on both series against the simulated FPGA: the
// frequency-response table for flat, falling, peaked and all-negative
// points as the table registers receive it, the compensated amplitude into
// each load, the relay order on a route change, the offset path, and the
// small helpers (gain in dB, precision test) and the clear with its backup.
#include <cmath>
#include <fstream>
#include <iterator>

#include "cali/cali.h"
#include "cali/output/cali_output.h"
#include "cali/data/calibrate.h"
#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/root/cfg_main.h"
#include "drv/amp/drv_amp_path.h"
#include "drv/drv_cali_if.h"
#include "drv/fpga/drv_fpga.h"
#include "platform/sim/sim_ad9122.h"
#include "platform/sim/sim_flash.h"
#include "platform/sim/sim_fpga_amp.h"
#include "tests/cali/cali_fixture.h"

namespace {

// Each TEST_P here runs once per series, and tovan() picks the expected values where the two
// differ. The calibration data object is shared by the whole process, so set-up and tear-down both
// put it back to its defaults.
class CaliOutput : public cali_test::cali_series_fixture {
protected:
    // The base fixture comes up first, then the hooks that link driver and calibration; the reset
    // comes last, so a test starts from the default data.
    void SetUp() override
    {
        cali_series_fixture::SetUp();
        cali_install_driver_hooks();
        cali_get_cali_data()->cali_reset_data();
    }
    // Undoes SetUp in reverse: data first, then every hook and reader is set to null before the
    // base goes down, so nothing of this test is called in the next one.
    void TearDown() override
    {
        cali_get_cali_data()->cali_reset_data();
        drv_cali_set_hooks(nullptr);
        drv_cali_set_counter_line_reader(nullptr);
        drv_amp_set_cali_reader(nullptr);
        cali_series_fixture::TearDown();
    }
    // Fills all 13 points of one sheet, from 1 MHz in 5 MHz steps up to 61 MHz, with comp(k) in
    // dB. A plain function pointer is taken, so the lambdas passed in cannot capture.
    static void set_points(int ch, int sheet, double (*comp)(int k))
    {
        for (int k = 0; k < 13; ++k) {
            cali_get_cali_data()->cali_set_frq_data(static_cast<uint8_t>(ch), static_cast<uint8_t>(sheet),
                                                    static_cast<uint16_t>(k), 1e6 + k * 5e6, comp(k));
        }
    }
    // The word the amplitude source got: the multiplier (smaller series) or
    // the DAC's full-scale code (larger series).
    int amplitude_word(int ch) const
    {
        if (!tovan()) {
            return static_cast<int16_t>(sim_fpga().reg(ch == 0 ? 37 : 39));
        }
        // The code spans two byte registers, low byte first: 0xFF and 0x01 read back as 0x1FF,
        // 511.
        const int low = ch == 0 ? 0x44 : 0x40;
        return sim_ad9122_reg(low) | (sim_ad9122_reg(low + 1) << 8);
    }
    // Unsaturated table word for a level in dB, rounded to nearest with 2^17 as 0 dB: -8 dB gives
    // 52181, -12 dB gives 32924. Levels above about -6.02 dB exceed 16 bits, so the cases expect
    // 0xFFFF there.
    static int round_code(double db) { return static_cast<int>(std::floor(std::pow(10.0, db / 20.0) * 131072.0 + 0.5)); }
};

TEST_P(CaliOutput, FrequencyResponseTablesReachTheTableRegisters)
{
    // Levels are relative to the largest point, but that reference never drops below 0 dB: all
    // points at -8 dB keep 0 as the largest and stay at -8 dB, while a 10 dB peak pushes the other
    // points to -10 dB. The falling case still reads 0xFFFF at point 6, because -6 dB is 65691
    // before saturation.
    struct {
        const char* name;
        double (*comp)(int k);
        double largest;
        int first;  // word 0
        int peak;   // word 204, at point 6
        int last;   // word 409
    } cases[] = {
        {"flat", [](int) { return 0.0; }, 0.0, 0xFFFF, 0xFFFF, 0xFFFF},
        {"falling", [](int k) { return -1.0 * k; }, 0.0, 0xFFFF, 0xFFFF, round_code(-12.0)},
        {"peaked", [](int k) { return k == 6 ? 10.0 : 0.0; }, 10.0, round_code(-10.0), 0xFFFF, round_code(-10.0)},
        {"negative", [](int) { return -8.0; }, 0.0, round_code(-8.0), round_code(-8.0), round_code(-8.0)},
    };
    for (const auto& c : cases) {
        set_points(1, 1, c.comp);
        drv_freq_resp_table_t record{};
        ASSERT_TRUE(cali_get_freq_resp_comp_table(1, 1, &record)) << c.name;
        EXPECT_EQ(record.count, 410u);
        EXPECT_DOUBLE_EQ(record.largest_db, c.largest) << c.name;
        // The record above is the calibration's own answer; loading through the driver checks the
        // same table once more as the registers hold it.
        ASSERT_EQ(drv_get_amp()->load_freq_resp_table(1, 1), 1);
        std::vector<uint16_t> words = sim_freq_resp_table(1);
        ASSERT_EQ(words.size(), 410u) << c.name;
        EXPECT_EQ(words[0], c.first) << c.name;
        EXPECT_EQ(words[204], c.peak) << c.name;
        EXPECT_EQ(words[409], c.last) << c.name;
        // At 0 dB the word is 131072, which cut to 16 bits would be 0 and then rise along the
        // table; a sequence that never rises rules that out.
        for (size_t i = 1; i < words.size() && std::string(c.name) == "falling"; ++i) {
            EXPECT_LE(words[i], words[i - 1]) << i;  // saturated, never wrapped
        }
    }
    drv_freq_resp_table_t record{};
    // First sheet past the end: the larger series has 8 sheets per channel, the smaller 2. The
    // next call does the same for the channel.
    EXPECT_FALSE(cali_get_freq_resp_comp_table(0, tovan() ? 8 : 2, &record));
    EXPECT_FALSE(cali_get_freq_resp_comp_table(2, 0, &record));
}

TEST_P(CaliOutput, CompensationIntoEachLoad)
{
    // 50 ohm doubles the source's amplitude: the same word as 6.02 dB more
    // into high impedance (a band the default data reach on both series).
    int load = 50;
    ASSERT_GE(cfg_main_get_bswv(0)->set_load(&load), 0);
    cali_freq_output_ampl_compensate(0, 0.3, 0.0, 0.0);
    const int at_50 = amplitude_word(0);
    load = 1000000;
    ASSERT_GE(cfg_main_get_bswv(0)->set_load(&load), 0);
    // Half of the source's amplitude reaches a 50 ohm load, but 1000000/1000050 of it reaches 1
    // Mohm. The ratio is 1.9999, or 6.0202 dB, passed as the extra gain.
    cali_freq_output_ampl_compensate(0, 0.3, 0.0, 20 * std::log10(2.0 * 1000000 / 1000050));
    EXPECT_EQ(amplitude_word(0), at_50);
    // Without the extra gain the word must differ, or the equality above would also hold for a
    // source that ignores both load and gain.
    cali_freq_output_ampl_compensate(0, 0.3, 0.0, 0.0);
    EXPECT_NE(amplitude_word(0), at_50);
    // The offset path stays at 0 V whatever offset chose the route.
    cali_freq_output_ampl_compensate(0, 1.0, 2.5, 0.0);
    cali_t* d = cali_get_cali_data();
    const double zero = d->cali_get_adder_delta(0);
    const int route = drv_get_amp()->get_ch_route(0);
    // The route is a bit mask of stages. With the amplifier in it, 0 V has its own adder code, so
    // the expected register value depends on the route the 2.5 V offset led to; the cast drops the
    // fraction, 66.680166 becoming 66.
    const bool amplifier = (route & drv_get_amp()->route_mask(drv_get_amp()->amplifier_stage())) != 0;
    EXPECT_EQ(static_cast<int16_t>(sim_fpga().reg(132)),
              static_cast<int>(amplifier ? d->cali_get_adder_amplifier_delta(0) : zero));
}

TEST_P(CaliOutput, RelaysGoInFirstAndOutLast)
{
    // The output has to be on beforehand, otherwise switching it off and on again around the
    // change would not show.
    drv_set_output_switch(drv_get_fpga(), 1, 1);
    // A band without stages, within the amplifier's at either load.
    const double low = tovan() ? 1.9 : 1.2;
    cali_freq_output_ampl_compensate(1, low, 0.0, 0.0);
    const int small = drv_get_amp()->get_ch_route(1);
    // Sequence numbers of the writes to one register, in log order. They count across registers,
    // so lists of different registers can be compared.
    auto seqs = [](int reg) {
        std::vector<uint64_t> s;
        for (const sim_fpga_write_t& w : sim_fpga().write_log()) {
            if (w.reg == reg) {
                s.push_back(w.seq);
            }
        }
        return s;
    };
    // Up must come first: the way down starts from the route that the 15.0 pass leaves behind.
    for (bool up : {true, false}) {
        // Clearing here keeps the writes of the set-up and of the previous pass out of the order
        // check.
        sim_fpga().clear_logs();
        cali_freq_output_ampl_compensate(1, up ? 15.0 : low, 0.0, 0.0);
        // One check for both ways: going up must leave the small route, going down must return to
        // it.
        EXPECT_EQ(drv_get_amp()->get_ch_route(1) != small, up);
        std::vector<uint64_t> latches = seqs(7), adder = seqs(134), output = seqs(158);
        ASSERT_FALSE(latches.empty());
        ASSERT_FALSE(adder.empty());
        if (up) {
            EXPECT_LT(latches.front(), adder.front()) << "relays in before the level";
        } else {
            EXPECT_GT(latches.back(), adder.back()) << "relays out after the level";
        }
        // The output was off around the change and is on again.
        ASSERT_GE(output.size(), 2u);
        EXPECT_EQ(drv_get_output_switch(drv_get_fpga(), 1), 1);
        EXPECT_EQ(sim_relay_stages(sim_fpga().relay_word(), drv_get_series(), 0), 0);  // channel 1 untouched
    }
}

TEST_P(CaliOutput, FrequencyOutputSetsTheCarrierAndTakesEffect)
{
    // Compared as a difference, since the bring-up may already have raised the count.
    const int before = sim_fpga().take_effect_count();
    cali_freq_output(1, 12345.0, 2.0, 0.0);
    EXPECT_GT(sim_fpga().take_effect_count(), before);
    EXPECT_NEAR(sim_fpga().decode_channel(1).frequency, 12345.0, 1e-3);
}

TEST(CaliHelpers, GainAndPrecision)
{
    // The sign is dropped before the logarithm: -2.0 over 1.0 is a ratio of 2, about 6.02 dB. A
    // zero input gives infinity instead of failing.
    EXPECT_DOUBLE_EQ(cali_gain_db(-2.0, 1.0), 20 * std::log10(2.0));
    EXPECT_TRUE(std::isinf(cali_gain_db(1.0, 0.0)));
    double stored = -10.0;
    // Only a finite gain is stored. A zero input or a zero output returns false and leaves the old
    // -10.0 in place.
    EXPECT_FALSE(cali_store_gain_db(&stored, 1.0, 0.0));
    EXPECT_EQ(stored, -10.0);
    EXPECT_FALSE(cali_store_gain_db(&stored, 0.0, 1.0));  // minus infinity
    EXPECT_EQ(stored, -10.0);
    EXPECT_TRUE(cali_store_gain_db(&stored, 0.1, 1.0));
    EXPECT_DOUBLE_EQ(stored, -20.0);

    // The limit itself still passes, on either side. Beyond it the excess is the signed distance
    // past the nearer limit: 0.0004 against 0.0003 gives 0.0001, and -0.0005 gives -0.0002.
    struct {
        double value;
        bool ok;
        double excess;
    } cases[] = {{0.0003, true, 0}, {-0.0003, true, 0}, {0.0004, false, 0.0001}, {-0.0005, false, -0.0002}};
    for (const auto& c : cases) {
        double excess = 0;
        EXPECT_EQ(cali_check_precision(&excess, c.value, 0.0003), c.ok) << c.value;
        EXPECT_NEAR(excess, c.excess, 1e-12) << c.value;
    }
}

TEST_P(CaliOutput, ClearKeepsTheRecordImageAsBackup)
{
    cali_t* d = cali_get_cali_data();
    // 42 is the default of neither series, so the record saved here can be told from a cleared
    // one.
    d->cali_set_dac_delta(0, 42);
    ASSERT_TRUE(d->save_cali_data());
    // Taken before the clear, which overwrites the record in flash.
    std::vector<uint8_t> stored = sim_flash_image();
    ASSERT_TRUE(cali_clear_calibration_data());
    EXPECT_EQ(d->cali_get_dac_delta(0), tovan() ? 0 : 100);
    std::ifstream in(file(CALI_BACKUP_FILE), std::ios::binary);
    std::vector<uint8_t> backup((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t bytes = tovan() ? cali_data_tovan_t::IMAGE_BYTES : cali_data_mirel_t::IMAGE_BYTES;
    ASSERT_EQ(backup.size(), bytes);
    // std::equal runs for the length of the backup only, so the size check above must come first;
    // the flash image may go on after the record.
    EXPECT_TRUE(std::equal(backup.begin(), backup.end(), stored.begin()));
    // The cleared data are what the flash holds now.
    d->cali_set_dac_delta(0, 9);
    ASSERT_TRUE(d->load_cali_data());
    EXPECT_EQ(d->cali_get_dac_delta(0), tovan() ? 0 : 100);
}

INSTANTIATE_TEST_SUITE_P(series, CaliOutput, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
