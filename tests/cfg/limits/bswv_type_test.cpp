// The wave-type classes with a small limit file in place as the
// instrument's "config/VEK_limit_data.xml": the range rule, and tables of
// (wave type, frequency, load, value) against the clamp result and code
// for every range check, on both series.
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/limits/cfg_bswv_type.h"
#include "dev/lib_xml.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "tests/drv/drv_fixture.h"
#include "tests/support/app_dir.h"
#include "tests/support/task_env.h"

namespace {

// NaN compares unequal to itself, so each table that expects it back needs a separate isnan
// branch.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();
const int HZ = CFG_LOAD_HIGH_Z;

// Wave objects take up the series when they are set up, so call this before building a waves_t;
// objects built earlier should not be reused after a switch.
void use_series(int series)
{
    drv_instance_manage_t::get_instance().select_series(drv_test::product_id(series));
}

// The fixture's limit file becomes the instrument's before anything reads
// it; the first set-up (channel 0) loads the shared limits from it.
class limit_file_env : public ::testing::Environment {
public:
    // Google Test runs this before the first test of the program. The file must be in place before
    // the first init, since the shared limits are loaded once and a later copy would not reach
    // them.
    void SetUp() override
    {
        const std::string& app = vek_test::start_device_task();
        vek_test::write_file(app + "config/VEK_limit_data.xml",
                             vek_test::read_file(std::string(VEK_SOURCE_DIR) + "/tests/cfg/fixtures/bswv_limit.xml"));
        use_series(DRV_SERIES_TOVAN);
        cfg_bswv_sine_t first;
        first.init(0);
    }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new limit_file_env);

// The channels' present settings as the tests set them.
struct test_view : cfg_bswv_channel_view_t {
    // Each array is indexed by channel, 0 or 1, without a bounds check. The starting values
    // describe a plain channel: no run mode, harmonics off, no bandwidth limit. A test changes
    // just the entries its case is about.
    int wave_switch[2] = {CFG_WAVE_SWITCH_NONE, CFG_WAVE_SWITCH_NONE};
    int mod_type[2] = {0, 0};
    int harmonic_switch[2] = {0, 0};
    int harmonic_type[2] = {0, 0};
    double harmonic_scale[2] = {1, 1};
    double frq[2] = {1000, 1000};
    double amp[2] = {4, 4};
    // Separate from the channel passed to the getters: the noise amplitude limit looks at this
    // channel's bandwidth settings, not at those of the wave's own channel.
    int current_ch = 0;
    int bandwidth_switch[2] = {0, 0};
    // Equal to the fixture's model maximum, 120 MHz.
    double bandwidth[2] = {1.2e8, 1.2e8};

    // The getters read the fields at the moment of the call, so a change to the view takes effect
    // on the next check without setting the waves up again.
    int get_wave_switch(int ch) override { return wave_switch[ch]; }
    int get_mod_type(int ch) override { return mod_type[ch]; }
    int get_harmonic_switch(int ch) override { return harmonic_switch[ch]; }
    int get_harmonic_type(int ch) override { return harmonic_type[ch]; }
    double get_harmonic_scale(int ch) override { return harmonic_scale[ch]; }
    double get_frq(int ch) override { return frq[ch]; }
    double get_amp(int ch) override { return amp[ch]; }
    int get_current_ch() override { return current_ch; }
    int get_noise_bandwidth_switch(int ch) override { return bandwidth_switch[ch]; }
    double get_noise_bandwidth(int ch) override { return bandwidth[ch]; }
};

// One channel's seven wave objects, set up as the channel model does.
struct waves_t {
    // Sets up each object for the channel under the series selected at that time, so construct it
    // inside the test body, after the fixture has chosen the series.
    explicit waves_t(int ch)
    {
        cfg_bswv_wave_t* all[] = {&sine, &square, &ramp, &pulse, &noise, &dc, &arb};
        for (cfg_bswv_wave_t* w : all) {
            w->init(ch);
        }
    }
    cfg_bswv_wave_t& of(int type)
    {
        // The position in this array is the wave type's code, so the order must follow the
        // CFG_WAVE_ constants. The type is not checked: a value outside 0 to 6 would read past the
        // array.
        cfg_bswv_wave_t* all[] = {&sine, &square, &ramp, &pulse, &noise, &dc, &arb};
        return *all[type];
    }
    cfg_bswv_sine_t sine;
    cfg_bswv_square_t square;
    cfg_bswv_ramp_t ramp;
    cfg_bswv_pulse_t pulse;
    cfg_bswv_noise_t noise;
    cfg_bswv_dc_t dc;
    cfg_bswv_arb_t arb;
};

// One row of a table: the check is run on in, must return rc and must leave out behind. The codes
// are 1 for a value in range, -10 for one lowered to the maximum, -11 for one raised to the
// minimum and -13 for a value that is not finite, which stays as it was.
struct clamp_case {
    const char* what;
    std::function<int(double*)> check;
    double in;
    int rc;
    double out;
};

// Runs each check on a copy of the input and compares both the code and the value left in the
// copy. The comparison allows the few last-place units of EXPECT_DOUBLE_EQ, because many expected
// values are computed in another order than the limits are.
void expect_clamps(const std::vector<clamp_case>& cases)
{
    for (const clamp_case& c : cases) {
        SCOPED_TRACE(c.what);
        double v = c.in;
        EXPECT_EQ(c.check(&v), c.rc);
        // NaN never equals NaN, so this case is tested by kind; infinities compare equal and take
        // the other branch.
        if (std::isnan(c.out)) {
            EXPECT_TRUE(std::isnan(v));
        } else {
            EXPECT_DOUBLE_EQ(v, c.out);
        }
    }
}

// Both series: the wave objects are set up after the series is chosen.
class BswvTypes : public ::testing::TestWithParam<int> {
protected:
    // The series comes first, so that the waves a test body builds belong to it. The classes keep
    // a pointer to this fixture's view, which a test may edit freely while it runs.
    void SetUp() override
    {
        use_series(GetParam());
        cfg_bswv_set_channel_view(&view);
    }
    // The view dies with the fixture, so the pointer must be cleared here. The plain TEST cases do
    // not all choose a series themselves, which is why the larger one is selected again.
    void TearDown() override
    {
        cfg_bswv_set_channel_view(nullptr);
        use_series(DRV_SERIES_TOVAN);
    }
    bool tovan() const { return GetParam() == DRV_SERIES_TOVAN; }

    test_view view;
    cfg_bswv_range_check_t check;
};

// Every TEST_P of this suite runs once for each series; expectations that differ are chosen inside
// the bodies with tovan().
INSTANTIATE_TEST_SUITE_P(Series, BswvTypes, ::testing::Values(DRV_SERIES_TOVAN, DRV_SERIES_MIREL),
                         drv_test::series_name);

TEST(RangeRule, MaximumFirstThenMinimumAndNonFiniteRefused)
{
    struct row {
        double max, min, in;
        int rc;
        double out;
    };
    // The maximum is compared first, which shows when the range is crossed. With maximum 5 and
    // minimum 8, the value 6 is above 5 and becomes 5 with -10, although 5 is below the minimum.
    // The value 4 passes the first comparison, fails the second and becomes 8 with -11. Both ends
    // belong to the range.
    const row rows[] = {
        {10, 2, 5, 1, 5},          {10, 2, 10, 1, 10},           {10, 2, 2, 1, 2},
        {10, 2, 10.5, -10, 10},    {10, 2, 1.5, -11, 2},         {10, 2, kNaN, -13, kNaN},
        {10, 2, kInf, -13, kInf},  {10, 2, -kInf, -13, -kInf},   {5, 8, 6, -10, 5},
        {5, 8, 9, -10, 5},         {5, 8, 4, -11, 8},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(testing::Message() << "[" << r.min << ", " << r.max << "] " << r.in);
        double v = r.in;
        // The test form runs first on the same variable, so the clamp after it starts from the
        // unchanged input and must return the same code.
        EXPECT_EQ(cfg_range_test(r.max, r.min, &v), r.rc);
        EXPECT_TRUE(v == r.in || std::isnan(v));  // the test form never changes it
        EXPECT_EQ(cfg_range_clamp(r.max, r.min, &v), r.rc);
        if (std::isnan(r.out)) {
            EXPECT_TRUE(std::isnan(v));
        } else {
            EXPECT_EQ(v, r.out);
        }
    }
    // A null pointer has its own code, -14, and is answered before any value is read.
    EXPECT_EQ(cfg_range_test(1, 0, nullptr), -14);
    EXPECT_EQ(cfg_range_clamp(1, 0, nullptr), -14);

    struct int_row {
        int max, min, in, rc, out;
    };
    // The same rule for integers, without the non-finite code. The last rows use INT_MIN and
    // INT_MAX, where a comparison made by subtracting would overflow.
    const int_row int_rows[] = {
        {10, 2, 11, -10, 10}, {10, 2, 1, -11, 2}, {10, 2, 5, 1, 5},  {10, 2, 10, 1, 10}, {10, 2, 2, 1, 2},
        {5, 8, 6, -10, 5},    {5, 8, 4, -11, 8},  {INT_MAX, INT_MIN, INT_MIN, 1, INT_MIN},
        {0, INT_MIN + 1, INT_MIN, -11, INT_MIN + 1},
    };
    for (const int_row& r : int_rows) {
        SCOPED_TRACE(testing::Message() << "[" << r.min << ", " << r.max << "] " << r.in);
        int v = r.in;
        EXPECT_EQ(cfg_int_range_test(r.max, r.min, &v), r.rc);
        EXPECT_EQ(v, r.in);
        EXPECT_EQ(cfg_int_range_clamp(r.max, r.min, &v), r.rc);
        EXPECT_EQ(v, r.out);
    }
    EXPECT_EQ(cfg_int_range_clamp(1, 0, nullptr), -14);
}

// The environment's first init did the loading, so this test only reads. The values differ from
// the class defaults, which proves that they come from the fixture file.
TEST(SharedLimits, LoadedOnceFromTheLimitFile)
{
    const cfg_bswv_shared_limits_t& s = cfg_bswv_shared_limits();
    EXPECT_TRUE(s.loaded);
    // Each row is the highest frequency and the amplitude allowed up to it: 20 Vpp to 10 MHz, 10
    // Vpp to 40 MHz, 5 Vpp to 120 MHz. The model's maximum frequency is that of the last row.
    EXPECT_EQ(s.amp_table, (cfg_bswv_amp_table_t{{1e7, 20}, {4e7, 10}, {1.2e8, 5}}));
    EXPECT_EQ(s.model_max_frq, 1.2e8);
    EXPECT_EQ(s.min_frq[CFG_WAVE_SWITCH_MOD], 0.002);
    EXPECT_EQ(s.min_frq[CFG_WAVE_SWITCH_SWEEP], 5e-6);
    EXPECT_EQ(s.min_frq[CFG_WAVE_SWITCH_BURST], 0.004);
    EXPECT_EQ(s.min_frq[CFG_WAVE_SWITCH_NONE], 3e-6);
    EXPECT_EQ(s.min_amp, 0.004);
}

TEST(WaveType, OnlyTheSevenTypes)
{
    cfg_bswv_range_check_t check;
    for (int t = 0; t < 7; ++t) {
        // This check answers 1 or 0, not the clamp codes, and takes the type by value, so an
        // invalid type is reported and not corrected.
        EXPECT_EQ(check.check_wave_type(t), 1) << t;
    }
    for (int t : {-1, 7, INT_MAX}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(check.check_wave_type(t), 0) << t;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("wave type invalid!"), std::string::npos);
    }
}

TEST_P(BswvTypes, AmplitudeByWaveFrequencyAndLoad)
{
    waves_t w(0);
    // The ratio turns a noise amplitude into its standard deviation. It is fixed to a number on
    // the larger series only; elsewhere the driver's own value feeds the expectations.
    const double r = drv_if_t::get_instance().get_noise_stdev_ratio();
    if (tovan()) {
        EXPECT_EQ(r, 0.0575);
    }
    // Builds the check for one row. The parameters are captured by value because they end with
    // this call, while the returned function runs later; the waves and the checker are reached by
    // reference and outlive the table.
    auto amp = [&](int type, double f, int load, double offset) {
        return [&, type, f, load, offset](double* v) { return check.check_amp(v, offset, f, load, w.of(type)); };
    };
    // The table's amplitude is scaled by load / (load + 50) and loses twice the offset's size: 75
    // ohm gives 20 x 75 / 125 = 12, an offset of 3 or -3 gives 20 - 6 = 14. At 1000 ohm,
    // 19.0476190... is cut to 19.047619. The minimum scales likewise: 0.004 x 150 / 200 = 0.003.
    // For noise the minimum is a standard deviation, 0.002 at high impedance and 0.001 below it,
    // divided by the ratio to give an amplitude.
    expect_clamps({
        {"sine at the maximum", amp(CFG_WAVE_SINE, 1e3, HZ, 0), 20, 1, 20},
        {"sine above", amp(CFG_WAVE_SINE, 1e3, HZ, 0), 20.000001, -10, 20},
        {"square on the first row's frequency", amp(CFG_WAVE_SQUARE, 1e7, HZ, 0), 25, -10, 20},
        {"ramp just past the first row", amp(CFG_WAVE_RAMP, 1.0000001e7, HZ, 0), 25, -10, 10},
        {"pulse on the second row", amp(CFG_WAVE_PULSE, 4e7, HZ, 0), 11, -10, 10},
        {"arb past the second row", amp(CFG_WAVE_ARB, 4.0000001e7, HZ, 0), 11, -10, 5},
        {"sine on the last row", amp(CFG_WAVE_SINE, 1.2e8, HZ, 0), 6, -10, 5},
        {"50 ohm halves it", amp(CFG_WAVE_SINE, 1e3, 50, 0), 12, -10, 10},
        {"75 ohm", amp(CFG_WAVE_SQUARE, 1e3, 75, 0), 13, -10, 12},
        {"1000 ohm to whole micro-volts", amp(CFG_WAVE_RAMP, 1e3, 1000, 0), 30, -10, 19.047619},
        {"a positive offset", amp(CFG_WAVE_SINE, 1e3, HZ, 3), 15, -10, 14},
        {"a negative offset", amp(CFG_WAVE_SINE, 1e3, HZ, -3), 15, -10, 14},
        {"minimum at 150 ohm", amp(CFG_WAVE_SINE, 1e3, 150, 0), 0.001, -11, 0.003},
        {"minimum at 50 ohm", amp(CFG_WAVE_SQUARE, 1e3, 50, 0), 0.001, -11, 0.002},
        {"minimum at high impedance", amp(CFG_WAVE_PULSE, 1e3, HZ, 0), 0.001, -11, 0.004 * 1e6 / 1000050},
        {"noise minimum at high impedance", amp(CFG_WAVE_NOISE, 1e3, HZ, 0), 0.001, -11, 0.002 / r},
        {"noise minimum below it", amp(CFG_WAVE_NOISE, 1e3, 999999, 0), 0.001, -11, 0.001 / r},
        {"NaN", amp(CFG_WAVE_SINE, 1e3, HZ, 0), kNaN, -13, kNaN},
        {"infinite", amp(CFG_WAVE_SINE, 1e3, HZ, 0), kInf, -13, kInf},
        {"minus infinite", amp(CFG_WAVE_NOISE, 1e3, HZ, 0), -kInf, -13, -kInf},
    });
    // The two conversions are inverses: a deviation equal to the ratio is an amplitude of 1, and
    // an amplitude of 2 is a deviation of twice the ratio.
    EXPECT_DOUBLE_EQ(cfg_noise_amp_from_stdev(r), 1);
    EXPECT_DOUBLE_EQ(cfg_noise_stdev_from_amp(2), 2 * r);
}

TEST_P(BswvTypes, AboveTheTableTheLastRowHoldsWithALogLine)
{
    waves_t w(0);
    testing::internal::CaptureStdout();
    // 150 MHz lies beyond the last row, 120 MHz. Its 5 Vpp is used, and the load still applies, so
    // 50 ohm gives 2.5.
    EXPECT_EQ(w.sine._get_max_amp(1.5e8, HZ), 5);
    EXPECT_EQ(w.sine._get_max_amp(1.5e8, 50), 2.5);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("----current_frq = 1.5e+08\n"), std::string::npos) << out;
    EXPECT_NE(out.find("module error:_get_max_amp"), std::string::npos) << out;
}

TEST_P(BswvTypes, OffsetsAndLevels)
{
    waves_t w0(0);
    // Channel 1 has its own waves because the fixture gives its direct voltage another maximum
    // than channel 0's.
    waves_t w1(1);
    // High impedance counts as a load of 1000000 ohm in series with 50 ohm, so the 0.004 minimum
    // comes out slightly smaller.
    const double min_hz = 0.004 * 1e6 / 1000050;  // the smallest amplitude at high impedance
    // An offset may use half of what the amplitude leaves: (20 - 4) / 2 = 8 at 1 kHz, and at 20
    // MHz into 50 ohm (10 / 2 - 4) / 2 = 0.5. A level is bounded on one side by half the largest
    // amplitude, 10 V, and on the other by the opposite level kept one minimum amplitude away. The
    // direct voltage's limits, 10 and -8, halve at 50 ohm; channel 1 takes its maximum of 9 from
    // its own entry but its minimum from channel 0.
    expect_clamps({
        {"offset above", [&](double* v) { return check.check_offset(v, 4, 1e3, HZ, w0.sine); }, 9, -10, 8},
        {"offset below", [&](double* v) { return check.check_offset(v, 4, 1e3, HZ, w0.sine); }, -9, -11, -8},
        {"offset at the end", [&](double* v) { return check.check_offset(v, 4, 1e3, HZ, w0.square); }, 8, 1, 8},
        {"offset at 50 ohm", [&](double* v) { return check.check_offset(v, 4, 2e7, 50, w0.ramp); }, 1, -10, 0.5},
        {"offset NaN", [&](double* v) { return check.check_offset(v, 4, 1e3, HZ, w0.sine); }, kNaN, -13, kNaN},
        {"dc above", [&](double* v) { return check.check_dc_offset(v, HZ, w0.dc); }, 12, -10, 10},
        {"dc below", [&](double* v) { return check.check_dc_offset(v, HZ, w0.dc); }, -9, -11, -8},
        {"dc at the end", [&](double* v) { return check.check_dc_offset(v, HZ, w0.dc); }, -8, 1, -8},
        {"dc at 50 ohm, above", [&](double* v) { return check.check_dc_offset(v, 50, w0.dc); }, 7, -10, 5},
        {"dc at 50 ohm, below", [&](double* v) { return check.check_dc_offset(v, 50, w0.dc); }, -5, -11, -4},
        {"dc channel 1's own maximum", [&](double* v) { return check.check_dc_offset(v, HZ, w1.dc); }, 9.5, -10, 9},
        {"dc channel 1's minimum from channel 0", [&](double* v) { return check.check_dc_offset(v, HZ, w1.dc); },
         -9, -11, -8},
        {"high level above", [&](double* v) { return check.check_hlevel(v, -1, 1e3, HZ, w0.sine); }, 11, -10, 10},
        {"high level below the low level", [&](double* v) { return check.check_hlevel(v, -1, 1e3, HZ, w0.sine); },
         -2, -11, -1 + min_hz},
        {"low level below", [&](double* v) { return check.check_llevel(v, 1, 1e3, HZ, w0.pulse); }, -11, -11, -10},
        {"low level above the high level", [&](double* v) { return check.check_llevel(v, 1, 1e3, HZ, w0.pulse); },
         2, -10, 1 - min_hz},
        {"phase at the end", [&](double* v) { return check.check_phase(v, w0.sine); }, 360, 1, 360},
        {"phase above", [&](double* v) { return check.check_phase(v, w0.arb); }, 360.5, -10, 360},
        {"phase below", [&](double* v) { return check.check_phase(v, w0.ramp); }, -361, -11, -360},
        {"phase NaN", [&](double* v) { return check.check_phase(v, w0.sine); }, kNaN, -13, kNaN},
        {"symmetry above", [&](double* v) { return check.check_sym(v, w0.ramp); }, 101, -10, 100},
        {"symmetry below", [&](double* v) { return check.check_sym(v, w0.ramp); }, -1, -11, 0},
    });
}

TEST_P(BswvTypes, FrequencyByWaveAndRunMode)
{
    waves_t w0(0);
    waves_t w1(1);
    // The limit file is the same for both series, so the lower sine maximum of the smaller one
    // comes from the series itself.
    const double sine_max = tovan() ? 120e6 : 60e6;
    // The wave set and the channel are chosen separately, so a row must pass a matching pair, such
    // as w1 with 1.
    auto frq = [&](waves_t& w, int type, int ch) {
        return [&w, type, ch, this](double* v) { return check.check_frq(v, ch, w.of(type)); };
    };
    // Wraps a check so that channel 0 is in the given run mode just for that call. The settings go
    // back to none before the result is returned, which keeps the rows independent of their order.
    // The wrapped function is captured by value because the argument is gone when the row runs.
    auto with_mode = [&](int mode, int mod_type, std::function<int(double*)> f) {
        return [=](double* v) {
            view.wave_switch[0] = mode;
            view.mod_type[0] = mod_type;
            int rc = f(v);
            view.wave_switch[0] = CFG_WAVE_SWITCH_NONE;
            view.mod_type[0] = 0;
            return rc;
        };
    };
    // The same wrapping for harmonics. Only the switch is put back, so each harmonic row states
    // its own type.
    auto with_harmonics = [&](int type, std::function<int(double*)> f) {
        return [=](double* v) {
            view.harmonic_switch[0] = 1;
            view.harmonic_type[0] = type;
            int rc = f(v);
            view.harmonic_switch[0] = 0;
            return rc;
        };
    };
    const int MOD = CFG_WAVE_SWITCH_MOD, SWEEP = CFG_WAVE_SWITCH_SWEEP, BURST = CFG_WAVE_SWITCH_BURST;
    // The minimum follows the run mode: 0.002 in modulation, 5e-6 in sweep, 0.004 in burst, 3e-6
    // otherwise. Modulation type 4 needs three times the modulation minimum, 3 x 0.002 = 0.006.
    // The pulse keeps its 0.5 Hz even in sweep. With harmonics on, the lowest harmonic must still
    // fit under the sine's maximum: the third for odd ones, so 120 MHz becomes 40 MHz, and the
    // second for even ones, so it becomes 60 MHz.
    expect_clamps({
        {"sine maximum", frq(w0, CFG_WAVE_SINE, 0), 1.3e8, -10, sine_max},
        {"sine at the maximum", frq(w0, CFG_WAVE_SINE, 0), sine_max, 1, sine_max},
        {"minimum, run mode none", frq(w0, CFG_WAVE_SINE, 0), 1e-6, -11, 3e-6},
        {"minimum in modulation", with_mode(MOD, 1, frq(w0, CFG_WAVE_SINE, 0)), 0.001, -11, 0.002},
        {"minimum in ASK, tripled", with_mode(MOD, 4, frq(w0, CFG_WAVE_RAMP, 0)), 0.005, -11, 0.006},
        {"minimum in sweep", with_mode(SWEEP, 0, frq(w0, CFG_WAVE_SQUARE, 0)), 1e-6, -11, 5e-6},
        {"minimum in burst", with_mode(BURST, 0, frq(w0, CFG_WAVE_ARB, 0)), 0.003, -11, 0.004},
        {"odd harmonics: a third", with_harmonics(1, frq(w0, CFG_WAVE_SINE, 0)), 1.3e8, -10, sine_max / 3},
        {"even harmonics: a half", with_harmonics(0, frq(w0, CFG_WAVE_SINE, 0)), 1.3e8, -10, sine_max / 2},
        {"ramp maximum", frq(w0, CFG_WAVE_RAMP, 0), 2e6, -10, 1e6},
        {"pulse maximum", frq(w0, CFG_WAVE_PULSE, 0), 3e7, -10, 25e6},
        {"pulse minimum whatever the run mode", with_mode(SWEEP, 0, frq(w0, CFG_WAVE_PULSE, 0)), 0.1, -11, 0.5},
        {"arb maximum", frq(w0, CFG_WAVE_ARB, 0), 3e7, -10, 2e7},
        {"noise: the model maximum", frq(w0, CFG_WAVE_NOISE, 0), 1.3e8, -10, 1.2e8},
        {"dc: the model maximum", frq(w1, CFG_WAVE_DC, 1), 1.3e8, -10, 1.2e8},
        {"NaN", frq(w0, CFG_WAVE_SINE, 0), kNaN, -13, kNaN},
    });
    // The square's maximum: from the limit file on the larger series, from
    // the rated bandwidth (25 MHz while modulating or sweeping) on the smaller.
    const double b = tovan() ? 40e6 : 60e6;
    // On the larger series each channel has its own entry, 40 MHz and 30 MHz, and the run mode
    // changes nothing. On the smaller one both channels get 60 MHz, sweep and modulation lower it
    // to 25 MHz, and burst does not.
    expect_clamps({
        {"square maximum", frq(w0, CFG_WAVE_SQUARE, 0), 7e7, -10, b},
        {"square maximum, channel 1", frq(w1, CFG_WAVE_SQUARE, 1), 7e7, -10, tovan() ? 30e6 : 60e6},
        {"square in sweep", with_mode(SWEEP, 0, frq(w0, CFG_WAVE_SQUARE, 0)), 7e7, -10, tovan() ? b : 25e6},
        {"square in modulation", with_mode(MOD, 1, frq(w0, CFG_WAVE_SQUARE, 0)), 7e7, -10, tovan() ? b : 25e6},
        {"square in burst", with_mode(BURST, 0, frq(w0, CFG_WAVE_SQUARE, 0)), 7e7, -10, b},
    });
}

TEST(SquareLimit, ReadAgainOnEveryCallOnTheLargerSeries)
{
    use_series(DRV_SERIES_TOVAN);
    cfg_bswv_square_t square;
    square.init(0);
    EXPECT_EQ(square.get_max_frq(0), 40e6);
    // Edits the instrument's own limit file while the square object stays as it was set up, so a
    // changed answer can only come from reading the file again.
    lib_xml_t file("config/VEK_limit_data.xml", "limit_data_root");
    ASSERT_EQ(file.set_node_and_content("ch_0:bswv:square:max_frq:", "35000000"), 1);
    EXPECT_EQ(square.get_max_frq(0), 35e6);
    // The old value has to be put back: other tests in this program expect 40 MHz from the same
    // file.
    ASSERT_EQ(file.set_node_and_content("ch_0:bswv:square:max_frq:", "40000000"), 1);
    EXPECT_EQ(square.get_max_frq(0), 40e6);
}

TEST_P(BswvTypes, SquareDuty)
{
    waves_t w(0);
    // The narrowest pulse is 8 ns (min_width of the fixture, above
    // 0.5 x (4 ns + 4 ns) + 2 ns), as a share of the period.
    auto duty = [&](double f) {
        // The check needs the pulse as well as the square, because the narrowest width is taken
        // from the pulse's limits.
        return [&w, f, this](double* v) { return check.check_square_duty(v, f, w.square, w.pulse); };
    };
    // At 1 MHz the period is 1000 ns, so 8 ns is 0.8 % and the high end is 100 - 0.8 = 99.2 %. At
    // 1 kHz the share would be 0.0008 %, below the floor of 0.001 %, which therefore holds. At 20
    // MHz, 8 of 50 ns gives 16 % to 84 %, narrowed to 41 % to 59 % on the smaller series. At 45
    // MHz the larger series still allows about 36 % to 64 %, while the smaller one leaves only 50
    // %, so both 45 and 55 end there.
    expect_clamps({
        {"1 MHz below", duty(1e6), 0.5, -11, 0.8},
        {"1 MHz above", duty(1e6), 99.5, -10, 99.2},
        {"1 MHz inside", duty(1e6), 50, 1, 50},
        {"1 kHz floor", duty(1e3), 0, -11, 0.001},
        {"1 kHz ceiling", duty(1e3), 100, -10, 99.999},
        {"NaN", duty(1e6), kNaN, -13, kNaN},
    });
    // The smaller series narrows the range above 10 MHz.
    expect_clamps({
        {"20 MHz below", duty(2e7), 10, -11, tovan() ? 16.0 : 41.0},
        {"20 MHz above", duty(2e7), 90, -10, tovan() ? 84.0 : 59.0},
        {"45 MHz", duty(4.5e7), 55, tovan() ? 1 : -10, tovan() ? 55.0 : 50.0},
        {"45 MHz below", duty(4.5e7), 45, tovan() ? 1 : -11, tovan() ? 45.0 : 50.0},
    });
}

TEST(PulseShape, WidthDutyEdgesAndDelay)
{
    waves_t w(0);
    // This test is outside the series fixture and has no channel view of its own; it runs on the
    // series that the environment and the fixture's TearDown leave selected.
    cfg_bswv_range_check_t check;
    cfg_bswv_pulse_t& p = w.pulse;
    // Fixture: edge coefficient 0.5, width deviation 2 ns, minimum width
    // 8 ns, edges 4 ns to 1 ms.
    auto width = [&](double T, double rise, double fall) {
        // Period and edge times are fixed for the row, and the width is the value under test. All
        // times are in seconds.
        return [&, T, rise, fall](double* v) { return check.check_pulse_width(v, T, rise, fall, p); };
    };
    auto duty = [&](double T, double rise, double fall) {
        return [&, T, rise, fall](double* v) { return check.check_pulse_duty(v, T, rise, fall, p); };
    };
    // Takes the wave as a parameter, unlike the other helpers here, so that a wave without edges
    // can go through the same check.
    auto rise = [&](cfg_bswv_wave_t& wave, double T, double W, double fall) {
        return [&, T, W, fall](double* v) { return check.check_rise(v, T, W, fall, wave); };
    };
    auto fall = [&](double T, double W, double r) {
        return [&, T, W, r](double* v) { return check.check_fall(v, T, W, r, p); };
    };
    // The narrowest width is the larger of 8 ns and 0.5 x (rise + fall) + 2 ns: 1 us edges need
    // 1.002 us. The low part needs as much, so a 15 ns period has maximum 7 ns and minimum 8 ns,
    // and 7.5 ns drops to 7 ns while 6 ns rises to 8 ns. An edge may last (width - 2 ns - 0.5 x
    // other edge) / 0.5, using the narrower of the high and low parts. For 5 ns that is 2 ns, so
    // the 4 ns minimum becomes the limit. Rise is capped at 1 ms; fall is not.
    expect_clamps({
        {"width below", width(1e-3, 4e-9, 4e-9), 1e-9, -11, 8e-9},
        {"width above: the low part keeps the minimum width", width(1e-3, 4e-9, 4e-9), 2e-3, -10, 1e-3 - 8e-9},
        {"width above with slow edges", width(1e-3, 1e-6, 1e-6), 2e-3, -10, 1e-3 - 1e-6 - 2e-9},
        {"width from slow edges", width(1e-3, 1e-6, 1e-6), 1e-7, -11, 1e-6 + 2e-9},
        {"period too short for the edges", width(12e-9, 4e-9, 4e-9), 9e-9, -10, 8e-9},
        {"maximum below minimum, above", width(15e-9, 4e-9, 4e-9), 7.5e-9, -10, 7e-9},
        {"maximum below minimum, between", width(15e-9, 4e-9, 4e-9), 6e-9, -11, 8e-9},
        {"width NaN", width(1e-3, 4e-9, 4e-9), kNaN, -13, kNaN},
        {"duty at 10 MHz, above", duty(1e-7, 4e-9, 4e-9), 95, -10, 92},
        {"duty at 10 MHz with slower edges", duty(1e-7, 1e-8, 1e-8), 95, -10, 88},
        {"duty at 10 MHz, below", duty(1e-7, 4e-9, 4e-9), 5, -11, 8},
        {"duty at 1 kHz, ceiling", duty(1e-3, 4e-9, 4e-9), 100, -10, 99.999},
        {"duty at 1 kHz, floor", duty(1e-3, 4e-9, 4e-9), 0, -11, 0.001},
        {"rise above", rise(p, 1e-3, 1e-4, 4e-9), 1e-3, -10, (1e-4 - 2e-9 - 0.5 * 4e-9) / 0.5},
        {"rise of a wide pulse: the narrow part counts", rise(p, 1e-3, 9e-4, 4e-9), 1e-3, -10,
         (1e-4 - 2e-9 - 0.5 * 4e-9) / 0.5},
        {"rise below", rise(p, 1e-3, 1e-4, 4e-9), 1e-9, -11, 4e-9},
        {"rise capped by the longest edge", rise(p, 10, 5, 4e-9), 20, -10, 1e-3},
        {"rise raised to the shortest edge", rise(p, 20e-9, 5e-9, 4e-9), 5e-9, -10, 4e-9},
        {"fall not capped by the longest edge", fall(10, 5, 4e-9), 20, -10, (5 - 2e-9 - 0.5 * 4e-9) / 0.5},
        {"fall below", fall(1e-3, 1e-4, 4e-9), 0, -11, 4e-9},
        {"rise of a wave without edges", rise(w.sine, 1e-3, 1e-4, 4e-9), 1e-9, -10, 0},
        {"delay above", [&](double* v) { return check.check_delay(v, 1e-3, p); }, 2e-3, -10, 1e-3},
        {"delay below", [&](double* v) { return check.check_delay(v, 1e-3, p); }, -2e-3, -11, -1e-3},
        {"delay of a wave without delay", [&](double* v) { return check.check_delay(v, 1e-3, w.square); }, 1e-4,
         -10, 0},
    });
}

TEST_P(BswvTypes, NoiseBandwidthAndItsAmplitudeLimit)
{
    waves_t w(0);
    // The wave is captured by reference, so it must outlive the table that runs the check.
    auto bw = [&](cfg_bswv_wave_t& wave) { return [&](double* v) { return check.check_noise_bandwidth(v, wave); }; };
    if (tovan()) {
        expect_clamps({
            {"above", bw(w.noise), 1.3e8, -10, 1.2e8},
            {"below", bw(w.noise), 1e7, -11, 2e7},
            {"inside", bw(w.noise), 5e7, 1, 5e7},
        });
    } else {
        // The maximum is 0 on the smaller series, so a requested bandwidth is lowered to 0 with
        // -10 instead of being accepted.
        expect_clamps({{"not settable", bw(w.noise), 5e7, -10, 0}});
    }
    // Google Test allows one capture of standard output at a time, so each is collected before the
    // next begins.
    testing::internal::CaptureStdout();
    expect_clamps({{"a sine has none", bw(w.sine), 5e7, -10, 0}});
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("cfg_bswv_wave_t:::name = "), std::string::npos) << out;
    EXPECT_NE(out.find("sine"), std::string::npos) << out;
    EXPECT_NE(out.find("current basic wave not support noise parameter!"), std::string::npos) << out;

    // The bandwidth limit of the channel current on the front panel lowers
    // the noise amplitude on the larger series.
    const double plain = w.noise.get_max_amp(0, 1e3, HZ);
    EXPECT_EQ(plain, 20);
    // The limit is switched on for channel 1 only, while the noise object belongs to channel 0.
    // Its amplitude still changes, because the front panel's current channel decides which
    // bandwidth counts.
    view.current_ch = 1;
    view.bandwidth_switch[1] = 1;
    view.bandwidth[1] = 3e7;
    // The expected value comes from the driver for the same 30 MHz and 20 Vpp. That it is really
    // lower than the plain maximum is asserted on the larger series only.
    const double limited = drv_if_t::get_instance().get_noise_band_max_amp(3e7, 20);
    EXPECT_EQ(w.noise.get_max_amp(0, 1e3, HZ), limited);
    if (tovan()) {
        EXPECT_LT(limited, plain);
    }
    view.current_ch = 0;  // channel 0 has no limit on
    EXPECT_EQ(w.noise.get_max_amp(0, 1e3, HZ), plain);

    testing::internal::CaptureStdout();
    // Noise has no model frequency limit of its own: asking for one yields 0 and a line on
    // standard output.
    EXPECT_EQ(w.noise.get_model_max_frq(0), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("noise mode should nenver get frq!"), std::string::npos);
}

TEST_P(BswvTypes, Harmonics)
{
    waves_t w(0);
    struct order_case {
        int type;
        double frq;
        int in, rc, out;
    };
    const int top = tovan() ? 120 : 60;  // MHz
    // Type 0 allows even orders, 1 odd ones and 2 both. The highest order is the sine's maximum
    // divided by the frequency, at most 10, taken down to an allowed order: at a quarter of the
    // maximum that is 4 for even and 3 for odd. At the maximum itself no harmonic fits, yet the
    // lowest order of the type, 2 or 3, remains the limit. A frequency of 0 gives the limit of 10
    // and must not be divided by.
    const std::vector<order_case> cases = {
        {1, 1e6, 10, -10, 9},       {1, 1e6, 2, -11, 3},  {0, 1e6, 11, -10, 10}, {0, 1e6, 1, -11, 2},
        {2, 1e6, 10, 1, 10},        {0, top * 1e6 / 4, 9, -10, 4},  {1, top * 1e6 / 4, 9, -10, 3},
        {2, top * 1e6 / 3, 9, -10, 3},  {0, top * 1e6, 5, -10, 2},  {1, top * 1e6, 5, -10, 3},
        {0, 0, 11, -10, 10},
    };
    for (const order_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " at " << c.frq << " Hz, order " << c.in);
        view.harmonic_type[0] = c.type;
        view.frq[0] = c.frq;
        int v = c.in;
        EXPECT_EQ(check.check_harmonic_order(&v, 0, w.sine), c.rc);
        EXPECT_EQ(v, c.out);
    }
    // A harmonic's amplitude may reach the channel's present one, here 3, and its phase runs from
    // 0 to 360, not from -360 as a wave's phase does.
    view.amp[0] = 3;
    expect_clamps({
        {"amplitude above the channel's", [&](double* v) { return check.check_harmonic_amp(v, 0, w.sine); }, 4, -10,
         3},
        {"amplitude below", [&](double* v) { return check.check_harmonic_amp(v, 0, w.sine); }, -1, -11, 0},
        {"phase above", [&](double* v) { return check.check_harmonic_phase(v, w.sine); }, 400, -10, 360},
        {"phase below", [&](double* v) { return check.check_harmonic_phase(v, w.sine); }, -1, -11, 0},
        {"phase NaN", [&](double* v) { return check.check_harmonic_phase(v, w.sine); }, kNaN, -13, kNaN},
    });
    // With harmonics on, the sine's amplitude limits follow the harmonic scale.
    view.harmonic_switch[0] = 1;
    // The scale halves the sine's 20 Vpp to 10 before the offset is considered: an offset of 1
    // leaves 10 - 2 = 8, and an amplitude of 4 leaves an offset of (10 - 4) / 2 = 3. The square
    // keeps 20 - 2 = 18.
    view.harmonic_scale[0] = 0.5;
    EXPECT_EQ(w.sine.get_sine_max_amp(1e3, HZ), 10);
    EXPECT_EQ(w.sine.get_max_amp(1, 1e3, HZ), 8);
    EXPECT_EQ(w.sine.get_max_offset(4, 1e3, HZ), 3);
    EXPECT_EQ(w.square.get_max_amp(1, 1e3, HZ), 18);  // other waves have no harmonics

    testing::internal::CaptureStdout();
    int order = 5;
    // A wave without harmonics has a maximum order of 0, so any positive order is lowered to 0
    // with -10, and the reason is printed.
    EXPECT_EQ(check.check_harmonic_order(&order, 0, w.square), -10);
    EXPECT_EQ(order, 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("current basic wave not support harmonic parameter!"),
              std::string::npos);
}

TEST_P(BswvTypes, ArbitraryWave)
{
    waves_t w(0);
    EXPECT_EQ(w.arb.get_built_in_wave(), 2);
    EXPECT_EQ(w.arb.get_user_wave(), "");
    EXPECT_EQ(w.arb.get_max_frq(0), 2e7);
    // Only the larger series has a sample-rate range; the smaller one answers 0 for both ends,
    // although the limit file is the same.
    EXPECT_EQ(w.arb.get_max_sample_rate(), tovan() ? 7.5e7 : 0);
    EXPECT_EQ(w.arb.get_min_sample_rate(), tovan() ? 0.01 : 0);
    // The floor in the sample-rate mode is channel 0's basic minimum.
    view.wave_switch[0] = CFG_WAVE_SWITCH_SWEEP;
    // The channels are given different modes so that the source shows: 5e-6 is the sweep minimum
    // of channel 0, where channel 1's burst mode would have given 0.004.
    view.wave_switch[1] = CFG_WAVE_SWITCH_BURST;
    waves_t w1(1);
    EXPECT_EQ(w1.arb.get_base_min_frq(), 5e-6);
}

}  // namespace
