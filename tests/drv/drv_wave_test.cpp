// Built-in wave tables and files, arbitrary waves by index and by file, the
// point-count conversions and the block writer's progress reports.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "core/result.h"
#include "drv/fpga/drv_fpga.h"
#include "drv/wave/drv_wave_data.h"
#include "drv/wave/drv_wave_gen.h"
#include "tests/drv/drv_fixture.h"

namespace {

using drv_test::at_dac;

// The tests here run against a driver brought up as DRV_SERIES_TOVAN, so a table compared with the
// wave memory goes through at_dac for that series first.
class Waves : public drv_test::drv_fixture {
protected:
    void SetUp() override { bring_up(DRV_SERIES_TOVAN); }
    std::vector<int16_t> table(int id, float symmetry = 0)
    {
        std::vector<int16_t> v;
        EXPECT_EQ(drv().get_wave_data(id, &v, symmetry), 1) << id;
        return v;
    }
    // Writes n samples 0, 1, 2, ... (plus extra bytes) as a user wave file.
    std::string user_wave(const std::string& rel, size_t n, const std::string& extra = "")
    {
        std::string bytes;
        for (size_t i = 0; i < n; ++i) {
            // Low byte first, so sample 258 is written as 0x02, 0x01. Only the low 16 bits of the
            // index are kept: sample 65536 is 0 again.
            bytes += static_cast<char>(i & 0xFF);
            bytes += static_cast<char>((i >> 8) & 0xFF);
        }
        // rel must hold a slash: without one rfind gives npos, the whole name would be made a
        // directory and the file could not be written there.
        plat_make_dirs(file(rel.substr(0, rel.rfind('/'))));
        vek_test::write_file(file(rel), bytes + extra);
        return file(rel);
    }
};

// Upward zero crossings over the table, counting the wrap to the start.
int periods(const std::vector<int16_t>& v)
{
    int n = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        // Zero counts as the upper side. For {0, 5, 0, -5} the one crossing is from -5 at the end
        // back to 0 at the start, so the result is 1.
        if (v[i] < 0 && v[(i + 1) % v.size()] >= 0) {
            ++n;
        }
    }
    return n;
}

TEST_F(Waves, SineAndHarmonicTablesHoldTheirPeriods)
{
    std::vector<int16_t> sine = table(0);
    ASSERT_EQ(sine.size(), 16384u);
    EXPECT_EQ(sine[0], 0);
    EXPECT_EQ(sine[4096], 32767);
    EXPECT_EQ(sine[12288], -32767);
    EXPECT_EQ(*std::max_element(sine.begin(), sine.end()), 32767);
    EXPECT_EQ(periods(sine), 1);

    for (int order = 2; order <= 10; ++order) {
        // Orders 2 to 10 have the ids 208 to 216; 207 is the ramp.
        std::vector<int16_t> h = table(206 + order);
        ASSERT_EQ(h.size(), 16384u) << order;
        EXPECT_EQ(periods(h), order) << order;
        // Order n: n whole periods of the full-scale sine.
        for (size_t k = 0; k < h.size(); k += 37) {
            // An error of at most 0.5 means the samples are rounded to the nearest; cutting off
            // the fraction could miss by almost 1.
            EXPECT_NEAR(h[k], 32767 * std::sin(2 * M_PI * order * double(k) / 16384), 0.5) << order << " " << k;
        }
        EXPECT_EQ(*std::max_element(h.begin(), h.end()), 32767) << order;
    }
}

TEST_F(Waves, RampFollowsItsSymmetry)
{
    // Symmetry 0 falls and 100 rises through the whole period, 50 is a
    // triangle: point-symmetric about the middle in every case.
    std::vector<int16_t> fall = table(207, 0), rise = table(207, 100), tri = table(207, 50);
    for (const auto* v : {&fall, &rise, &tri}) {
        ASSERT_EQ(v->size(), 16384u);
        // Sample 0 has no mirror inside the table and 8192 is its own, so the pairs lie between 1
        // with 16383 and 8191 with 8193.
        for (size_t k = 1; k < 8192; k += 97) {
            EXPECT_EQ((*v)[16384 - k], -(*v)[k]);
        }
    }
    EXPECT_TRUE(std::is_sorted(fall.rbegin(), fall.rend()));
    EXPECT_EQ(fall[0], 32767);
    // One step is 65534 / 16384, about 4, so the last sample stops one step short of -32767; the
    // next period's 32767 follows it.
    EXPECT_EQ(fall[16383], -32763);
    // The rising ramp starts at 0 and jumps in the middle, so just the first half is sorted.
    // Sample 8192 is its own mirror and therefore 0, between 32763 and -32763.
    EXPECT_TRUE(std::is_sorted(rise.begin(), rise.begin() + 8192));
    EXPECT_EQ(rise[8191], 32763);
    EXPECT_EQ(rise[8192], 0);
    EXPECT_EQ(rise[8193], -32763);
    EXPECT_EQ(tri[4096], 32767);
    EXPECT_EQ(tri[12288], -32767);
    // The rise is centred on the start of the table, so its peak lies at half its length: 16384 *
    // 25 / 100 / 2 = 2048. With 50 the same sum gives the 4096 above.
    std::vector<int16_t> quarter = table(207, 25);
    EXPECT_EQ(std::max_element(quarter.begin(), quarter.end()) - quarter.begin(), 2048);

    // The driver's own generator appends.
    std::vector<int16_t> v(3, 7);
    drv_get_wave_data()->get_ramp_wave_data(100, 4096, v);
    EXPECT_EQ(v.size(), 3u + 4096u);
    EXPECT_EQ(v[0], 7);
}

TEST_F(Waves, NoiseAndUnknownIds)
{
    std::vector<int16_t> noise = table(1);
    ASSERT_EQ(noise.size(), 16384u);
    double mean = std::accumulate(noise.begin(), noise.end(), 0.0) / noise.size();
    EXPECT_LT(std::fabs(mean), 300.0);
    EXPECT_EQ(noise, table(1)) << "the same table every time";

    std::vector<int16_t> v{1, 2, 3};
    // Some of these ids sit right at an edge: 206 is just below the ramp, and 217 just above the
    // tenth harmonic, 206 + 10.
    for (int id : {-1, 31, 32, 33, 202, 206, 217, 100000}) {
        EXPECT_EQ(drv().get_wave_data(id, &v, 0), RESULT_INVALID_PARAM) << id;
        EXPECT_EQ(v, (std::vector<int16_t>{1, 2, 3})) << id;
    }
    EXPECT_EQ(drv().get_wave_data(0, nullptr, 0), RESULT_NULL_POINTER);
}

TEST_F(Waves, BuiltInFilesAreReadAndMissingOnesGenerated)
{
    // The shipped files are what the generator makes.
    for (int index : {0, 1, 2, 8, 9, 39, 50}) {
        const drv_build_in_wave_t* w = drv_build_in_wave_find(index);
        ASSERT_NE(w, nullptr);
        std::string shipped = vek_test::read_file(std::string(VEK_SOURCE_DIR) + "/app_files/config/wave/" + w->file);
        std::vector<int16_t> generated;
        ASSERT_TRUE(drv_wave_gen_build_in(index, generated));
        // The sizes are asserted first because the comparison below reads shipped.size() bytes
        // from both buffers.
        ASSERT_EQ(shipped.size(), generated.size() * 2) << w->file;
        EXPECT_EQ(0, std::memcmp(shipped.data(), generated.data(), shipped.size())) << w->file;
    }
    // Indexes 0 to 201 less the unknown 31, 32 and 33 make 202 - 3 = 199.
    EXPECT_EQ(drv_build_in_wave_table().size(), 199u);
    EXPECT_EQ(drv_build_in_wave_find(2)->file, "2_stairup_ram.bin");
    EXPECT_EQ(drv_build_in_wave_find(39)->file, "39_triang_ram.bin");
    EXPECT_EQ(drv_build_in_wave_find(34)->file, "34_hamming_ram.bin");  // M29
    EXPECT_EQ(drv_build_in_wave_find(201)->file, "201_demo2_16kpts_ram.bin");

    // A file present is read; one of the wrong size is replaced by the
    // generated table; a missing one is generated.
    std::vector<int16_t> mine(16384, 1234), gen;
    vek_test::write_file(file("config/wave/50_square_ram.bin"),
                         std::string(reinterpret_cast<const char*>(mine.data()), mine.size() * 2));
    vek_test::write_file(file("config/wave/9_dnramp_ram.bin"), "short");
    // The two files were written after SetUp had brought the driver up, so it is initialised again
    // before the tables are read.
    ASSERT_EQ(drv().init_hardware(), 1);
    EXPECT_EQ(table(50), mine);
    drv_wave_gen_build_in(9, gen);
    EXPECT_EQ(table(9), gen);
    // gen still holds table 9 here; the generator must replace it, since the comparison expects
    // table 120 alone.
    drv_wave_gen_build_in(120, gen);
    EXPECT_EQ(table(120), gen);
    EXPECT_EQ(table(120).size(), 16384u);

    int id = -5;
    EXPECT_EQ(drv_get_wave_data()->find_build_in_wave_id("8_upramp_ram.bin", id), 1);
    EXPECT_EQ(id, 8);
    EXPECT_EQ(drv_get_wave_data()->find_build_in_wave_id("upramp", id), 0);
    EXPECT_EQ(id, 8);
    EXPECT_EQ(drv_get_wave_data()->get_build_in_wave_name(2), "2_stairup_ram.bin");
    // An unknown index gives the name of wave 0 rather than an error.
    EXPECT_EQ(drv_get_wave_data()->get_build_in_wave_name(500), "0_sine_ram.bin");
}

TEST_F(Waves, AMissingFileWithoutAGeneratorIsRefusedUntilOneIsInstalled)
{
    // The catalogue waves come from the configuration's generator: without
    // it a missing file is an error, and nothing empty is kept meanwhile.
    drv_set_build_in_wave_gen(nullptr);
    std::vector<int16_t> out;
    EXPECT_FALSE(drv_wave_gen_build_in(120, out));
    EXPECT_EQ(drv().get_wave_data(120, &out, 0), RESULT_INVALID_PARAM);
    EXPECT_TRUE(drv_wave_gen_build_in(0, out));  // the sine is the driver's own

    cfg_build_in_wave_gen_install();
    EXPECT_EQ(drv().get_wave_data(120, &out, 0), RESULT_OK);
    EXPECT_EQ(out.size(), 16384u);
}

TEST_F(Waves, ArbitraryWaveById)
{
    std::vector<int16_t> v;
    EXPECT_EQ(drv().get_arb_wave_points(1), 16384);
    drv().get_arb_wave_data(1, &v);
    EXPECT_EQ(v, table(2)) << "the start-up wave";

    // Selected while the channel plays a sine: stored, not output.
    bswv_output_sine_t sine = drv_test::sine_record(1e3, 1, 0, 0);
    drv().output_sine(1, &sine);
    // The load count tells storing from output: it stays the same while the sine plays, though the
    // wave read back below is already 39.
    int loads = sim_fpga().wave_memory(1, 0).loads;
    EXPECT_EQ(drv().set_arb_wave_by_id(1, 39), 1);
    EXPECT_EQ(sim_fpga().wave_memory(1, 0).loads, loads);
    drv().get_arb_wave_data(1, &v);
    EXPECT_EQ(v, table(39));

    // While it plays an arbitrary wave, the new wave is output at once.
    bswv_output_arb_t a = drv_test::arb_record(500, 1, 0, 0);
    drv().output_arb(1, &a);
    EXPECT_EQ(drv().set_arb_wave_by_id(1, 50), 1);
    EXPECT_EQ(sim_fpga().wave_memory(1, 0).samples, at_dac(table(50), DRV_SERIES_TOVAN));

    // An unknown index selects nothing.
    EXPECT_EQ(drv().set_arb_wave_by_id(1, 203), RESULT_INVALID_PARAM);
    drv().get_arb_wave_data(1, &v);
    EXPECT_EQ(v, table(50));

    // The plain selection writes nothing at all.
    sim_fpga().clear_logs();
    EXPECT_EQ(drv_select_arb_wave(0, 9), 1);
    EXPECT_TRUE(sim_fpga().write_log().empty());
    drv().get_arb_wave_data(0, &v);
    EXPECT_EQ(v, table(9));
    EXPECT_EQ(drv_select_arb_wave(0, 32), RESULT_INVALID_PARAM);
}

TEST_F(Waves, ArbitraryWaveByFileAndItsConversions)
{
    // 3 samples are 6 bytes and the extra one makes 7; whole samples of 2 bytes leave 3 points.
    std::string local = user_wave("usr/usr/three.bin", 3, "x");  // the odd byte is ignored
    EXPECT_EQ(drv().set_arb_wave_by_file(0, local), 1);
    std::vector<int16_t> v;
    drv().get_arb_wave_data(0, &v);
    EXPECT_EQ(v, (std::vector<int16_t>{0, 1, 2}));
    EXPECT_EQ(drv().get_arb_wave_points(0), 3);
    // The frequency is the sample rate over the channel's point count: 300 / 3 = 100. The result
    // therefore changes with the selected wave.
    EXPECT_DOUBLE_EQ(drv().arb_srate_to_frequency(0, 300.0), 100.0);
    EXPECT_DOUBLE_EQ(drv().arb_frequency_to_srate(0, 100.0), 300.0);
    EXPECT_DOUBLE_EQ(drv().arb_srate_to_frequency(1, 16384.0), 1.0);  // built-in: 16384 points

    // The USB stick's files by the instrument's own path; output at once
    // while the channel plays an arbitrary wave.
    user_wave("usr/mass_storage/U-disk0/stick.bin", 1000);
    bswv_output_arb_t a = drv_test::arb_record(500, 1, 0, 0);
    drv().output_arb(0, &a);
    // The prefix /usr/bin/valdora stands for the application directory, where user_wave has just
    // put the file.
    EXPECT_EQ(drv().set_arb_wave_by_file(0, "/usr/bin/valdora/usr/mass_storage/U-disk0/stick.bin"), 1);
    EXPECT_EQ(drv().get_arb_wave_points(0), 1000);
    EXPECT_EQ(sim_fpga().wave_memory(0, 0).samples.size(), 1000u);
    EXPECT_EQ(sim_fpga().wave_memory(0, 0).samples[999], 999);
}

TEST_F(Waves, UnusableWaveFilesAreRefusedAndChangeNothing)
{
    plat_make_dirs(file("usr/usr/folder.bin"));
    user_wave("usr/usr/empty.bin", 0);
    user_wave("usr/usr/one_byte.bin", 0, "z");
    // A well-formed wave of 10 samples outside the user folders. The cases below name it directly,
    // through .. and through a link, and each time its place is the reason for the refusal.
    user_wave("config/outside.bin", 10);
    ASSERT_EQ(symlink(file("config/outside.bin").c_str(), file("usr/usr/link.bin").c_str()), 0);
    // More samples than the wave memory holds; sparse, so nothing is written.
    std::string big = file("usr/usr/big.bin");
    FILE* f = std::fopen(big.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    ASSERT_EQ(truncate(big.c_str(), (8388608L + 1) * 2), 0);

    const std::pair<std::string, int> cases[] = {
        {file("usr/usr/missing.bin"), RESULT_INVALID_PARAM},
        {file("usr/usr/folder.bin"), RESULT_INVALID_PARAM},
        {file("usr/usr/empty.bin"), RESULT_INVALID_PARAM},
        {file("usr/usr/one_byte.bin"), RESULT_INVALID_PARAM},
        {file("config/outside.bin"), RESULT_INVALID_PARAM},
        {file("usr/usr/../../config/outside.bin"), RESULT_INVALID_PARAM},
        {file("usr/usr/link.bin"), RESULT_INVALID_PARAM},
        {"/usr/bin/valdora/config/fpga/fpga.bin", RESULT_INVALID_PARAM},
        {"", RESULT_INVALID_PARAM},
        {big, RESULT_ABOVE_MAX},
    };
    bswv_output_arb_t a = drv_test::arb_record(500, 1, 0, 0);
    // With an arbitrary wave playing, an accepted file would be output at once, so the empty write
    // log below is a real check. The log is cleared after this call, which writes registers
    // itself.
    drv().output_arb(1, &a);
    sim_fpga().clear_logs();
    for (const auto& c : cases) {
        drv_test::log_capture log;
        EXPECT_EQ(drv().set_arb_wave_by_file(1, c.first), c.second) << c.first;
        if (c.second == RESULT_ABOVE_MAX) {
            EXPECT_TRUE(log.contains(c.first + ":file too big !"));
        } else {
            EXPECT_TRUE(log.contains(c.first + ":")) << c.first;
        }
    }
    EXPECT_TRUE(sim_fpga().write_log().empty());
    std::vector<int16_t> v;
    drv().get_arb_wave_data(1, &v);
    EXPECT_EQ(v, table(2));
}

TEST_F(Waves, TheLargestUserWaveIsAccepted)
{
    std::string path = file("usr/usr/largest.bin");
    plat_make_dirs(file("usr/usr"));
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // 16777217 bytes: the odd last byte is dropped, leaving exactly 8388608 samples, the most
    // accepted.
    ASSERT_EQ(truncate(path.c_str(), 8388608L * 2 + 1), 0);
    EXPECT_EQ(drv().set_arb_wave_by_file(0, path), 1);
    EXPECT_EQ(drv().get_arb_wave_points(0), 8388608);
    EXPECT_EQ(drv_get_wave_data()->get_max_points(), 8388608);
    EXPECT_EQ(drv_get_wave_data()->get_standard_length(), 16384);
}

// The callback gets just a fraction and a state, so its record has to live in a global; it must be
// cleared before each transfer that is checked.
std::vector<std::pair<float, int>> g_progress;
void record_progress(float fraction, int state)
{
    g_progress.emplace_back(fraction, state);
}

TEST_F(Waves, LargeDownloadsReportTheirProgressInTenths)
{
    drv_set_block_transfer_progress_cb(record_progress);
    user_wave("usr/usr/large.bin", 1000000);  // 2000000 bytes
    bswv_output_arb_t a = drv_test::arb_record(500, 1, 0, 0);
    drv().output_arb(0, &a);
    g_progress.clear();
    EXPECT_EQ(drv().set_arb_wave_by_file(0, file("usr/usr/large.bin")), 1);
    // Eleven reports: 0.0 at the start, then one per tenth up to 1.0.
    ASSERT_EQ(g_progress.size(), 11u);
    for (int k = 0; k <= 10; ++k) {
        EXPECT_FLOAT_EQ(g_progress[static_cast<size_t>(k)].first, k / 10.0f);
        EXPECT_EQ(g_progress[static_cast<size_t>(k)].second, 1);
    }
    EXPECT_EQ(sim_fpga().wave_memory(0, 0).transfers.size(), 489u);  // 488 whole transfers and the rest
    // 2000000 / 4096 is 488 with 1152 bytes left over, hence 489 transfers.
    EXPECT_EQ(sim_fpga().wave_memory(0, 0).transfers.back(), 2000000u - 488u * 4096u);

    // A failed transfer stops the stream and is reported once.
    g_progress.clear();
    sim_fpga().fail_block_transfer_at(3);
    // Wave 2 is 8 transfers long, so the third one fails in the middle.
    EXPECT_LT(drv().set_arb_wave_by_id(0, 2), 0);  // 32768 bytes: no report
    EXPECT_TRUE(g_progress.empty());
    EXPECT_EQ(drv().get_arb_wave_points(0), 1000000) << "a failed download selects nothing";
    sim_fpga().fail_block_transfer_at(250);
    int r = drv().set_arb_wave_by_file(0, file("usr/usr/large.bin"));
    EXPECT_LT(r, 0);
    ASSERT_FALSE(g_progress.empty());
    EXPECT_EQ(g_progress.back().second, r);
    // 249 transfers arrived before the 250th failed: 249 * 4096 / 2000000 = 0.509952. The failure
    // report carries this exact fraction, not a rounded tenth, with the error code as its state.
    EXPECT_NEAR(g_progress.back().first, 249 * 4096 / 2e6, 1e-6);
    EXPECT_EQ(std::count_if(g_progress.begin(), g_progress.end(), [](auto p) { return p.first == 1.0f; }), 0);
    // Later downloads would otherwise keep adding to g_progress through this callback.
    drv_set_block_transfer_progress_cb(nullptr);
}

}  // namespace
