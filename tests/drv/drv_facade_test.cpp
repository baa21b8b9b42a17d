// The driver facade's register and bit operations, the bring-up and the
// series choice, read back from the simulated FPGA.
#include <cmath>
#include <cstdio>
#include <functional>

#include "core/crc_lib.h"
#include "core/result.h"
#include "platform/fpga_regs.h"
#include "platform/sim/sim_plat.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/fpga/drv_version.h"
#include "tests/drv/drv_fixture.h"

namespace {

using drv_test::drv_fixture;
using drv_test::drv_series_fixture;

// Has no SetUp that brings the board up, so each test decides which files are on disk when
// init_hardware runs.
class BringUp : public drv_fixture {};

TEST_F(BringUp, LoadsTheShippedBitstreamAndSetsThePowerOnState)
{
    bring_up(DRV_SERIES_MIREL);
    sim_fpga_t& fpga = sim_fpga();
    EXPECT_TRUE(fpga.configured());
    std::string shipped = vek_test::read_file(file("config/fpga/fpga.bin"));
    std::vector<uint8_t> got = fpga.bitstream();
    // Compares the bytes the device received with the file on disk, so a truncated or altered
    // transfer fails even when the device reports itself configured.
    EXPECT_EQ(std::string(got.begin(), got.end()), shipped);

    // Both output gates closed, switches off, overload detection masked
    // while the protection is off; the power-on state has taken effect.
    EXPECT_EQ(fpga.reg(36) & 0x800, 0x800);
    // Register 68 is to channel 2 what register 36 is to channel 1. Bit 11 set means the gate is
    // closed.
    EXPECT_EQ(fpga.reg(68) & 0x800, 0x800);
    EXPECT_EQ(fpga.reg(158), DRV_OUTPUT_CTRL_OVERLOAD_MASKED);
    EXPECT_EQ(fpga.take_effect_count(), 1);
    EXPECT_FALSE(fpga.channel_state(0).gate_open);

    // The shipped design reports version 0x1234.
    EXPECT_EQ(drv().get_fpga_version_low(), 0x34);
    EXPECT_EQ(drv().get_fpga_version_mid(), 0x2);
    EXPECT_EQ(drv().get_fpga_version_high(), 0x1);
}

TEST_F(BringUp, RefusesABitstreamThatDoesNotMatchItsDigest)
{
    // The lambdas call file() only when they run, so each one damages the directory that is
    // current at that moment, not the one present when the table was built.
    struct {
        const char* what;
        std::function<void()> spoil;
    } cases[] = {
        {"changed bitstream", [&] { vek_test::write_file(file("config/fpga/fpga.bin"), "\xAA\x99\x55\x66\x00\x01"); }},
        {"missing digest", [&] { std::remove(file("config/fpga/fpga.md5").c_str()); }},
        {"missing bitstream", [&] { std::remove(file("config/fpga/fpga.bin").c_str()); }},
    };
    for (auto& c : cases) {
        // Each case needs an undamaged directory, because the case before it removed or overwrote
        // a file. The driver is pointed at the new path before the spoiling and the bring-up.
        dir_ = std::make_unique<vek_test::temp_app_dir>();
        plat_set_app_dir(dir_->path());
        c.spoil();
        // The device has to start unconfigured, or the checks below could see a configuration left
        // by an earlier load.
        sim_fpga().reset();
        drv_test::log_capture log;
        EXPECT_LT(drv().init_hardware(), 0) << c.what;
        EXPECT_FALSE(sim_fpga().configured()) << c.what;
        // A load count of 0 shows that the digest is checked before anything is sent to the
        // device, not after a load that then failed.
        EXPECT_EQ(sim_fpga().config_loads(), 0) << c.what;
        EXPECT_TRUE(log.contains("FPGA bitstream")) << c.what;
    }
}

TEST_F(BringUp, AFailingDeviceFailsTheBringUp)
{
    dir_ = std::make_unique<vek_test::temp_app_dir>();
    plat_set_app_dir(dir_->path());
    // A bitstream without the sync word, with a matching digest: the device
    // does not start it.
    std::string bad(64, '\xFF');
    vek_test::write_file(file("config/fpga/fpga.bin"), bad);
    // The digest is computed over the bad bytes so that the file check passes and the failure
    // comes from the device itself.
    md5_ctx_t ctx;
    unsigned char digest[16];
    md5_init(&ctx);
    md5_update(&ctx, bad.data(), bad.size());
    md5_final(digest, &ctx);
    // The digest file holds the 16 raw bytes, not hex text. The explicit length matters because a
    // digest may contain zero bytes, which would end a C string early.
    vek_test::write_file(file("config/fpga/fpga.md5"), std::string(reinterpret_cast<char*>(digest), 16));
    sim_fpga().reset();
    EXPECT_EQ(drv().init_hardware(), RESULT_REFUSED);
    EXPECT_FALSE(sim_fpga().configured());
}

TEST_P(drv_series_fixture, TakeEffectPulsesBit12AndKeepsTheOtherBits)
{
    // Sets bit 15 first so that the pulse has another bit to preserve; with an empty register the
    // test could not tell a read-modify-write from a plain write.
    drv().set_track_or_special_coupling(1);
    sim_fpga().clear_logs();
    // Bring-up has already taken effect once, so the count is compared with its earlier value and
    // not with 1.
    int before = sim_fpga().take_effect_count();
    EXPECT_EQ(drv().take_effect(), 1);
    std::vector<sim_fpga_write_t> log = sim_fpga().write_log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].reg, 10);
    EXPECT_EQ(log[0].value, 0x9000);  // bit 15 kept, bit 12 set
    EXPECT_EQ(log[1].reg, 10);
    EXPECT_EQ(log[1].value, 0x8000);  // bit 12 cleared
    EXPECT_EQ(log[0].op, "take_effect");
    EXPECT_EQ(sim_fpga().take_effect_count(), before + 1);
}

TEST_P(drv_series_fixture, TrackOrSpecialCouplingBitIsWrittenOnlyOnAChange)
{
    const struct {
        int on;
        uint16_t reg10;
        size_t writes;
    } steps[] = {{1, 0x8000, 1}, {1, 0x8000, 0}, {0, 0x0000, 1}, {1, 0x8000, 1}, {7, 0x0000, 1}, {0, 0x0000, 0}};
    for (const auto& s : steps) {
        sim_fpga().clear_logs();
        drv().set_track_or_special_coupling(s.on);
        EXPECT_EQ(sim_fpga().reg(10), s.reg10) << "on=" << s.on;
        EXPECT_EQ(sim_fpga().write_log().size(), s.writes) << "on=" << s.on;
    }
}

TEST_P(drv_series_fixture, OutputGateStateAndPolarityBits)
{
    sim_fpga_t& fpga = sim_fpga();
    // Other bits of the shared registers survive each read-modify-write.
    fpga.poke(36, 0x0243);
    fpga.poke(68, 0x0040);
    fpga.poke(80, 0xF0F7);
    fpga.poke(158, 0x0014);

    // The gate bit works in reverse: opening clears bit 11 and closing sets it. Here 0x0243
    // already has it clear and stays as it is, while closing channel 2 turns 0x0040 into 0x0840.
    drv().set_output_gate(0, 1);
    EXPECT_EQ(fpga.reg(36), 0x0243);
    drv().set_output_gate(1, 0);
    EXPECT_EQ(fpga.reg(68), 0x0840);
    drv().set_output_gate(1, 1);
    EXPECT_EQ(fpga.reg(68), 0x0040);

    // Switching on sets the channel's bit in register 158, so 0x0014 becomes 0x0016, and leaves
    // the gate of channel 2 open.
    drv().set_output_state(1, 1);
    EXPECT_EQ(fpga.reg(158), 0x0016);  // bit 1: channel 2's switch
    EXPECT_EQ(fpga.reg(68), 0x0040);
    // Switching off closes the gate through bit 11, 0x0243 becoming 0x0A43. Register 158 stays the
    // same here, since bit 0 had not been set yet.
    drv().set_output_state(0, 0);
    EXPECT_EQ(fpga.reg(36), 0x0A43);  // gate of channel 1 closed
    EXPECT_EQ(fpga.reg(158), 0x0016);
    // Switching on again does both halves: bit 0 goes on in register 158 and the closed gate is
    // reopened.
    drv().set_output_state(0, 1);
    EXPECT_EQ(fpga.reg(158), 0x0017);
    EXPECT_EQ(fpga.reg(36), 0x0243);
    EXPECT_EQ(drv_get_fpga()->output_state(0), 1);

    sim_fpga().clear_logs();
    // Channel 1 uses bit 3 and channel 2 uses bit 2, so the bit order is the reverse of the
    // channel order. The three calls take 0xF0F7 to 0xF0FF, 0xF0FB and 0xF0F3.
    EXPECT_EQ(drv().set_polarity(0, 0), 1);  // inverted: bit 3 set
    EXPECT_EQ(fpga.reg(80), 0xF0FF);
    EXPECT_EQ(drv().set_polarity(1, 1), 1);  // normal: bit 2 cleared
    EXPECT_EQ(fpga.reg(80), 0xF0FB);
    EXPECT_EQ(drv().set_polarity(0, 1), 1);
    EXPECT_EQ(fpga.reg(80), 0xF0F3);
    // One write per call, and none to any other register.
    EXPECT_EQ(drv_test::drv_fixture::written_regs(), (std::vector<int>{80, 80, 80}));

    drv().take_effect();
    sim_channel_state_t s0 = fpga.channel_state(0), s1 = fpga.channel_state(1);
    EXPECT_TRUE(s0.gate_open && s0.output_on && !s0.inverted);
    EXPECT_TRUE(s1.gate_open && s1.output_on && !s1.inverted);
}

TEST_P(drv_series_fixture, OverloadDetectActsOnlyWhileTheProtectionIsOn)
{
    sim_fpga_t& fpga = sim_fpga();
    drv().set_output_state(0, 1);
    // Bit 0 is the switch of channel 1 and bit 4 is the overload mask that bring-up leaves set.
    ASSERT_EQ(fpga.reg(158), 0x0011);
    sim_fpga().clear_logs();
    // While the protection is off, suspending and re-arming detection are accepted but must not
    // reach the register, or the second call would unmask an overload nobody asked to watch.
    drv().set_overload_detect(0);
    drv().set_overload_detect(1);
    EXPECT_TRUE(fpga.write_log().empty());
    EXPECT_EQ(fpga.reg(158), 0x0011);

    // Turning the protection on clears the mask at once, 0x0011 becoming 0x0001, with no separate
    // set_overload_detect call.
    drv().set_overload_protect(1);
    EXPECT_EQ(drv().get_overload_protect(), 1);
    EXPECT_EQ(fpga.reg(158), 0x0001);
    drv().set_overload_detect(0);
    EXPECT_EQ(fpga.reg(158), 0x0011);  // suspended: masked
    drv().set_overload_detect(1);
    EXPECT_EQ(fpga.reg(158), 0x0001);  // re-armed, output switch kept
    EXPECT_EQ(drv().get_overload_protect(), 1);

    // Another value stores "off" and leaves the register.
    drv().set_overload_protect(5);
    EXPECT_EQ(drv().get_overload_protect(), 0);
    EXPECT_EQ(fpga.reg(158), 0x0001);
}

TEST_P(drv_series_fixture, PhaseWritesOnlyThePhaseRegister)
{
    // A full turn is 65536 steps and the result wraps to 16 bits. So 90 gives 65536 / 4 = 16384,
    // -90 wraps to 65536 - 16384 = 49152, 360 wraps to 0, and 360 / 65536 degrees is exactly one
    // step.
    const std::pair<double, uint16_t> cases[] = {{90, 16384}, {-90, 49152}, {360, 0}, {450, 16384}, {0.0054931640625, 1}};
    for (const auto& c : cases) {
        sim_fpga().clear_logs();
        EXPECT_EQ(drv().set_phase(1, c.first), 1);
        // Register 67 is the phase register of channel 2. Nothing else is written, so the new
        // phase does not take effect by itself.
        EXPECT_EQ(drv_test::drv_fixture::written_regs(), std::vector<int>{67}) << c.first;
        EXPECT_EQ(sim_fpga().reg(67), c.second) << c.first;
    }
}

TEST_P(drv_series_fixture, InvalidChannelsAndValuesAreRefusedAndChangeNothing)
{
    // A snapshot of the whole register file, compared again after all the refused calls.
    std::vector<uint16_t> regs_before(DRV_REG_COUNT);
    for (int r = 0; r < DRV_REG_COUNT; ++r) {
        regs_before[static_cast<size_t>(r)] = sim_fpga().reg(r);
    }
    // The records themselves are valid, so the channel number is the only reason for a refusal in
    // the cases that use them.
    bswv_output_sine_t sine = drv_test::sine_record(1e3, 1, 0, 0);
    bswv_output_arb_t arb = drv_test::arb_record(1e3, 1, 0, 0);
    const bswv_output_square_t* null_square = nullptr;
    std::vector<int16_t> samples;
    const struct {
        const char* what;
        std::function<int()> call;
        // A null pointer has its own code, separate from a bad channel or value, and callers can
        // tell the two apart.
        int code;
    } cases[] = {
        {"gate ch 2", [] { return drv().set_output_gate(2, 1); }, RESULT_INVALID_PARAM},
        {"gate value", [] { return drv().set_output_gate(0, 3); }, RESULT_INVALID_PARAM},
        {"state ch -1", [] { return drv().set_output_state(-1, 1); }, RESULT_INVALID_PARAM},
        {"state ch -100", [] { return drv().set_output_state(-100, 1); }, RESULT_INVALID_PARAM},
        {"state value", [] { return drv().set_output_state(1, 2); }, RESULT_INVALID_PARAM},
        {"polarity ch", [] { return drv().set_polarity(2, 0); }, RESULT_INVALID_PARAM},
        {"polarity value", [] { return drv().set_polarity(0, -1); }, RESULT_INVALID_PARAM},
        {"phase ch", [] { return drv().set_phase(5, 10); }, RESULT_INVALID_PARAM},
        {"phase nan", [] { return drv().set_phase(0, NAN); }, RESULT_INVALID_PARAM},
        {"overload detect value", [] { return drv().set_overload_detect(2); }, RESULT_INVALID_PARAM},
        {"sine ch", [&] { return drv().output_sine(2, &sine); }, RESULT_INVALID_PARAM},
        {"arb ch", [&] { return drv().output_arb(-1, &arb); }, RESULT_INVALID_PARAM},
        {"null square", [&] { return drv().output_square(0, null_square); }, RESULT_NULL_POINTER},
        {"null dc", [] { return drv().output_dc(1, nullptr); }, RESULT_NULL_POINTER},
        {"arb id ch", [] { return drv().set_arb_wave_by_id(2, 39); }, RESULT_INVALID_PARAM},
        {"arb id unknown", [] { return drv().set_arb_wave_by_id(0, 31); }, RESULT_INVALID_PARAM},
        {"arb file ch", [] { return drv().set_arb_wave_by_file(3, "usr/usr/a.bin"); }, RESULT_INVALID_PARAM},
        {"select ch", [] { return drv_select_arb_wave(2, 3); }, RESULT_INVALID_PARAM},
        {"arb data ch", [&] { return drv().get_arb_wave_data(2, &samples); }, RESULT_INVALID_PARAM},
        {"arb data null", [] { return drv().get_arb_wave_data(0, nullptr); }, RESULT_NULL_POINTER},
        {"arb points ch", [] { return drv().get_arb_wave_points(-1); }, RESULT_INVALID_PARAM},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.call(), c.code) << c.what;
    }
    // The log and the registers are checked separately: rewriting a register with its old value
    // would pass the comparison below but still show up in the log.
    EXPECT_TRUE(sim_fpga().write_log().empty());
    for (int r = 0; r < DRV_REG_COUNT; ++r) {
        EXPECT_EQ(sim_fpga().reg(r), regs_before[static_cast<size_t>(r)]) << "register " << r;
    }
    // Channel 0 still has a full-length wave after the unknown id and the null request made on it.
    EXPECT_EQ(drv().get_arb_wave_points(0), 16384);
    // This call returns a frequency and has no room for an error code, so a bad channel answers
    // 0.0.
    EXPECT_EQ(drv().arb_srate_to_frequency(2, 1e6), 0.0);
}

TEST_P(drv_series_fixture, WaveStateTableKeepsRunModeAndFrequency)
{
    // The table is the driver's live one, not a snapshot: the output_sine call further down shows
    // up through this same pointer.
    drv_ch_wave_state_t* table = drv_get_ch_wave_state();
    EXPECT_EQ(table[0].run_mode, CFG_WAVE_SWITCH_NONE);
    cfg_wave_switch_t sweep = CFG_WAVE_SWITCH_SWEEP;
    EXPECT_EQ(drv_ch_wave_state_set_run_mode(table, 1, &sweep), 1);
    EXPECT_EQ(table[1].run_mode, CFG_WAVE_SWITCH_SWEEP);
    EXPECT_EQ(table[0].run_mode, CFG_WAVE_SWITCH_NONE);

    // A value outside the enumeration, to show that the mode is checked as well as the channel and
    // the pointer.
    cfg_wave_switch_t bad = static_cast<cfg_wave_switch_t>(7);
    EXPECT_EQ(drv_ch_wave_state_set_run_mode(table, 0, &bad), RESULT_INVALID_PARAM);
    EXPECT_EQ(drv_ch_wave_state_set_run_mode(table, 2, &sweep), RESULT_INVALID_PARAM);
    EXPECT_EQ(drv_ch_wave_state_set_run_mode(table, 0, nullptr), RESULT_NULL_POINTER);
    EXPECT_EQ(table[0].run_mode, CFG_WAVE_SWITCH_NONE);

    // Putting out a wave stores its frequency as given, without rounding to what the hardware can
    // produce, and only for the channel addressed.
    bswv_output_sine_t sine = drv_test::sine_record(12345.5, 1, 0, 0);
    drv().output_sine(1, &sine);
    EXPECT_DOUBLE_EQ(table[1].frequency, 12345.5);
    EXPECT_EQ(table[0].frequency, 0.0);
}

TEST_P(drv_series_fixture, JournalShowsTheFacadeCallsInOrder)
{
    // The protection is off here, so this call writes no register, yet it still has to appear in
    // the journal: entries follow calls, not register writes.
    drv().set_overload_detect(0);
    bswv_output_sine_t sine = drv_test::sine_record(1e3, 1, 0, 0);
    drv().output_sine(0, &sine);
    drv().take_effect();
    drv().set_overload_detect(1);
    std::vector<std::string> names;
    for (const sim_fpga_op_t& op : sim_fpga().journal()) {
        names.push_back(op.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"set_overload_detect", "output_sine", "take_effect",
                                               "set_overload_detect"}));
    // The on-disk journal of the whole-process tests holds the same lines.
    std::vector<std::string> lines =
        vek_test::split_lines(vek_test::read_file(plat_sim_root() + "fpga/journal.log"));
    ASSERT_GE(lines.size(), 4u);
    // The four calls are the last four lines, which puts output_sine third from the end. Searching
    // backwards from position 0 is a test for a prefix, so any further fields on the line do not
    // matter.
    EXPECT_EQ(lines[lines.size() - 3].rfind("output_sine ch=0 f=1000 amp=1", 0), 0u) << lines[lines.size() - 3];
}

INSTANTIATE_TEST_SUITE_P(Series, drv_series_fixture, ::testing::Values(DRV_SERIES_MIREL, DRV_SERIES_TOVAN),
                         drv_test::series_name);

// --- series choice and constants ---------------------------------------------

std::vector<std::pair<int, std::string>> g_published;
// Stands in for the device information store. Item and index are packed into one number, so item
// 14 with index 0 becomes 1400, and the text is copied and stays valid after the call.
int record_device_info(int item, int index, const char* value)
{
    g_published.emplace_back(item * 100 + index, value);
    return 1;
}

TEST(Series, ChosenFromTheProductId)
{
    drv_instance_manage_t& m = drv_instance_manage_t::get_instance();
    // Matching ignores case and accepts the family name without its trailing X. "MIRE" is too
    // short to match and falls back to the default series.
    const std::pair<const char*, int> cases[] = {
        {"MIRELX-2052", DRV_SERIES_MIREL}, {"tovanx 6122", DRV_SERIES_TOVAN}, {"TOVAN", DRV_SERIES_TOVAN},
        {"", DRV_SERIES_DEFAULT},          {"ACME-1", DRV_SERIES_DEFAULT},     {"MIRE", DRV_SERIES_DEFAULT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m.select_series(c.first), c.second) << c.first;
        // The choice is also visible through the global getter, which has to agree with the
        // returned value.
        EXPECT_EQ(drv_get_series(), c.second) << c.first;
    }
    EXPECT_EQ(DRV_SERIES_DEFAULT, DRV_SERIES_MIREL);
}

TEST(Series, ConstantsAndFlagsOfEachSeries)
{
    // These tests do not use the fixture, so the directory and the series are set by hand before
    // init_hardware.
    vek_test::temp_app_dir dir;
    plat_set_app_dir(dir.path());
    drv_if_t& d = drv_if_t::get_instance();
    drv_set_device_info_writer(record_device_info);
    struct expect_t {
        int series;
        const char* name;
        // A single expected value serves all five capability queries, because each of them answers
        // 0 on Mirel and 1 on Tovan.
        int flags;
        double noise_ratio;
    };
    for (const expect_t& e : {expect_t{DRV_SERIES_MIREL, "MIRELX", 0, 0.1038}, expect_t{DRV_SERIES_TOVAN, "TOVANX", 1, 0.0575}}) {
        sim_fpga().reset();
        drv_instance_manage_t::get_instance().select_series(drv_test::product_id(e.series));
        ASSERT_EQ(d.init_hardware(), 1);
        EXPECT_EQ(d.get_output_impedance(), 50.0);
        EXPECT_DOUBLE_EQ(d.get_noise_stdev_ratio(), e.noise_ratio);
        EXPECT_EQ(d.is_arb_srate_mode_support(), e.flags);
        EXPECT_EQ(d.is_noise_bandset_support(), e.flags);
        EXPECT_EQ(d.is_timebase_calib_support(), e.flags);
        EXPECT_EQ(d.is_square_wave_combine_support(), e.flags);
        EXPECT_EQ(d.is_square_frq_limit_support(), e.flags);
        // Drops whatever was recorded before, so the size check below counts this one publish call
        // alone.
        g_published.clear();
        d.publish_series_name();
        ASSERT_EQ(g_published.size(), 1u);
        EXPECT_EQ(g_published[0].first, 1400);  // item 14, index 0
        EXPECT_EQ(g_published[0].second, e.name);
    }
    // The writer is global to the driver, so it is removed before other tests can add to
    // g_published.
    drv_set_device_info_writer(nullptr);

    // The smaller series' older noise generator: high version field 0.
    sim_fpga().reset();
    // The top nibble of 0x0234 is 0, which selects the ratio 0.09916 in place of the 0.1038 seen
    // above on the same series.
    sim_fpga().set_version(0x0234);
    drv_instance_manage_t::get_instance().select_series("MIRELX");
    ASSERT_EQ(d.init_hardware(), 1);
    EXPECT_DOUBLE_EQ(d.get_noise_stdev_ratio(), 0.09916);
    EXPECT_EQ(d.get_fpga_version_high(), 0);
    plat_set_app_dir("");
}

TEST(Series, NoiseBandLimitAndSquareDutyNarrowing)
{
    drv_if_t& d = drv_if_t::get_instance();
    drv_instance_manage_t& m = drv_instance_manage_t::get_instance();

    m.select_series("TOVANX");
    EXPECT_EQ(d.get_noise_band_max_amp(0.5, 4.0), 4.0);  // integer part 0: unchanged
    for (double bw : {1e6, 2e7, 6e7}) {
        // The band limit is taken as a fraction of 150 MHz and mapped linearly to x. For 20 MHz
        // the first term is practically 0, so x is 185138.58 / 917578.66, about 0.202.
        double x = ((bw / 150e6 - 0.13333333333333333) * 1048576 + 185138.579710648) / 917578.660479496;
        // This equals 1 / sqrt(x), so the limit is 2 * sqrt(x), about 0.90 for 20 MHz. The
        // exponent stays in single precision because the comparison is tight enough to notice the
        // difference.
        double g = 1.0 / std::pow(10.0f, static_cast<float>(std::log10(x) / 2));
        EXPECT_DOUBLE_EQ(d.get_noise_band_max_amp(bw, 2.0), 2.0 / g) << bw;
    }
    double lo = 1, hi = 99;
    // Tovan leaves the duty range alone even at 50 MHz, where Mirel would allow only 50 percent.
    d.narrow_square_duty_range(&lo, &hi, 50e6);
    EXPECT_EQ(lo, 1);
    EXPECT_EQ(hi, 99);

    m.select_series("MIRELX");
    EXPECT_EQ(d.get_noise_band_max_amp(2e7, 3.0), 3.0);
    const struct {
        double f, lo, hi;
    } cases[] = {{1e6, 1, 99}, {10e6, 1, 99}, {10.5e6, 41, 59}, {40e6, 41, 59}, {40.1e6, 50, 50}};
    for (const auto& c : cases) {
        // The range is narrowed in place, so it has to be widened again before each case or the
        // previous result would carry over.
        lo = 1;
        hi = 99;
        d.narrow_square_duty_range(&lo, &hi, c.f);
        EXPECT_EQ(lo, c.lo) << c.f;
        EXPECT_EQ(hi, c.hi) << c.f;
    }
    d.narrow_square_duty_range(nullptr, &hi, 50e6);  // nothing to narrow
}

}  // namespace
