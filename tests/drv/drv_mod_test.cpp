// The modulation drivers against the simulated FPGA's own reading of the
// modulation registers: type codes and flags, source and routing, the
// modulating, depth, hop and phase words of each type, and the modulating
// wave memory with the names it accepts.
#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/result.h"
#include "platform/fpga_regs.h"
#include "tests/drv/drv_fixture.h"

namespace {

class Modulation : public drv_test::drv_series_fixture {
protected:
    // n samples i * step as a user wave file; its path.
    std::string user_wave(const std::string& name, size_t n, int step = 1)
    {
        std::string bytes;
        for (size_t i = 0; i < n; ++i) {
            uint16_t v = static_cast<uint16_t>(i * step);
            bytes += static_cast<char>(v & 0xFF);
            bytes += static_cast<char>(v >> 8);
        }
        plat_make_dirs(file("usr/usr"));
        vek_test::write_file(file("usr/usr/" + name), bytes);
        return file("usr/usr/" + name);
    }
    static sim_mod_state_t mod(int ch) { return sim_fpga().mod_state(ch); }
};

TEST_P(Modulation, EachTypeHasItsCodeAndTheAskBitIsClearedFirst)
{
    const struct {
        int type;
        const char* decoded;
    } cases[] = {{1, "AM"}, {2, "FM"}, {3, "PM"}, {4, "ASK"}, {5, "FSK"}, {6, "PSK"},
                 {7, "DSB_AM"}, {8, "PWM"}, {0, "off"}, {9, "off"}};
    for (int ch = 0; ch < 2; ++ch) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(ch) + " " + c.decoded);
            ASSERT_EQ(drv().set_mod_type(ch, 4), RESULT_OK);  // the ASK bit set before
            ASSERT_EQ(drv().set_mod_type(ch, c.type), RESULT_OK);
            EXPECT_EQ(mod(ch).type, c.decoded);
        }
        EXPECT_EQ(mod(1 - ch).type, "off");
        drv().set_mod_type(ch, 0);
    }
    // PSK's path is kept by a change of type that is not PM, and cleared by PM.
    drv().set_mod_type(0, 6);
    drv().set_mod_type(0, 2);
    drv().set_mod_type(0, 6);
    EXPECT_EQ(mod(0).type, "PSK");
    drv().set_mod_type(0, 3);
    EXPECT_EQ(mod(0).type, "PM");
    EXPECT_EQ(drv().set_mod_type(2, 1), RESULT_INVALID_PARAM);
}

TEST_P(Modulation, TheSourceSetsTheExternalBitItsRoutingAndTheAskKeySource)
{
    drv().set_mod_type(1, 4);
    drv().set_mod_source(1, 4, 1);
    EXPECT_TRUE(mod(1).external);
    EXPECT_EQ(mod(1).routing, DRV_MOD_ROUTING_KEY);
    EXPECT_EQ(mod(1).ask_key_source, 0);
    drv().set_mod_source(1, 4, 0);
    EXPECT_FALSE(mod(1).external);
    EXPECT_EQ(mod(1).ask_key_source, 2);
    drv().set_mod_source(1, 1, 1);
    EXPECT_TRUE(mod(1).external);
    EXPECT_EQ(mod(1).routing, DRV_MOD_ROUTING_ANALOGUE);
    EXPECT_EQ(mod(1).ask_key_source, 2);  // only ASK sets it
    EXPECT_EQ(mod(1).type, "ASK");        // the type bits stay
    drv().set_mod_source(1, 1, 2);
    EXPECT_FALSE(mod(1).external);
}

TEST_P(Modulation, FrequencyAndDepthWordsReadBackInTheTypesUnits)
{
    const struct {
        int type;
        double frequency;
        double depth;     // given
        double expected;  // as decoded
        double tolerance;
    } cases[] = {
        {1, 100, 80, 80, 0.01},           // AM percent
        {1, 0.002, 120, 120, 0.01},
        {7, 2500, 30, 100, 1e-9},         // DSB-AM: full depth whatever is given
        {2, 1000, 5000, 5000, 1e-3},      // FM Hz, on a clock of its own
        {2, 999999.5, 0.25, 0.25, 1e-3},
        {3, 10, 90, 90, 0.01},            // PM degrees
        {3, 10, 360, 360, 0.01},
        {8, 300, 1.9e-4, 1.9e-4, 1e-10},  // PWM seconds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.frequency));
        drv().set_mod_type(0, c.type);
        ASSERT_EQ(drv().set_mod_frequency(0, c.type, c.frequency, 2e6), RESULT_OK);
        ASSERT_EQ(drv().set_mod_depth(0, c.type, c.depth), RESULT_OK);
        EXPECT_NEAR(mod(0).frequency, c.frequency, std::max(1e-5, c.frequency * 1e-9));
        EXPECT_NEAR(mod(0).depth, c.expected, c.tolerance);
        // The carrier word is written again with the modulating word.
        EXPECT_NEAR(sim_fpga().decode_channel(0).frequency, 2e6, 1e-6);
    }
    // ASK, FSK and PSK have no depth: the word stays.
    drv().set_mod_type(0, 8);
    for (int type : {4, 5, 6}) {
        drv().set_mod_depth(0, type, 1e-3);
        EXPECT_NEAR(mod(0).depth, 1.9e-4, 1e-10) << type;
    }
    EXPECT_EQ(drv().set_mod_depth(0, 1, NAN), RESULT_INVALID_PARAM);
    EXPECT_EQ(drv().set_mod_frequency(0, 1, INFINITY, 1000), RESULT_INVALID_PARAM);
}

TEST_P(Modulation, HopFrequencyPskPhaseAndPolarity)
{
    drv().set_mod_type(1, 6);
    drv().set_fsk_hop_frequency(1, 1e6);
    EXPECT_NEAR(mod(1).hop_frequency, 1e6, 1e-6);
    for (double phase : {180.0, 90.0, 359.0}) {
        drv().set_psk_phase(1, phase);
        EXPECT_NEAR(mod(1).psk_phase, phase, 0.01);
    }
    EXPECT_EQ(drv().set_psk_polarity(1, 1), RESULT_OK);
    EXPECT_EQ(mod(1).psk_polarity, 1);
    EXPECT_EQ(drv().set_psk_polarity(1, 7), RESULT_OK);  // changes nothing
    EXPECT_EQ(mod(1).psk_polarity, 1);
    drv().set_psk_polarity(1, 0);
    EXPECT_EQ(mod(1).psk_polarity, 0);
    EXPECT_EQ(mod(1).type, "PSK");
}

TEST_P(Modulation, TheModulatingMemoryTakesBuiltInAndUserWavesResampled)
{
    std::vector<int16_t> sine;
    ASSERT_EQ(drv().get_wave_data(0, &sine, 0), RESULT_OK);
    ASSERT_EQ(drv().load_mod_wave(0, "0_sine_ram.bin"), RESULT_OK);
    EXPECT_EQ(mod(0).samples, sine);  // not rescaled to the DAC
    EXPECT_TRUE(mod(1).samples.empty());

    user_wave("same.bin", 16384, 3);
    ASSERT_EQ(drv().load_mod_wave(1, "same.bin"), RESULT_OK);
    std::vector<int16_t> got = mod(1).samples;
    ASSERT_EQ(got.size(), 16384u);
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], static_cast<int16_t>(i * 3)) << i;
    }
    // 40000 points: point i is sample floor(i * 40000 / 16384); 100 points repeat.
    for (size_t n : {40000u, 100u}) {
        user_wave("other.bin", n);
        ASSERT_EQ(drv().load_mod_wave(1, "other.bin"), RESULT_OK);
        got = mod(1).samples;
        ASSERT_EQ(got.size(), 16384u);
        for (size_t i = 0; i < got.size(); i += 97) {
            ASSERT_EQ(got[i], static_cast<int16_t>(i * n / 16384)) << n << " " << i;
        }
    }
}

TEST_P(Modulation, AWaveThatCannotBeReadKeepsTheMemory)
{
    ASSERT_EQ(drv().load_mod_wave(0, "0_sine_ram.bin"), RESULT_OK);
    const std::vector<int16_t> before = mod(0).samples;
    const int loads = mod(0).wave_loads;
    user_wave("inside.bin", 100);
    // A file above 8388608 samples: a sparse file of 16 MiB and 2 bytes.
    const std::string big = file("usr/usr/big.bin");
    vek_test::write_file(big, "");
    ASSERT_EQ(truncate(big.c_str(), (16 << 20) + 2), 0);
    const struct {
        const char* name;
        int rc;
    } cases[] = {{"missing.bin", RESULT_INVALID_PARAM}, {"../usr/usr/inside.bin", RESULT_INVALID_PARAM},
                 {"/etc/hostname", RESULT_INVALID_PARAM}, {"usr\\inside.bin", RESULT_INVALID_PARAM},
                 {"", RESULT_INVALID_PARAM},           {"big.bin", RESULT_ABOVE_MAX}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int16_t> out{1, 2};
        EXPECT_EQ(drv().read_wave_file_data(c.name, out), c.rc);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(drv().load_mod_wave(0, c.name), c.rc);
    }
    EXPECT_EQ(mod(0).samples, before);
    EXPECT_EQ(mod(0).wave_loads, loads);
    // The largest file taken: exactly 8388608 samples.
    ASSERT_EQ(truncate(big.c_str(), 16 << 20), 0);
    EXPECT_EQ(drv().load_mod_wave(0, "big.bin"), RESULT_OK);
    EXPECT_EQ(mod(0).samples, std::vector<int16_t>(16384, 0));
}

INSTANTIATE_TEST_SUITE_P(Series, Modulation, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
