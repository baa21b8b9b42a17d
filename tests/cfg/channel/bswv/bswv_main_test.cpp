// The basic-wave channel model of the configuration root's two channels,
// over the device task, the simulated FPGA of the larger series and a small
// limit file: every set's stored value and code, what reaches the driver
// (its journal of facade calls and the FPGA state latched at take effect),
// and the settings keys.
#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/root/cfg_lib_xml.h"
#include "cfg/root/cfg_main.h"
#include "core/result.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_instance_manage.h"
#include "platform/plat.h"
#include "platform/sim/sim_fpga.h"
#include "tests/drv/drv_fixture.h"
#include "tests/support/app_dir.h"
#include "tests/support/task_env.h"

namespace {

// The load code also counts as an ordinary number in the model's arithmetic: it is 1000000, so the
// divider with the 50 ohm source is 1000000 / 1000050 and not exactly 1.
const int HZ = CFG_LOAD_HIGH_Z;
// Set by model_env::SetUp before the first test. Paths are appended to it without a separator, so
// it has to end in a slash; the user wave test also counts on its length.
std::string g_app;

// Limits of channel 0 in the fixture: amplitude table 10 MHz -> 20 Vpp,
// 40 MHz -> 10, 120 MHz -> 5; minimum frequency 3 uHz; square 40 MHz
// (30 MHz on channel 1), ramp 1 MHz, pulse 0.5 Hz to 25 MHz, arb 20 MHz
// with 0.01 to 75 MSa/s, noise bandwidth 20 to 120 MHz, dc -8 to 10 V.
class model_env : public ::testing::Environment {
public:
    // GoogleTest calls this once, ahead of the tests, because g_env registers the object during
    // static initialisation. The order matters: the device task yields the directory for the limit
    // file, and the file is in place before the built-in waves are installed, the series is
    // selected and the hardware comes up.
    void SetUp() override
    {
        g_app = vek_test::start_device_task();
        vek_test::write_file(g_app + "config/VEK_limit_data.xml",
                             vek_test::read_file(std::string(VEK_SOURCE_DIR) + "/tests/cfg/fixtures/bswv_limit.xml"));
        sim_fpga().reset();
        cfg_build_in_wave_gen_install();  // as the Config task's start-up does
        drv_instance_manage_t::get_instance().select_series(drv_test::product_id(DRV_SERIES_TOVAN));
        // Success is 1 for this call. A fatal failure in an environment's set-up makes GoogleTest
        // skip the tests, so they don't run against a driver that isn't up.
        ASSERT_EQ(drv_if_t::get_instance().init_hardware(), 1);
    }
};
::testing::Environment* const g_env = ::testing::AddGlobalTestEnvironment(new model_env);

// The value is given in the unit named, without conversion here: uv(250, UNIT_CODE_MICRO) is 250
// microseconds, and turning it into 0.00025 s is left to the model's setter.
unit_value_t uv(double v, int unit = UNIT_CODE_BASE)
{
    return unit_value_t{v, unit};
}

// Wraps the getters that fill a unit_value_t through a pointer, so a test can compare a plain
// number. The checks are non-fatal: when a getter refuses, the failure is recorded and the value
// still comes back to the caller.
template <typename Get>
double read(Get get)
{
    // An unlikely start value, so that a getter which reports success without writing anything
    // shows up in the comparison that follows.
    unit_value_t v{-12345, 0};
    EXPECT_EQ(get(&v), RESULT_OK);
    EXPECT_EQ(v.unit, UNIT_CODE_BASE);
    return v.value;
}

// The last facade call of that name on the channel, its "k=v" arguments.
std::map<std::string, double> last_call(const std::string& name, int ch)
{
    std::vector<sim_fpga_op_t> ops = sim_fpga().journal();
    // Searched from the end, because a single set may lead to several calls of the same name and
    // the newest one holds the settings now in force.
    for (auto it = ops.rbegin(); it != ops.rend(); ++it) {
        if (it->name == name && it->ch == ch) {
            std::map<std::string, double> out;
            std::istringstream in(it->args);
            std::string item;
            while (in >> item) {
                size_t eq = item.find('=');
                // Words without an equals sign are skipped. What follows the sign has to begin
                // with a number, since std::stod throws otherwise.
                if (eq != std::string::npos) {
                    out[item.substr(0, eq)] = std::stod(item.substr(eq + 1));
                }
            }
            return out;
        }
    }
    // No such call gives an empty map. Callers index the result with [], which then yields 0 for a
    // missing key, so a test that expects 0 has to check for the key first.
    return {};
}

// Facade calls whose name starts with prefix, on one channel when given.
int calls_named(const std::string& prefix, int ch = -2)
{
    int n = 0;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        // rfind with start position 0 can match only at the beginning, which makes it a "starts
        // with" test: "output_" counts output_sine and output_arb alike. The channel value -2
        // stands for no filter.
        n += (op.name.rfind(prefix, 0) == 0 && (ch == -2 || op.ch == ch)) ? 1 : 0;
    }
    return n;
}

void expect_rel(double actual, double expected, double rel = 1e-5)
{
    // The small absolute part keeps the tolerance above zero when the expected value is 0, as for
    // the harmonic or mode fields. For 2000 at the default ratio the margin is 0.02.
    EXPECT_NEAR(actual, expected, std::fabs(expected) * rel + 1e-12);
}

// Gives a test both channels at their initial settings with outputs off and an empty journal. The
// tests rely on those settings: sine, 1000 Hz, 4 Vpp, offset 0, phase 0 and a high-impedance load.
class BswvModel : public ::testing::Test {
protected:
    // Also called by hand inside the table loops, to undo what the previous row left behind. The
    // outputs go off before init, and the logs are cleared last so that calls made by the reset
    // itself are not counted.
    void SetUp() override
    {
        for (int ch = 0; ch < 2; ++ch) {
            cfg_wv_main_t* w = cfg_main_get_channel(ch);
            w->set_ch_switch(0);
            w->init(ch);
        }
        cfg_main_instance()->set_current_ch(0);
        // Switch 2 is the phase coupling. Left on by an earlier test, it would turn phase register
        // writes into whole wave outputs.
        cfg_main_get_coupling()->set_switch(2, 0);
        sim_fpga().clear_logs();
    }
    static cfg_bswv_main_t* ch0() { return cfg_main_get_bswv(0); }
    static cfg_wv_main_t* wv0() { return cfg_main_get_channel(0); }
    // The output on, then a clean journal.
    static void output_on(int ch = 0)
    {
        // Switching on sends the current settings to the driver at once, so the journal is emptied
        // afterwards; otherwise these calls would be taken for the effect of the set under test.
        cfg_main_get_channel(ch)->set_ch_switch(1);
        sim_fpga().clear_logs();
    }
    // The journal shows a facade call as soon as it is made, while the channel state is what was
    // latched. The tests therefore call this after a frequency, phase or harmonic set and before
    // they look at channel_state.
    static void commit() { drv_if_t::get_instance().take_effect(); }
};

// --- frequency ------------------------------------------------------------------

TEST_F(BswvModel, FrequencyOnEveryWaveTypeLandsClampedInTheFpga)
{
    // The return code and the stored value are separate columns because a value out of range is
    // not dropped: it is clamped and stored, and the code says which limit was hit. A sine of 200
    // MHz returns RESULT_ABOVE_MAX and leaves 120 MHz.
    struct frq_case {
        int ch;
        int type;
        double in;
        int rc;
        double stored;
        const char* op;
    };
    // The values sit so that the limits can be told apart: 35 MHz is a valid square on channel 0
    // but is cut to 30 MHz on channel 1, and 0.1 Hz is valid for a sine but below the pulse's 0.5
    // Hz.
    const frq_case cases[] = {
        {0, CFG_WAVE_SINE, 5000, 0, 5000, "output_sine"},
        {0, CFG_WAVE_SINE, 2e8, RESULT_ABOVE_MAX, 1.2e8, "output_sine"},
        {0, CFG_WAVE_SINE, 1e-7, RESULT_BELOW_MIN, 3e-6, "output_sine"},
        {0, CFG_WAVE_SQUARE, 5e7, RESULT_ABOVE_MAX, 4e7, "output_square"},
        {1, CFG_WAVE_SQUARE, 3.5e7, RESULT_ABOVE_MAX, 3e7, "output_square"},
        {0, CFG_WAVE_RAMP, 2e6, RESULT_ABOVE_MAX, 1e6, "output_ramp"},
        {0, CFG_WAVE_PULSE, 0.1, RESULT_BELOW_MIN, 0.5, "output_pulse"},
        {0, CFG_WAVE_PULSE, 1e5, 0, 1e5, "output_pulse"},
        {0, CFG_WAVE_ARB, 3e7, RESULT_ABOVE_MAX, 2e7, "output_arb"},
    };
    for (const frq_case& c : cases) {
        SCOPED_TRACE(std::string(c.op) + " " + std::to_string(c.in));
        SetUp();
        cfg_bswv_main_t* m = cfg_main_get_bswv(c.ch);
        // Without the output on, the set would stay in the model and the journal would have
        // nothing to compare.
        output_on(c.ch);
        ASSERT_EQ(m->set_wave_type(c.type), RESULT_OK);
        // The type change has just output the wave with the old frequency. With that call removed,
        // last_call can find only what set_frq sent.
        sim_fpga().clear_logs();
        EXPECT_EQ(m->set_frq(uv(c.in)), c.rc);
        commit();
        EXPECT_DOUBLE_EQ(read([&](unit_value_t* v) { return m->get_frq(v); }), c.stored);
        EXPECT_DOUBLE_EQ(last_call(c.op, c.ch)["f"], c.stored);
        // The same number is checked in four places along the path: the model, the facade call,
        // the driver's own channel record and the FPGA state.
        EXPECT_DOUBLE_EQ(drv_get_ch_wave_state()[c.ch].frequency, c.stored);
        // The first 7 characters, "output_", are cut from the call name, so "output_sine" gives
        // the wave type "sine".
        EXPECT_EQ(sim_fpga().channel_state(c.ch).wave_type, std::string(c.op).substr(7));
        // Within the DDS step of the simulated FPGA.
        EXPECT_NEAR(sim_fpga().channel_state(c.ch).frequency, c.stored, c.stored * 1e-4 + 1e-6);
    }
}

TEST_F(BswvModel, NoiseAndDcRefuseFrequencyAndPeriod)
{
    for (int type : {CFG_WAVE_NOISE, CFG_WAVE_DC}) {
        ch0()->set_wave_type(type);
        EXPECT_EQ(ch0()->set_frq(uv(5000)), RESULT_REFUSED);
        EXPECT_EQ(ch0()->set_prd(uv(1, UNIT_CODE_MILLI)), RESULT_REFUSED);
        // Both refused sets leave the frequency at its initial 1000 Hz, and it stays readable
        // although these types don't use it.
        EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_frq(v); }), 1000);
    }
    ch0()->set_wave_type(CFG_WAVE_SINE);
    // A period in any unit: 250 us is 4 kHz.
    EXPECT_EQ(ch0()->set_prd(uv(250, UNIT_CODE_MICRO)), 0);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_frq(v); }), 4000);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_prd(v); }), 0.00025);
    // Not a number is refused and nothing changes.
    EXPECT_EQ(ch0()->set_frq(uv(std::nan(""))), RESULT_INVALID_PARAM);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_frq(v); }), 4000);
}

TEST_F(BswvModel, FrequencyChangeRechecksTheDependents)
{
    // A 40 % square at 10 MHz: the duty range narrows with the frequency,
    // and the amplitude follows the table (20 Vpp up to 10 MHz, 10 above).
    ch0()->set_wave_type(CFG_WAVE_SQUARE);
    // Still at 1000 Hz, where the table allows 20 Vpp, so 18 is accepted as it is.
    ch0()->set_amp(uv(18));
    // The answer is the frequency's own: the amplitude re-check clamps silently.
    EXPECT_EQ(ch0()->set_frq(uv(3e7)), 0);
    // The table works in steps and does not interpolate: 30 MHz lies past the 10 MHz entry, so the
    // 40 MHz entry's 10 Vpp applies at once, where a straight line between the two would give
    // about 13.3.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_amp(v); }), 10);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_frq(v); }), 3e7);
}

// --- amplitude, units, load -----------------------------------------------------

TEST_F(BswvModel, AmplitudeUnitsAsTables)
{
    // One table drives three setters through the member pointer. The result is read back in Vpp
    // whichever unit went in, since the model's conversions all end in the peak-to-peak amplitude.
    // The name in the first column also decides the unit of the input.
    struct amp_case {
        const char* what;
        int type;
        int load;
        int (cfg_bswv_main_t::*set)(unit_value_t);
        double in;
        int rc;
        double vpp;
    };
    // The model's own Vpp per Vrms for a sine, slightly above 2 * sqrt(2) = 2.828427. The textbook
    // value would not pass here, as the comparison allows only 1e-12.
    const double kSineCrest = 2.828854314002829;
    const double kMinAmpHz = 0.004 * HZ / (HZ + 50.0);  // the minimum scaled to the load
    // The dBm rows go through power: 10 dBm is 10 mW, which into 50 ohm is sqrt(0.01 * 50) =
    // 0.7071 Vrms, or about 2 Vpp for a sine. 0 dBm is 1 mW, into 600 ohm 0.7746 Vrms, or 1.549
    // Vpp for a pulse with its factor of 2. The refused rows expect the 4 Vpp set beforehand.
    const amp_case cases[] = {
        {"sine Vpp", CFG_WAVE_SINE, HZ, &cfg_bswv_main_t::set_amp, 3, 0, 3},
        {"sine 500 mVpp", CFG_WAVE_SINE, HZ, &cfg_bswv_main_t::set_amp, 500, 0, 0.5},
        {"sine Vrms", CFG_WAVE_SINE, HZ, &cfg_bswv_main_t::set_amp_by_vrms, 1, 0, kSineCrest},
        {"ramp Vrms", CFG_WAVE_RAMP, HZ, &cfg_bswv_main_t::set_amp_by_vrms, 1, 0, 3.464001},
        {"square Vrms", CFG_WAVE_SQUARE, 50, &cfg_bswv_main_t::set_amp_by_vrms, 1, 0, 2},
        {"sine 10 dBm at 50", CFG_WAVE_SINE, 50, &cfg_bswv_main_t::set_amp_by_dbm, 10,
         0, std::sqrt(10 * 50 * 0.001) * kSineCrest},
        {"pulse 0 dBm at 600", CFG_WAVE_PULSE, 600, &cfg_bswv_main_t::set_amp_by_dbm, 0,
         0, std::sqrt(600 * 0.001) * 2},
        {"dBm at high impedance", CFG_WAVE_SINE, HZ, &cfg_bswv_main_t::set_amp_by_dbm, 10, RESULT_REFUSED, 4},
        {"noise Vrms", CFG_WAVE_NOISE, HZ, &cfg_bswv_main_t::set_amp_by_vrms, 1, RESULT_REFUSED, 4},
        {"dc dBm", CFG_WAVE_DC, 50, &cfg_bswv_main_t::set_amp_by_dbm, 1, RESULT_REFUSED, 4},
        {"arb Vrms", CFG_WAVE_ARB, HZ, &cfg_bswv_main_t::set_amp_by_vrms, 1, RESULT_REFUSED, 4},
        {"above the table", CFG_WAVE_SINE, HZ, &cfg_bswv_main_t::set_amp, 30, RESULT_ABOVE_MAX, 20},
        {"below the minimum", CFG_WAVE_SINE, HZ, &cfg_bswv_main_t::set_amp, 0.001, RESULT_BELOW_MIN, kMinAmpHz},
    };
    for (const amp_case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        ch0()->set_wave_type(c.type);
        int load = c.load;
        ch0()->set_load(&load);
        // Comes after the load, because a load change rescales the amplitude: set earlier, the 4
        // would be 2 at 50 ohm and the refused rows would not find it unchanged.
        ch0()->set_amp(uv(4));
        int unit = std::string(c.what).find("mVpp") != std::string::npos ? UNIT_CODE_MILLI : UNIT_CODE_BASE;
        EXPECT_EQ((ch0()->*c.set)(uv(c.in, unit)), c.rc);
        EXPECT_NEAR(read([](unit_value_t* v) { return ch0()->get_amp(v); }), c.vpp, 1e-12);
    }

    // Reading back in the other units.
    ch0()->set_wave_type(CFG_WAVE_SQUARE);
    // The load is still high impedance from the last row. A square's Vrms is half its Vpp, so 4
    // Vpp reads as 2.
    ch0()->set_amp(uv(4));
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_amp_by_vrms(v); }), 2);
    unit_value_t v{};
    EXPECT_EQ(ch0()->get_amp_by_dbm(&v), RESULT_REFUSED);  // high impedance
    int load = 50;
    ch0()->set_load(&load);  // 4 Vpp become 2
    // 2 Vpp of a square is 1 Vrms, and 1 V squared over 50 ohm is 20 mW, which is 13.01 dBm.
    EXPECT_NEAR(read([](unit_value_t* out) { return ch0()->get_amp_by_dbm(out); }), 10 * std::log10(1 * 1000.0 / 50),
                1e-12);
}

TEST_F(BswvModel, LoadRescalesAmplitudeOffsetAndHarmonics)
{
    // These values are entered at high impedance. At 50 ohm the divider 50 / (50 + 50) halves
    // amplitude, offset and harmonic together, and the way back to high impedance restores
    // amplitude and offset exactly, without a rounding loss.
    ch0()->set_amp(uv(4));
    ch0()->set_offset(uv(1));
    ch0()->set_harmonic_amp(uv(2));  // order 2
    int load = 50;
    EXPECT_EQ(ch0()->set_load(&load), RESULT_OK);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_amp(v); }), 2);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_offset(v); }), 0.5);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_harmonic_amp(v); }), 1);
    load = HZ;
    ch0()->set_load(&load);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_amp(v); }), 4);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_offset(v); }), 1);
    load = 75;
    ch0()->set_load(&load);
    // From high impedance to 75 ohm: 4 * 75 / 125 = 2.4, times 1000050 / 1000000 to take the
    // high-impedance divider out again = 2.40012, rounded to four decimals = 2.4001.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_amp(v); }),
                     std::round(4 * 75.0 / 125 * 1000050 / 1000000 * 10000) / 10000);

    // The setter takes a pointer because it writes the accepted load back to the caller. Between
    // 100000 and the high-impedance code there are no valid loads: 999999 falls to 100000, while
    // 2000000, above the code, ends at high impedance.
    struct load_case {
        int in;
        int rc;
        int stored;
    };
    for (const load_case& c : {load_case{200000, RESULT_ABOVE_MAX, 100000}, load_case{10, RESULT_BELOW_MIN, 50},
                               load_case{49, RESULT_BELOW_MIN, 50}, load_case{50, RESULT_OK, 50},
                               load_case{100000, RESULT_OK, 100000}, load_case{999999, RESULT_ABOVE_MAX, 100000},
                               load_case{HZ, RESULT_OK, HZ}, load_case{2000000, RESULT_ABOVE_MAX, HZ}}) {
        SCOPED_TRACE(c.in);
        // A copy, since the row is const and the call overwrites its argument.
        int v = c.in;
        EXPECT_EQ(ch0()->set_load(&v), c.rc);
        EXPECT_EQ(v, c.stored);
        EXPECT_EQ(ch0()->get_load(), c.stored);
    }
}

TEST_F(BswvModel, LevelsDeriveAmplitudeAndOffset)
{
    // The start is 4 Vpp around 0, so the levels are 2 and -2. Raising the high one to 3 gives an
    // amplitude of 3 - (-2) = 5 and an offset of (3 - 2) / 2 = 0.5.
    EXPECT_EQ(ch0()->set_hlevel(uv(3)), RESULT_OK);  // low stays -2
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_amp(v); }), 5);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_offset(v); }), 0.5);
    // Now the high level is the one held: 3 and -1 make 4 Vpp around 1.
    EXPECT_EQ(ch0()->set_llevel(uv(-1)), RESULT_OK);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_hlevel(v); }), 3);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_llevel(v); }), -1);
    // A high level below the low one is raised to low + the minimum amplitude.
    EXPECT_EQ(ch0()->set_hlevel(uv(-5)), RESULT_BELOW_MIN);
    // The low level holds at -1 and the minimum amplitude is about 0.0039998 V at this load, so
    // the high level ends near -0.996 and not at the -5 asked for.
    EXPECT_NEAR(read([](unit_value_t* v) { return ch0()->get_hlevel(v); }), -1 + 0.004 * HZ / (HZ + 50.0), 1e-12);
    // The dc type has its own level, read and set through the offset.
    ch0()->set_wave_type(CFG_WAVE_DC);
    EXPECT_EQ(ch0()->set_offset(uv(12)), RESULT_ABOVE_MAX);
    // The limit is the dc range of -8 to 10 V, and the level is cut to its upper end.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_offset(v); }), 10);
}

// --- phase ----------------------------------------------------------------------

TEST_F(BswvModel, PhaseWrapsAndWritesOnlyThePhaseRegister)
{
    output_on();
    EXPECT_EQ(ch0()->set_phase(uv(370)), 0);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_phase(v); }), 10);
    // A phase change alone is sent through the phase register; outputting the whole wave for it
    // would show up as a call starting with "output_".
    EXPECT_EQ(calls_named("output_"), 0);
    EXPECT_EQ(calls_named("set_phase"), 1);
    commit();
    EXPECT_NEAR(sim_fpga().channel_state(0).phase, 10, 0.01);
    EXPECT_EQ(ch0()->set_phase(uv(-370)), 0);
    // The sign is kept when wrapping: -370 becomes -10 and not 350.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_phase(v); }), -10);
    EXPECT_EQ(ch0()->set_phase(uv(-0.0)), 0);
    unit_value_t p{};
    ch0()->get_phase(&p);
    // Negative zero compares equal to zero, so a normal comparison would not notice it. Only the
    // sign bit tells the two apart, and it would show as "-0.000000" in the settings file.
    EXPECT_FALSE(std::signbit(p.value));
    // With a run mode on the whole wave goes out.
    wv0()->set_wave_switch(CFG_WAVE_SWITCH_SWEEP);
    // Starting the sweep may output the wave itself; the next check has to find the call made by
    // the phase set.
    sim_fpga().clear_logs();
    ch0()->set_phase(uv(45));
    EXPECT_EQ(last_call("output_sine", 0)["phase"], 45);
}

// --- square, ramp, pulse --------------------------------------------------------

TEST_F(BswvModel, PulseWidthDutyAndDelayRules)
{
    ch0()->set_wave_type(CFG_WAVE_PULSE);
    ASSERT_EQ(ch0()->set_pulse_width(uv(200, UNIT_CODE_MICRO)), RESULT_OK);
    // The initial frequency is 1 kHz, so 200 us of a 1 ms period is 20 %.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_pulse_duty(v); }), 20);
    // Width held (mode 0): 2 kHz gives 40 %.
    ch0()->set_frq(uv(2000));
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_pulse_width(v); }), 0.0002);
    // The period is now 500 us and the 200 us width has not moved, so the duty is the derived
    // value.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_pulse_duty(v); }), 40);
    // Duty held (mode 1): 4 kHz halves the width.
    EXPECT_EQ(ch0()->set_pulse_duty_width_mode(1), RESULT_OK);
    ch0()->set_frq(uv(4000));
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_pulse_duty(v); }), 40);
    // 40 % of the 250 us period. In this mode the width is the derived value and follows the
    // frequency.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_pulse_width(v); }), 0.0001);
    EXPECT_EQ(ch0()->set_pulse_duty(uv(25)), RESULT_OK);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_pulse_width(v); }), 0.0000625);
    // Edges: rise clamped to the fixture's 4 ns minimum.
    EXPECT_EQ(ch0()->set_pulse_rise(uv(1, UNIT_CODE_NANO)), RESULT_BELOW_MIN);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_pulse_rise(v); }), 4e-9);

    // Back to a 1 ms period for the delay checks. Delay and phase are two views of one setting,
    // with opposite signs: phase = -360 * delay / T, so T / 4 is -90 degrees and a phase of 90 is
    // a delay of -T / 4.
    ch0()->set_frq(uv(1000));
    const double T = 0.001;
    EXPECT_EQ(ch0()->set_pulse_delay(uv(T / 4)), RESULT_OK);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_phase(v); }), -90);
    EXPECT_EQ(ch0()->set_phase(uv(90)), 0);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_pulse_delay(v); }), -T / 4);
    EXPECT_EQ(ch0()->set_pulse_delay(uv(1.5 * T)), RESULT_ABOVE_MAX);
    // One whole period: the phase wraps to 0 but the delay stays on its limit.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_pulse_delay(v); }), T);
}

TEST_F(BswvModel, SquareDutyAndRampSymmetryClamp)
{
    ch0()->set_wave_type(CFG_WAVE_SQUARE);
    EXPECT_EQ(ch0()->set_square_duty(uv(30)), RESULT_OK);
    EXPECT_EQ(ch0()->set_square_duty(uv(100)), RESULT_ABOVE_MAX);
    double max = read([](unit_value_t* v) { return ch0()->get_square_duty(v); });
    // The exact limit depends on the limit data, so the test only brackets it. A square can't
    // reach 100 %, while the ramp symmetry below may.
    EXPECT_LT(max, 100);
    EXPECT_GT(max, 99);
    ch0()->set_wave_type(CFG_WAVE_RAMP);
    EXPECT_EQ(ch0()->set_sym(uv(120)), RESULT_ABOVE_MAX);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_sym(v); }), 100);
}

// --- noise and arbitrary --------------------------------------------------------

TEST_F(BswvModel, NoiseDeviationMeanAndBandwidth)
{
    // Deviation and amplitude are tied by this ratio: deviation = amplitude * r. The driver owns
    // it, so the test asks for it and does not write down a number.
    double r = drv_if_t::get_instance().get_noise_stdev_ratio();
    EXPECT_EQ(ch0()->set_noise_bandwidth_switch(1), RESULT_OK);
    // Switching the bandwidth limit on has also changed the wave type, which was sine until now;
    // no set_wave_type call is needed.
    EXPECT_EQ(ch0()->get_wave_type(), CFG_WAVE_NOISE);
    EXPECT_EQ(ch0()->get_noise_bandwidth_switch(), 1);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_noise_bandwidth(v); }), 1.2e8);
    EXPECT_EQ(ch0()->set_noise_bandwidth(uv(1e7)), RESULT_BELOW_MIN);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_noise_bandwidth(v); }), 2e7);
    EXPECT_EQ(ch0()->set_noise_stdev(uv(0.1)), 0);
    // The model stores the amplitude 0.1 / r, and the deviation is worked out from it again when
    // read.
    EXPECT_NEAR(read([](unit_value_t* v) { return ch0()->get_amp(v); }), 0.1 / r, 1e-9);
    EXPECT_NEAR(read([](unit_value_t* v) { return ch0()->get_noise_stdev(v); }), 0.1, 1e-12);
    EXPECT_EQ(ch0()->set_noise_mean(uv(0.5)), RESULT_OK);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_noise_mean(v); }), 0.5);
}

TEST_F(BswvModel, SampexRateClampsAndRunModesRefuseIt)
{
    ch0()->set_wave_type(CFG_WAVE_ARB);
    // Non-negative means success here, so the check is not against RESULT_OK. The number of points
    // of the chosen wave ties rate and frequency together in the rest of the test.
    ASSERT_GE(ch0()->set_arb_current_wave(2), 0);
    EXPECT_EQ(ch0()->get_arb_current_wave(), 2);
    double points = ch0()->get_arb_current_wave_points();
    ASSERT_GT(points, 0);
    EXPECT_EQ(ch0()->set_arb_mode(1), RESULT_OK);
    EXPECT_EQ(ch0()->set_arb_sample_rate(uv(1e9)), RESULT_ABOVE_MAX);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_arb_sample_rate(v); }), 7.5e7);
    // In Sampex mode the rate leads and the frequency is rate / points: with 16384 points, 75
    // MSa/s gives about 4578 Hz.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_frq(v); }), 7.5e7 / points);
    // A frequency in Sampex mode sets the rate.
    EXPECT_EQ(ch0()->set_frq(uv(1000)), 0);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_arb_sample_rate(v); }), 1000 * points);

    output_on();
    wv0()->set_wave_switch(CFG_WAVE_SWITCH_SWEEP);
    // With a sweep running, Sampex is refused but DDS (mode 0) is still accepted, so the mode can
    // be left at any time.
    EXPECT_EQ(ch0()->set_arb_mode(1), RESULT_REFUSED);
    EXPECT_EQ(ch0()->set_arb_mode(0), RESULT_OK);
    wv0()->set_wave_switch(CFG_WAVE_SWITCH_NONE);
    ASSERT_EQ(ch0()->set_arb_mode(1), RESULT_OK);
    EXPECT_EQ(last_call("output_arb", 0)["mode"], 1);
    // A sweep started later: the next output goes in DDS mode, which stays.
    wv0()->set_wave_switch(CFG_WAVE_SWITCH_SWEEP);
    ch0()->set_amp(uv(2));
    EXPECT_EQ(last_call("output_arb", 0)["mode"], 0);
    // The switch to DDS is made in the model's own setting and not just in the record sent to the
    // driver, so it outlasts the sweep.
    EXPECT_EQ(ch0()->get_arb_mode(), 0);
}

TEST_F(BswvModel, SampexFrequencyBelowTheFloorIsRaisedWithANotice)
{
    ch0()->set_wave_type(CFG_WAVE_ARB);
    ASSERT_GE(ch0()->set_arb_current_wave(2), 0);
    double points = ch0()->get_arb_current_wave_points();
    ch0()->set_arb_mode(1);
    EXPECT_EQ(ch0()->set_arb_sample_rate(uv(0.001)), RESULT_BELOW_MIN);  // 0.01 Sa/s at least
    // Counted after the rate set and before the reads, so the one extra notice belongs to the
    // raise seen there. The second read must not queue another.
    size_t notices = cfg_main_instance()->queued_info_count();
    // 0.01 / points lies below the 3 uHz floor: raised, and the UI is told.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_frq(v); }), 3e-6);
    // The rate is pulled up along with the frequency so that the two still agree: 3e-6 times the
    // number of points.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_arb_sample_rate(v); }), 3e-6 * points);
    EXPECT_EQ(cfg_main_instance()->queued_info_count(), notices + 1);
    EXPECT_EQ(ch0()->set_frq(uv(1e-9)), RESULT_BELOW_MIN);
}

TEST_F(BswvModel, PhaseCouplingOnAPulseOutputsTheWholeWaveOnce)
{
    ch0()->set_wave_type(CFG_WAVE_PULSE);
    output_on();
    // Without phase coupling the delay's phase goes to the phase register.
    ch0()->set_frq(uv(2000));
    EXPECT_EQ(calls_named("set_phase"), 1);
    // With it, the re-check's phase set outputs the whole wave instead; the
    // coupled channel's phase set (its output off here) comes first and
    // takes it...
    cfg_main_get_coupling()->set_switch(2, 1);
    sim_fpga().clear_logs();
    // Taken right after the logs were cleared, so it is 0 and the check below asks for at least
    // one pulse output on channel 0.
    int pulses_before = calls_named("output_pulse", 0);
    ch0()->set_frq(uv(3000));
    EXPECT_GT(calls_named("output_pulse", 0), pulses_before);
    // ...and the flag is spent: the next phase set writes the register only.
    sim_fpga().clear_logs();
    ch0()->set_phase(uv(10));
    // Had the request for a whole output stayed pending, this set would have sent output_pulse and
    // not the register write.
    EXPECT_EQ(calls_named("set_phase", 0), 1);
    EXPECT_EQ(calls_named("output_"), 0);
}

TEST_F(BswvModel, UserWaveSideCarAppliesUnlessOnTheUsbStick)
{
    // 2000 bytes make 1000 points of two bytes. Just the second byte of a pair is filled, with an
    // even number from 0 to 126, so its top bit stays clear.
    std::string wave(2000, '\0');
    for (size_t i = 0; i < wave.size(); i += 2) {
        wave[i + 1] = static_cast<char>(i % 128);
    }
    // The four values all differ from the initial settings (1000 Hz, 4 Vpp, offset 0, phase 0), so
    // it is visible whether the side-car was applied.
    const char* info =
        "<?xml version=\"1.0\"?>\n<bin_info_root><frq>2500</frq><amp>1.5</amp><offset>0.25</offset>"
        "<phase>45</phase></bin_info_root>\n";
    const std::string usb = plat_product_path("/usr/bin/valdora/usr/mass_storage/U-disk0/");
    plat_make_dirs(g_app + "usr/usr");
    plat_make_dirs(usb);
    // The same pair of files goes into both folders, leaving the location as the only thing that
    // can make the results differ.
    for (const std::string& dir : {g_app + "usr/usr/", usb}) {
        vek_test::write_file(dir + "w1.bin", wave);
        vek_test::write_file(dir + "w1.info", info);
    }
    ch0()->set_wave_type(CFG_WAVE_ARB);
    EXPECT_GE(ch0()->set_arb_file_with_info(usb + "w1.bin"), 0);
    EXPECT_EQ(ch0()->get_arb_file(), usb + "w1.bin");
    // The wave was taken but its side-car was not: 1.5 would be the amplitude from the file.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_amp(v); }), 4);

    // Taking a wave from the stick copies it into the local folder without a
    // side-car; the local side-car is written again for the next step.
    vek_test::write_file(g_app + "usr/usr/w1.info", info);
    EXPECT_GE(ch0()->set_arb_file_with_info(g_app + "usr/usr/w1.bin"), 0);
    EXPECT_EQ(ch0()->get_arb_current_wave_points(), 1000);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_amp(v); }), 1.5);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_frq(v); }), 2500);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_offset(v); }), 0.25);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_phase(v); }), 45);
    // The side-car goes with its wave.
    EXPECT_EQ(ch0()->delete_arb_info_file(g_app + "usr/usr/w1.bin"), static_cast<int>(g_app.size() + 10));
    // The return value checked above is the index of the dot in the path: "usr/usr/w1" adds 10
    // characters to the application directory. A name without a dot has no such index and gives
    // -1.
    EXPECT_NE(::access((g_app + "usr/usr/w1.info").c_str(), F_OK), 0);
    EXPECT_EQ(ch0()->delete_arb_info_file("no_extension"), -1);
}

// --- output layer ---------------------------------------------------------------

TEST_F(BswvModel, NothingReachesTheFpgaWhileTheOutputIsOff)
{
    // With the output off the sets still change the model, across two wave types, and only the
    // sending is held back.
    ch0()->set_frq(uv(2500));
    ch0()->set_amp(uv(3));
    ch0()->set_phase(uv(30));
    ch0()->set_wave_type(CFG_WAVE_SQUARE);
    ch0()->set_square_duty(uv(25));
    EXPECT_EQ(calls_named("output_"), 0);
    EXPECT_EQ(calls_named("set_phase"), 0);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_frq(v); }), 2500);
    // Switched on, the current settings go out.
    wv0()->set_ch_switch(1);
    // The record is built from the model at the moment of switching on, so it holds the last value
    // of each setting although they were made one by one and partly under another wave type.
    std::map<std::string, double> r = last_call("output_square", 0);
    EXPECT_EQ(r["f"], 2500);
    EXPECT_EQ(r["amp"], 3);
    EXPECT_EQ(r["phase"], 30);
    EXPECT_EQ(r["duty"], 25);
    expect_rel(sim_fpga().channel_state(0).frequency, 2500, 1e-4);
}

TEST_F(BswvModel, EachWaveTypeHandsItsRecordToTheDriver)
{
    output_on();
    ch0()->set_frq(uv(2000));
    ch0()->set_amp(uv(3));
    ch0()->set_offset(uv(0.5));
    ch0()->set_phase(uv(20));
    int load = 600;
    ch0()->set_load(&load);  // 3 Vpp, 0.5 V become x 600/650 x 1050/1000e3 x 1e6 ...
    // Read back instead of computed, because the point here is that the driver gets what the model
    // reports; the load arithmetic has its own test.
    double a = read([](unit_value_t* v) { return ch0()->get_amp(v); });
    double o = read([](unit_value_t* v) { return ch0()->get_offset(v); });

    struct record_case {
        int type;
        const char* op;
        std::map<std::string, double> fields;
    };
    // The arb rate stays at 16384000 although the frequency was doubled to 2000: in DDS mode the
    // rate does not follow it. The noise record carries the bandwidth even with its switch at 0.
    const record_case cases[] = {
        {CFG_WAVE_SINE, "output_sine", {{"f", 2000}, {"amp", a}, {"offset", o}, {"phase", 20}, {"load", 600},
                                         {"harmonic", 0}, {"reload", 1}}},
        {CFG_WAVE_SQUARE, "output_square", {{"f", 2000}, {"amp", a}, {"offset", o}, {"phase", 20}, {"duty", 50},
                                             {"load", 600}, {"reload", 1}}},
        {CFG_WAVE_RAMP, "output_ramp", {{"f", 2000}, {"amp", a}, {"offset", o}, {"phase", 20}, {"symmetry", 50},
                                         {"load", 600}, {"reload", 1}}},
        {CFG_WAVE_NOISE, "output_noise", {{"amp", a}, {"offset", o}, {"band_switch", 0}, {"bandwidth", 1.2e8},
                                           {"load", 600}, {"reload", 1}}},
        {CFG_WAVE_ARB, "output_arb", {{"f", 2000}, {"amp", a}, {"offset", o}, {"phase", 20}, {"load", 600},
                                       {"srate", 16384000}, {"mode", 0}, {"reload", 1}}},
        // Last: a pulse takes its phase from its delay (0 here).
        {CFG_WAVE_PULSE, "output_pulse", {{"f", 2000}, {"amp", a}, {"offset", o}, {"width", 0.0002},
                                           {"rise", 6e-9}, {"fall", 6e-9}, {"load", 600}, {"reload", 1}}},
    };
    for (const record_case& c : cases) {
        SCOPED_TRACE(c.op);
        // Cleared before the type change, since that change alone has to send the complete record.
        sim_fpga().clear_logs();
        ch0()->set_wave_type(c.type);
        std::map<std::string, double> r = last_call(c.op, 0);
        ASSERT_FALSE(r.empty());
        for (const auto& [key, value] : c.fields) {
            SCOPED_TRACE(key);
            // Needed because [] would create a missing key with the value 0, and fields expected
            // to be 0, such as "harmonic" and "mode", would then pass without being sent.
            ASSERT_TRUE(r.count(key));
            expect_rel(r[key], value);
        }
        EXPECT_EQ(sim_fpga().channel_state(0).wave_type, std::string(c.op).substr(7));
    }
    // The dc record: its level, the load and amplitude 0 without combining.
    ch0()->set_wave_type(CFG_WAVE_DC);
    ch0()->set_offset(uv(1.5));
    std::map<std::string, double> r = last_call("output_dc", 0);
    EXPECT_EQ(r["offset"], 1.5);
    EXPECT_EQ(r["amp"], 0);
    EXPECT_EQ(r["load"], 600);
    commit();
    EXPECT_EQ(sim_fpga().channel_state(0).wave_type, "dc");
}

// --- harmonics ------------------------------------------------------------------

TEST_F(BswvModel, HarmonicOrderFollowsTheTypeAndTheBandwidth)
{
    // Low enough that the bandwidth sets no limit: the tenth harmonic is at 10 MHz, far below 120
    // MHz.
    ch0()->set_frq(uv(1e6));
    EXPECT_EQ(ch0()->set_harmonic_order(3), RESULT_OK);  // even: 2 -> 3 steps up to 4
    EXPECT_EQ(ch0()->get_harmonic_order(), 4);
    ch0()->set_harmonic_order(6);
    EXPECT_EQ(ch0()->set_harmonic_order(5), RESULT_OK);  // stepping down
    EXPECT_EQ(ch0()->get_harmonic_order(), 4);
    EXPECT_EQ(ch0()->set_harmonic_order(12), RESULT_ABOVE_MAX);
    // 10 is the highest order and also even, so clamping 12 needs no further step.
    EXPECT_EQ(ch0()->get_harmonic_order(), 10);
    ch0()->set_harmonic_type(2);
    // Type 2 allows all orders, so 4 is kept as given until the change to odd orders moves it.
    ch0()->set_harmonic_order(4);
    EXPECT_EQ(ch0()->set_harmonic_type(1), RESULT_OK);  // all -> odd: 4 becomes 5
    EXPECT_EQ(ch0()->get_harmonic_order(), 5);
    // At 20 MHz only orders up to 6 fit 120 MHz; odd orders: 5.
    ch0()->set_frq(uv(2e7));
    EXPECT_EQ(ch0()->set_harmonic_order(9), RESULT_ABOVE_MAX);
    // Order 5 is at 100 MHz. Order 6 would just fit at 120 MHz but is not odd, and 7 would already
    // be at 140 MHz.
    EXPECT_EQ(ch0()->get_harmonic_order(), 5);
}

TEST_F(BswvModel, HarmonicDbcRules)
{
    ch0()->set_amp(uv(4));
    EXPECT_EQ(ch0()->set_harmonic_amp(uv(4)), RESULT_OK);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_harmonic_dbc(v); }), 0);
    EXPECT_EQ(ch0()->set_harmonic_dbc(uv(-20)), RESULT_OK);
    // dBc is a voltage ratio to the channel amplitude: 4 * 10^(-20 / 20) = 0.4. At 0 dBc the
    // harmonic is as large as the fundamental, which is also its upper limit.
    EXPECT_NEAR(read([](unit_value_t* v) { return ch0()->get_harmonic_amp(v); }), 0.4, 1e-12);
    EXPECT_EQ(ch0()->set_harmonic_dbc(uv(3)), RESULT_ABOVE_MAX);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_harmonic_amp(v); }), 4);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_harmonic_dbc(v); }), 0);
    EXPECT_EQ(ch0()->set_harmonic_dbc(uv(-90)), RESULT_BELOW_MIN);
    // The floor of -80 dBc means no harmonic at all: the amplitude becomes 0 and not the 0.0004 V
    // that the formula would give.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_harmonic_amp(v); }), 0);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_harmonic_dbc(v); }), -80);
    EXPECT_EQ(ch0()->set_harmonic_amp(uv(5)), RESULT_ABOVE_MAX);  // at most the channel amplitude
    EXPECT_EQ(ch0()->set_harmonic_amp(uv(0)), RESULT_OK);
    // The logarithm of a zero amplitude would be minus infinity; the floor is reported in its
    // place.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_harmonic_dbc(v); }), -80);
    // Unlike the channel phase, the harmonic phase is clamped and not wrapped: 400 gives 360 and
    // not 40.
    EXPECT_EQ(ch0()->set_harmonic_phase(uv(400)), RESULT_ABOVE_MAX);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_harmonic_phase(v); }), 360);
    // The fundamental halves: the harmonics keep their dBc.
    ch0()->set_harmonic_dbc(uv(-6));
    ch0()->set_harmonic_switch(1);
    // About 2.005 V, from 4 * 10^(-6 / 20).
    double h = read([](unit_value_t* v) { return ch0()->get_harmonic_amp(v); });
    ch0()->set_amp(uv(2));
    EXPECT_NEAR(read([](unit_value_t* v) { return ch0()->get_harmonic_amp(v); }), h / 2, 1e-12);
    std::map<int, double> amps{{2, 99}};
    ch0()->get_harmonic_amp_parameter(&amps);
    // Orders 2 to 10 make nine entries, the caller's own key 2 among them.
    EXPECT_EQ(amps.size(), 9u);
    EXPECT_EQ(amps[2], 99);  // the caller's keys stay
}

TEST_F(BswvModel, HarmonicSamplesReachTheWaveMemoryAndRaiseTheAmplitude)
{
    output_on();
    ch0()->set_amp(uv(4));
    ch0()->set_harmonic_amp(uv(4));  // order 2 at 0 dBc
    ch0()->set_harmonic_switch(1);
    commit();
    // Fundamental and harmonic together exceed the range of the samples, so the sum is shrunk by
    // this factor. Two equal sines peak at no more than twice one of them, so the factor can't
    // fall much below 0.5.
    double scale = ch0()->get_harmonic_scale();
    EXPECT_LT(scale, 1.0);
    EXPECT_GT(scale, 0.4);
    std::map<std::string, double> r = last_call("output_sine", 0);
    EXPECT_EQ(r["harmonic"], 1);
    // The amplitude sent is raised by the same factor that the samples were shrunk by, which keeps
    // the fundamental at 4 Vpp on the output.
    expect_rel(r["amp"], 4 / scale);
    std::vector<int16_t> samples;
    EXPECT_EQ(ch0()->get_current_wave_data(&samples), 0);
    std::vector<int16_t> sine;
    drv_if_t::get_instance().get_wave_data(0, &sine, 0);
    // The plain sine from the driver serves as the reference: same length, different content. It
    // shows that the harmonic is really in the samples and not just flagged in the record.
    ASSERT_EQ(samples.size(), sine.size());
    EXPECT_NE(samples, sine);
    // The samples are put through at_dac for the selected series before the comparison with what
    // the FPGA holds.
    EXPECT_EQ(sim_fpga().channel_state(0).samples, drv_test::at_dac(samples, DRV_SERIES_TOVAN));

    // Odd harmonics: above 120/3 MHz the frequency is clamped.
    ch0()->set_harmonic_type(1);
    EXPECT_EQ(ch0()->set_frq(uv(5e7)), RESULT_ABOVE_MAX);
    // The lowest odd harmonic is the third, and 3 * 40 MHz = 120 MHz is the bandwidth, so this
    // limit comes before the sine's own 120 MHz.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_frq(v); }), 4e7);
    // Square, pulse and dc have no samples.
    ch0()->set_wave_type(CFG_WAVE_PULSE);
    EXPECT_EQ(ch0()->get_current_wave_data(&samples), RESULT_INVALID_PARAM);
}

TEST(WaveSampleMath, RescaleToFullScale)
{
    wave_sample_math_t math;
    // The first two samples are at full scale with both signs, so adding the vector to itself must
    // overflow 16 bits unless it is scaled down.
    std::vector<int16_t> a = {32767, -32767, 100};
    double base = 2;
    // A copy of itself at the full weight: peak 65534, factor 0.5.
    EXPECT_DOUBLE_EQ(math.add_scaled(a, base, a, 2), 0.5);
    EXPECT_EQ(a, (std::vector<int16_t>{32767, -32767, 100}));
    // The base is passed by reference and has doubled while the samples kept their numbers: a
    // count now stands for twice as much.
    EXPECT_DOUBLE_EQ(base, 4);
    std::vector<int16_t> b = {32766, 0};
    std::vector<int16_t> zero = {0, 0};
    base = 1;
    EXPECT_EQ(math.find_peak(b, base, zero, 1), 32766);
    // A peak within full scale is left alone, not stretched to fill it, and the sign of the peak
    // does not matter.
    EXPECT_DOUBLE_EQ(math.rescale_factor(32766), 1.0);
    EXPECT_DOUBLE_EQ(math.rescale_factor(-32767), 1.0);
    // Different lengths or no weight change nothing.
    EXPECT_DOUBLE_EQ(math.add_scaled(b, base, a, 1), 1.0);
    EXPECT_DOUBLE_EQ(math.add_scaled(b, base, zero, 0), 1.0);
    // Both refused additions have left the samples as they were, so a factor of 1.0 means there is
    // nothing to correct.
    EXPECT_EQ(b, (std::vector<int16_t>{32766, 0}));
}

// --- settings keys --------------------------------------------------------------

TEST_F(BswvModel, SaveWritesTheKeysAndLoadChecksTheirDomain)
{
    // Relative to the application directory: the model is given the path as it is, while the test
    // puts g_app in front to read the file directly.
    const std::string file = "usr/config/bswv_test.xml";
    // Two values that are awkward as text: a zero harmonic, whose dBc would be minus infinity, and
    // a negative zero phase. They must appear as -80.000000 and 0.000000.
    ch0()->set_harmonic_amp(uv(0));
    ch0()->set_phase(uv(-0.0));
    ch0()->save(file);
    // Goes into the same file under its own ch_1 section, so the second save must not remove what
    // the first one wrote.
    cfg_main_get_bswv(1)->save(file);
    std::string text = vek_test::read_file(g_app + file);
    // Two number formats occur. Frequencies and amplitudes have six decimals, while pulse times
    // use the short form, since 6e-09 with six decimals would be stored as zero.
    for (const char* expected :
         {"<wave_type>sine</wave_type>", "<frq>1000.000000</frq>", "<amp>4.000000</amp>",
          "<phase>0.000000</phase>", "<square_duty>50</square_duty>", "<pulse_width>0.0002</pulse_width>",
          "<pulse_rise>6e-09</pulse_rise>", "<load>1000000</load>", "<arb_type_node>2</arb_type_node>",
          "<sample_rate_node>16384000.000000</sample_rate_node>", "<harmonic_dbc_2_node>-80.000000</harmonic_dbc_2_node>",
          "<harmonic_phase_10_node>0.000000</harmonic_phase_10_node>", "<ch_1>"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected;
    }
    EXPECT_EQ(text.find("inf"), std::string::npos);

    // Changed values come back from the file.
    ch0()->set_harmonic_order(6);
    ch0()->set_wave_type(CFG_WAVE_PULSE);
    // More digits than the file keeps: it is saved as 1234.567890, and so 1234.56789 is what comes
    // back after the load.
    ch0()->set_frq(uv(1234.5678901));
    ch0()->set_pulse_width(uv(1.5e-5));
    int load = 50;
    ch0()->set_load(&load);
    ASSERT_GE(ch0()->set_arb_current_wave(5), 0);
    ch0()->save(file);
    text = vek_test::read_file(g_app + file);
    EXPECT_NE(text.find("<frq>1234.567890</frq>"), std::string::npos);
    EXPECT_NE(text.find("<pulse_width>1.5e-05</pulse_width>"), std::string::npos);
    // Puts the channel back to its initial settings, so the values found after the load can have
    // come only from the file.
    wv0()->init(0);
    ch0()->load(file);
    EXPECT_EQ(ch0()->get_wave_type(), CFG_WAVE_PULSE);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_frq(v); }), 1234.56789);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_pulse_width(v); }), 1.5e-5);
    EXPECT_EQ(ch0()->get_load(), 50);
    EXPECT_EQ(ch0()->get_harmonic_order(), 6);
    EXPECT_EQ(ch0()->get_arb_current_wave(), 5);
    // Loading changes the model alone while the output is off.
    EXPECT_EQ(calls_named("output_"), 0);

    // Values outside their domain leave the settings in force.
    struct bad_key {
        const char* key;
        const char* text;
    };
    // The keys cover different kinds of bad input: a wrong letter case, text that parses as a
    // number but is not finite, a negative load, and codes just outside their range, such as order
    // 11 where 10 is the highest.
    for (const bad_key& k : {bad_key{"wave_type:", "Sine"}, bad_key{"frq:", "nan"}, bad_key{"amp:", "inf"},
                             bad_key{"load:", "-50"}, bad_key{"arb_mode_node:", "7"},
                             bad_key{"harmonic_order_node:", "11"}, bad_key{"harmonic_switch_node:", "2"},
                             bad_key{"noise_bandwidth_switch:", "-1"}, bad_key{"sample_rate_node:", "0"}}) {
        cfg_lib_xml_t(file, "").set_node_and_content(std::string("ch_0:bswv:") + k.key, k.text);
    }
    // 3 is neither the initial 4 nor the 2 Vpp that the load change left in the saved settings, so
    // finding it after the load proves that the value in force was kept.
    ch0()->set_amp(uv(3));
    ch0()->load(file);
    EXPECT_EQ(ch0()->get_wave_type(), CFG_WAVE_PULSE);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_frq(v); }), 1234.56789);
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_amp(v); }), 3);
    EXPECT_EQ(ch0()->get_load(), 50);
    EXPECT_EQ(ch0()->get_arb_mode(), 0);
    EXPECT_EQ(ch0()->get_harmonic_order(), 6);
    EXPECT_EQ(ch0()->get_harmonic_switch(), 0);
    EXPECT_EQ(ch0()->get_noise_bandwidth_switch(), 0);
    // The rate of 0 was turned down as well; it would otherwise make a frequency of 0 in Sampex
    // mode.
    EXPECT_DOUBLE_EQ(read([](unit_value_t* v) { return ch0()->get_arb_sample_rate(v); }), 16384000);
}

}  // namespace
