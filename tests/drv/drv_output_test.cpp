// The output records of the seven wave types, read back as what each
// channel of the simulated FPGA emits after the take effect.
#include <cmath>
#include <functional>

#include "cali/output/cali_output.h"
#include "drv/amp/drv_dc_wave.h"
#include "drv/drv_cali_if.h"
#include "core/result.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_plat.h"
#include "drv/wave/drv_wave_gen.h"
#include "tests/drv/drv_fixture.h"

namespace {

using drv_test::at_dac;

class Output : public drv_test::drv_series_fixture {
protected:
    // The amplitude path reads the calibration's default data.
    void SetUp() override
    {
        drv_test::drv_series_fixture::SetUp();
        drv_amp_set_cali_reader(cali_amp_reader());
    }
    void TearDown() override
    {
        drv_amp_set_cali_reader(nullptr);
        drv_test::drv_series_fixture::TearDown();
    }
    int series() const { return GetParam(); }
    std::vector<int16_t> table(int id, float symmetry = 0)
    {
        std::vector<int16_t> v;
        drv().get_wave_data(id, &v, symmetry);
        return v;
    }
    static sim_channel_state_t emitted(int ch)
    {
        drv().take_effect();
        return sim_fpga().channel_state(ch);
    }
};

// Resolutions of the words: DDS, phase, the amplitude's source level (a
// share of the amplitude: one step of the larger series' 10-bit full scale
// at the low end of a band), one code of the coarser offset-adder line.
constexpr double kHz = 1e-6;
constexpr double kDeg = 360.0 / 65536;
constexpr double kVppShare = 3e-3;
constexpr double kV = 1e-3;

TEST_P(Output, SineProgramsCarrierPhaseLevelAndTable)
{
    // 2 Vpp and 0.5 V wanted at a 50-ohm load: twice that at the source.
    bswv_output_sine_t r = drv_test::sine_record(1234.5, 2.0, 0.5, 45.0, 50);
    EXPECT_EQ(drv().output_sine(0, &r), 1);
    EXPECT_EQ(sim_fpga().channel_state(0).frequency, 0.0) << "latched only by the take effect";

    sim_channel_state_t s = emitted(0);
    EXPECT_EQ(s.wave_type, "sine");
    EXPECT_EQ(s.source, "wave");
    EXPECT_NEAR(s.frequency, 1234.5, kHz);
    EXPECT_NEAR(s.phase, 45.0, kDeg);
    EXPECT_NEAR(s.amplitude, 4.0, 4.0 * kVppShare);
    EXPECT_NEAR(s.offset, 1.0, kV);
    EXPECT_EQ(s.samples, at_dac(table(0), series()));
    EXPECT_EQ(sim_fpga().channel_state(1).wave_type, "");

    // Into high impedance the record's values are the source's; small
    // amplitudes use a finer range.
    r = drv_test::sine_record(5e6, 0.01, -0.25, 0);
    drv().output_sine(1, &r);
    s = emitted(1);
    EXPECT_NEAR(s.frequency, 5e6, kHz);
    EXPECT_NEAR(s.amplitude, 0.01, 0.01 * kVppShare);
    EXPECT_NEAR(s.offset, -0.25, kV);
}

TEST_P(Output, SquareRampAndDcTables)
{
    bswv_output_square_t sq{2e3, 1.0, 0.0, 0.0, 30.0, 1000000, 1};
    drv().output_square(0, &sq);
    sim_channel_state_t s = emitted(0);
    EXPECT_EQ(s.wave_type, "square");
    std::vector<int16_t> square;
    drv_wave_gen_square(30.0, DRV_WAVE_STANDARD_LENGTH, square);
    EXPECT_EQ(s.samples, at_dac(square, series()));
    EXPECT_EQ(std::count(square.begin(), square.end(), 32767), 4915);
    EXPECT_NEAR(s.amplitude, 1.0, kVppShare);

    bswv_output_ramp_t ramp{3e3, 3.0, 1.0, 90.0, 25.0, 1000000, 1};
    drv().output_ramp(0, &ramp);
    s = emitted(0);
    EXPECT_EQ(s.wave_type, "ramp");
    EXPECT_EQ(s.samples, at_dac(table(207, 25.0f), series()));
    EXPECT_NEAR(s.frequency, 3e3, kHz);
    EXPECT_NEAR(s.phase, 90.0, kDeg);

    bswv_output_dc_t dc{1.5, 1000000, 0.0, 1};
    drv().output_dc(1, &dc);
    s = emitted(1);
    EXPECT_EQ(s.wave_type, "dc");
    EXPECT_NEAR(s.offset, 1.5, kV);
    EXPECT_EQ(s.amplitude, 0.0);
    EXPECT_EQ(s.samples, std::vector<int16_t>(16384, 0));
}

TEST_P(Output, EachWaveTakesItsPathAndKeepsItsAmplitude)
{
    // The smaller series puts a square on the square path and every other
    // wave on the sine path; the larger series has no such paths. Each wave
    // follows one of another path, and its level is measured on the path
    // it takes (the square path's multiplier is steeper).
    const bool mirel = series() == DRV_SERIES_MIREL;
    struct case_t {
        const char* wave;
        std::function<void(int)> out;
        const char* path;
        double amplitude;  // V peak-to-peak at the connector; < 0 not checked
    };
    auto square = [](double duty, double amp, uint8_t reload) {
        return [=](int ch) {
            bswv_output_square_t r{2e3, amp, 0.0, 0.0, duty, 1000000, reload};
            drv().output_square(ch, &r);
        };
    };
    auto sine = [](int ch) {
        bswv_output_sine_t r = drv_test::sine_record(1e3, 2.0, 0, 0);
        drv().output_sine(ch, &r);
    };
    auto ramp = [](int ch) {
        bswv_output_ramp_t r{3e3, 1.5, 0.0, 0.0, 25.0, 1000000, 1};
        drv().output_ramp(ch, &r);
    };
    auto pulse = [](int ch) {
        bswv_output_pulse_t r{1e6, 2.0, 0.0, 0.0, 200e-9, 10e-9, 20e-9, 1000000, 1};
        drv().output_pulse(ch, &r);
    };
    auto noise = [](int ch) {
        bswv_output_noise_t r{0.0, 1.0, 0.2, 0.0, 0, 20e6, 1000000, 1};
        drv().output_noise(ch, &r);
    };
    auto arb = [](int ch) {
        bswv_output_arb_t r = drv_test::arb_record(1e3, 2.0, 0, 0);
        drv().output_arb(ch, &r);
    };
    auto dc = [](int ch) {
        bswv_output_dc_t r{1.5, 1000000, 0.0, 1};
        drv().output_dc(ch, &r);
    };
    const case_t cases[] = {
        {"square", square(30, 1.0, 1), "square", 1.0},
        {"sine", sine, "sine", 2.0},
        {"square", square(60, 3.0, 0), "square", 3.0},
        {"ramp", ramp, "sine", 1.5},
        {"square", square(50, 2.0, 1), "square", 2.0},
        {"pulse", pulse, "sine", -1},
        {"square", square(30, 1.0, 1), "square", 1.0},
        {"noise", noise, "sine", -1},
        {"square", square(30, 1.0, 1), "square", 1.0},
        {"arb", arb, "sine", 2.0},
        {"square", square(30, 1.0, 1), "square", 1.0},
        {"dc", dc, "sine", -1},
    };
    for (int ch = 0; ch < 2; ++ch) {
        for (const case_t& c : cases) {
            c.out(ch);
            const sim_channel_state_t s = emitted(ch);
            const std::string what = std::string(c.wave) + " ch" + std::to_string(ch);
            EXPECT_EQ(s.wave_type, c.wave) << what;
            EXPECT_EQ(s.path, mirel ? c.path : "") << what;
            if (c.amplitude >= 0) {
                EXPECT_NEAR(s.amplitude, c.amplitude, kVppShare * c.amplitude) << what;
            }
            // The other channel keeps its own path.
            EXPECT_EQ(emitted(1 - ch).path, !mirel ? "" : ch == 0 ? "none" : "sine") << what;
        }
    }
}

// The duty line the reader gives, whatever the calibration data hold.
drv_duty_line_t g_duty_line[2] = {DRV_DUTY_LINE_DEFAULT, DRV_DUTY_LINE_DEFAULT};

int duty_line_of_test(int ch, drv_duty_line_t* out)
{
    *out = g_duty_line[ch];
    return 1;
}

TEST_P(Output, SquareComparatorLevelFollowsTheDutyLine)
{
    drv_amp_cali_reader_t reader = *cali_amp_reader();
    reader.duty_line = duty_line_of_test;
    drv_amp_set_cali_reader(&reader);
    struct case_t {
        int ch;
        drv_duty_line_t line;
        double duty;
        double level;  // V: slope x 0.3785 sin((duty - 50) pi / 100) + delta
    };
    const case_t cases[] = {
        {0, {0.0, 1.0}, 50, 0.0},
        {0, {0.0, 1.0}, 100, 0.3785},
        {0, {0.1, 0.8}, 20, 0.1 - 0.8 * 0.3785 * 0.80901699},
        {1, {-0.05, 1.2}, 75, -0.05 + 1.2 * 0.3785 * 0.70710678},
        {1, {0.2, 0.0}, 10, 0.2},  // a flat line: the level alone
    };
    for (const case_t& c : cases) {
        g_duty_line[c.ch] = c.line;
        bswv_output_square_t r{2e3, 1.0, 0.0, 0.0, c.duty, 1000000, 0};
        drv().output_square(c.ch, &r);
        const sim_channel_state_t s = emitted(c.ch);
        if (series() == DRV_SERIES_MIREL) {
            EXPECT_NEAR(s.square_level, c.level, 1e-3) << c.ch << " " << c.duty;
        } else {
            EXPECT_EQ(sim_fpga().reg(c.ch == 0 ? 49 : 51), 0) << c.ch << " " << c.duty;
        }
    }
    // Without a line from the calibration, the level is the duty's own.
    reader.duty_line = nullptr;
    bswv_output_square_t r{2e3, 1.0, 0.0, 0.0, 75.0, 1000000, 0};
    drv().output_square(0, &r);
    if (series() == DRV_SERIES_MIREL) {
        EXPECT_NEAR(emitted(0).square_level, 0.3785 * 0.70710678, 1e-3);
    }
    drv_amp_set_cali_reader(cali_amp_reader());
}

TEST_P(Output, PulseUsesTheGeneratorWithTheEdgeMinimums)
{
    drv().set_pulse_edge_minimums(15e-9, 12e-9);
    int loads = sim_fpga().wave_memory(0, 0).loads;
    bswv_output_pulse_t p{1e6, 2.0, 0.0, 0.0, 200e-9, 10e-9, 20e-9, 1000000, 1};
    EXPECT_EQ(drv().output_pulse(0, &p), 1);
    sim_channel_state_t s = emitted(0);
    EXPECT_EQ(s.source, "pulse");
    const double tick = 1e-6 / 4294967296.0;
    EXPECT_NEAR(s.pulse_width, 200e-9, tick);
    EXPECT_NEAR(s.pulse_rise, 12e-9, tick);  // raised to the minimum
    EXPECT_NEAR(s.pulse_fall, 20e-9, tick);
    EXPECT_EQ(sim_fpga().wave_memory(0, 0).loads, loads);

    // The next wave type switches the generator back.
    bswv_output_sine_t sine = drv_test::sine_record(1e3, 1, 0, 0);
    drv().output_sine(0, &sine);
    EXPECT_EQ(emitted(0).source, "wave");
    EXPECT_EQ(sim_fpga().reg(196) & 0x8000, 0);
}

TEST_P(Output, NoiseWithItsBandwidthWhereTheSeriesHasOne)
{
    bswv_output_noise_t n{0.0, 1.0, 0.2, 0.0, 1, 20e6, 1000000, 1};
    drv().output_noise(1, &n);
    sim_channel_state_t s = emitted(1);
    EXPECT_EQ(s.wave_type, "noise");
    EXPECT_EQ(s.source, "noise");
    EXPECT_EQ(sim_fpga().reg(241), 0x2);
    EXPECT_NEAR(s.offset, 0.2, kV);
    if (series() == DRV_SERIES_TOVAN) {
        EXPECT_NEAR(s.noise_bandwidth, 20e6, 150e6 / 1048576);
    } else {
        EXPECT_EQ(s.noise_bandwidth, 0.0);
    }
    n.bandwidth_switch = 0;
    drv().output_noise(1, &n);
    EXPECT_EQ(emitted(1).noise_bandwidth, 0.0);

    bswv_output_dc_t dc{0.0, 1000000, 0.0, 1};
    drv().output_dc(1, &dc);
    EXPECT_EQ(sim_fpga().reg(241), 0);
}

TEST_P(Output, ArbitraryWaveInDdsAndSampexModes)
{
    ASSERT_EQ(drv().set_arb_wave_by_id(0, 39), 1);
    bswv_output_arb_t a = drv_test::arb_record(1000, 2.0, 1.6384e6, 0);
    drv().output_arb(0, &a);
    sim_channel_state_t s = emitted(0);
    // The catalogue's triangle: from the memory alone the board sees a ramp.
    EXPECT_EQ(s.wave_type, "ramp");
    EXPECT_EQ(s.source, "wave");
    EXPECT_NEAR(s.frequency, 1000, kHz);
    EXPECT_EQ(s.samples, at_dac(table(39), series()));

    a.arb_mode = 1;
    drv().output_arb(0, &a);
    s = emitted(0);
    if (series() == DRV_SERIES_TOVAN) {
        EXPECT_EQ(s.source, "sampex");
        EXPECT_NEAR(s.sample_rate, 1.6384e6, kHz);
        EXPECT_NEAR(s.frequency, 100.0, kHz);
        EXPECT_NEAR(drv_get_ch_wave_state()[0].frequency, 100.0, 1e-9);
    } else {
        // The smaller series has no point-by-point mode.
        EXPECT_EQ(s.source, "wave");
        EXPECT_NEAR(s.frequency, 1000, kHz);
    }
}

TEST_P(Output, ReloadFlagDecidesWhetherTheTableIsLoadedAgain)
{
    auto loads = [] { return sim_fpga().wave_memory(0, 0).loads; };
    bswv_output_sine_t sine = drv_test::sine_record(1e3, 1, 0, 0);
    drv().output_sine(0, &sine);
    int n = loads();

    sine.reload = 0;
    sine.frequency = 2e3;
    drv().output_sine(0, &sine);
    EXPECT_EQ(loads(), n) << "parameters only";
    EXPECT_NEAR(emitted(0).frequency, 2e3, kHz);

    // A reload of the table the memory holds writes nothing; once another
    // table went in behind the output (the calibration's constant wave), the
    // reload loads the sine again.
    sine.reload = 1;
    drv().output_sine(0, &sine);
    EXPECT_EQ(loads(), n) << "the memory holds this sine";
    std::vector<int16_t> sine_samples = sim_fpga().wave_memory(0, 0).samples;
    ASSERT_EQ(drv_get_dc_wave()->load_const_wave(0, 1000, true), RESULT_OK);
    drv().output_sine(0, &sine);
    EXPECT_EQ(loads(), n + 2);
    EXPECT_EQ(sim_fpga().wave_memory(0, 0).samples, sine_samples);

    // The memory holds the sine: a square without reload loads its table all the same.
    bswv_output_square_t sq{1e3, 1.0, 0.0, 0.0, 50.0, 1000000, 0};
    drv().output_square(0, &sq);
    EXPECT_EQ(loads(), n + 3);
    drv().output_square(0, &sq);
    EXPECT_EQ(loads(), n + 3);
    // A reload of another duty's square loads it; of the same square, nothing.
    sq.reload = 1;
    sq.duty = 30;
    drv().output_square(0, &sq);
    EXPECT_EQ(loads(), n + 4);
    drv().output_square(0, &sq);
    EXPECT_EQ(loads(), n + 4);
    // A download is 16384 samples in transfers of 4096 bytes.
    EXPECT_EQ(sim_fpga().wave_memory(0, 0).transfers, std::vector<size_t>(8, 4096));
}

TEST_P(Output, HarmonicSineLoadsTheHarmonicArray)
{
    std::vector<int16_t> harmonics = table(210);
    bswv_output_sine_t sine = drv_test::sine_record(1e3, 1, 0, 0);
    sine.harmonic_switch = 1;
    sine.harmonic_samples = &harmonics;
    sine.reload = 0;
    drv().output_sine(0, &sine);
    EXPECT_EQ(emitted(0).samples, at_dac(harmonics, series()));

    sim_fpga().clear_logs();
    sine.harmonic_samples = nullptr;
    EXPECT_EQ(drv().output_sine(0, &sine), RESULT_INVALID_PARAM);
    EXPECT_TRUE(sim_fpga().write_log().empty());
}

TEST_P(Output, RecordsOutsideTheirDomainWriteNothing)
{
    bswv_output_sine_t bad_f = drv_test::sine_record(NAN, 1, 0, 0);
    bswv_output_sine_t bad_amp = drv_test::sine_record(1e3, -1, 0, 0);
    bswv_output_sine_t bad_load = drv_test::sine_record(1e3, 1, 0, 0, 0);
    bswv_output_square_t bad_duty{1e3, 1.0, 0.0, 0.0, 120.0, 1000000, 1};
    bswv_output_pulse_t bad_width{1e6, 1.0, 0.0, 0.0, -1e-9, 1e-9, 1e-9, 1000000, 1};
    bswv_output_arb_t bad_offset{1e3, 1.0, INFINITY, 0.0, 1000000, 0.0, 0, 1};
    const std::function<int()> calls[] = {
        [&] { return drv().output_sine(0, &bad_f); },      [&] { return drv().output_sine(0, &bad_amp); },
        [&] { return drv().output_sine(1, &bad_load); },   [&] { return drv().output_square(0, &bad_duty); },
        [&] { return drv().output_pulse(1, &bad_width); }, [&] { return drv().output_arb(0, &bad_offset); },
    };
    for (const auto& call : calls) {
        EXPECT_EQ(call(), RESULT_INVALID_PARAM);
    }
    EXPECT_TRUE(sim_fpga().write_log().empty());
    EXPECT_EQ(emitted(0).wave_type, "") << "nothing output on channel 1";
}

TEST_P(Output, OneTakeEffectPulsePerChangeAndNoneFromTheOutputs)
{
    int before = sim_fpga().take_effect_count();
    bswv_output_sine_t sine = drv_test::sine_record(1e3, 1, 0, 0);
    drv().output_sine(0, &sine);
    drv().set_output_state(0, 1);
    drv().set_polarity(0, 0);
    EXPECT_EQ(sim_fpga().take_effect_count(), before);
    drv().take_effect();
    drv().take_effect();
    EXPECT_EQ(sim_fpga().take_effect_count(), before + 2);
}

TEST_P(Output, StateFilesShowTheEmittedChannels)
{
    bswv_output_sine_t sine = drv_test::sine_record(2500, 3.0, 0.0, 0);
    drv().output_sine(1, &sine);
    drv().set_output_state(1, 1);
    drv().take_effect();
    std::string dir = plat_sim_root() + "fpga/";
    std::string state = vek_test::read_file(dir + "state.txt");
    for (const char* line : {"configured=1\n", "ch1.wave_type=sine\n", "ch1.frequency=2500", "ch1.output_on=1\n",
                             "ch1.gate_open=1\n", "ch1.points=16384\n", "ch0.output_on=0\n"}) {
        EXPECT_NE(state.find(line), std::string::npos) << line;
    }
    std::string regs = vek_test::read_file(dir + "registers.txt");
    EXPECT_NE(regs.find("158 0x0012\n"), std::string::npos);
    sim_fpga().wait_dumps();
    std::string wave = vek_test::read_file(dir + "ch1_wave.bin");
    std::vector<int16_t> memory = sim_fpga().wave_memory(1, 0).samples;
    ASSERT_EQ(wave.size(), memory.size() * 2);
    EXPECT_EQ(static_cast<int16_t>(uint8_t(wave[8192]) | (uint8_t(wave[8193]) << 8)), memory[4096]);
}

INSTANTIATE_TEST_SUITE_P(Series, Output, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

}  // namespace
