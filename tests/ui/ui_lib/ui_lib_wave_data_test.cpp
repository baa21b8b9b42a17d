// The previews' 200 samples: the real carrier and modulating waves of both
// channels over the running Config task, and the decimation, stretch and
// interpolation over a table of source lengths.
#include "ui/ui_lib/ui_lib_wave_data.h"

#include <stdint.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "core/module.h"
#include "tests/support/cfg_task_env.h"
#include "tests/ui/ui_over_config.h"

namespace {

using samples_t = std::vector<int16_t>;

// The preview that the rule gives: sample i * (n - 1) / 199, so both ends
// are always there.
samples_t spread(const samples_t& src)
{
    samples_t out;
    const int64_t n = static_cast<int64_t>(src.size());
    for (int64_t i = 0; i < 200; ++i) {
        out.push_back(src[static_cast<size_t>(i * (n - 1) / 199)]);
    }
    return out;
}

struct fetched_t {
    int ok = -1;
    samples_t preview;
};

fetched_t fetch(int (*get)(samples_t*))
{
    fetched_t f;
    vek_test::run_in_module(MOD_ID_UI, [&] { f.ok = get(&f.preview); });
    return f;
}

TEST(WavePreview, CarrierAndModulatingWavesOfBothChannelsComeAsTheirWholeWaveIn200Samples)
{
    ui_test::start_ui_over_config();
    // Different waves, so a preview of the wrong channel shows.
    ASSERT_GE(cfg_if_set_current_bswv(0, 2), 0);  // ramp
    ASSERT_GE(cfg_if_set_current_bswv(1, 0), 0);  // sine
    for (int ch : {0, 1}) {
        ASSERT_GE(cfg_if_set_wave_switch(ch, 0), 0);  // modulation
        ASSERT_GE(cfg_if_set_mod_type(ch, 2), 0);
        ASSERT_GE(cfg_if_set_mod_wave_id(ch, ch == 0 ? 8 : 0), 0);  // up ramp, sine
    }
    for (int ch : {0, 1}) {
        ASSERT_GE(cfg_if_set_current_ch(ch), 0);
        struct {
            int (*preview)(samples_t*);
            int (*raw)(int, samples_t*);
        } const waves[] = {{ui_lib_get_curr_wave_data, cfg_if_get_current_basic_wave_data},
                           {ui_lib_get_curr_mod_wave_data, cfg_if_get_current_mod_wave_data}};
        for (const auto& w : waves) {
            samples_t raw;
            ASSERT_GE(w.raw(ch, &raw), 0);
            ASSERT_GE(raw.size(), 200u) << ch;
            const fetched_t f = fetch(w.preview);
            EXPECT_EQ(f.ok, 1);
            ASSERT_EQ(f.preview.size(), 200u);
            EXPECT_EQ(f.preview, spread(raw)) << "channel " << ch;
            EXPECT_EQ(f.preview.front(), raw.front());
            EXPECT_EQ(f.preview.back(), raw.back());
        }
    }
    // The channels' previews differ as their waves do.
    cfg_if_set_current_ch(0);
    const samples_t ramp = fetch(ui_lib_get_curr_wave_data).preview;
    cfg_if_set_current_ch(1);
    const samples_t sine = fetch(ui_lib_get_curr_wave_data).preview;
    EXPECT_NE(ramp, sine);
    cfg_if_set_current_ch(0);
    for (int ch : {0, 1}) {
        cfg_if_set_wave_switch(ch, 3);
    }
}

// A source of n samples: a falling line from 30000 over the first half,
// then a rising one, so every position holds its own value.
samples_t source(int n)
{
    samples_t s;
    for (int i = 0; i < n; ++i) {
        s.push_back(static_cast<int16_t>(i < n / 2 ? 30000 - i * 7 % 30000 : -30000 + i % 60000));
    }
    return s;
}

samples_t preview_of(const samples_t& src)
{
    samples_t out;
    const int n = static_cast<int>(src.size());
    if (n >= 200) {
        EXPECT_EQ(ui_lib_wave_decimate(&out, src, n), 1);
    } else {
        EXPECT_EQ(ui_lib_wave_stretch(&out, src, n), 1);
    }
    return out;
}

TEST(WavePreview, EverySourceLengthGives200SamplesKeepingBothEnds)
{
    for (int n : {0, 1, 2, 7, 8, 150, 199, 200, 201, 450, 16384, 1000003}) {
        const samples_t src = source(n);
        const samples_t out = preview_of(src);
        ASSERT_EQ(out.size(), 200u) << n;
        if (n == 0) {
            EXPECT_EQ(out, samples_t(200, 0));
            continue;
        }
        EXPECT_EQ(out.front(), src.front()) << n;
        EXPECT_EQ(out.back(), src.back()) << n;
        if (n >= 200) {
            EXPECT_EQ(out, spread(src)) << n;
        }
    }
    // Worked by hand for 450 samples: i * 449 / 199 rounded down.
    {
        samples_t src(450);
        for (int i = 0; i < 450; ++i) {
            src[static_cast<size_t>(i)] = static_cast<int16_t>(i);
        }
        const samples_t out = preview_of(src);
        ASSERT_EQ(out.size(), 200u);
        for (auto [i, from] : {std::pair<int, int>{0, 0}, {1, 2}, {100, 225}, {198, 446}, {199, 449}}) {
            EXPECT_EQ(out[static_cast<size_t>(i)], from) << i;
        }
    }
    // 200 samples come out as they are; one sample fills the preview.
    EXPECT_EQ(preview_of(source(200)), source(200));
    EXPECT_EQ(preview_of(samples_t{-1234}), samples_t(200, -1234));
    // The decimation appends to what the vector holds; no sample, nothing.
    samples_t out{7};
    EXPECT_EQ(ui_lib_wave_decimate(&out, source(450), 450), 1);
    EXPECT_EQ(out.size(), 201u);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(out.back(), source(450).back());
    out.clear();
    EXPECT_EQ(ui_lib_wave_decimate(&out, samples_t{}, 0), 0);
    EXPECT_TRUE(out.empty());
    // A count beyond the vector is held to what it holds.
    EXPECT_EQ(ui_lib_wave_decimate(&out, source(300), 5000), 1);
    EXPECT_EQ(out, spread(source(300)));
}

TEST(WavePreview, StretchingSplitsThePointsOverTheSegmentsAndRepeatsSharedSamples)
{
    // 8 samples: 7 segments, the first 4 of 29 points and 3 of 28; the
    // falling segment from 30000 to -30000 steps by -2068 and ends on it.
    const samples_t eight = {0, 30000, -30000, 100, 100, 0, -3, 5};
    const samples_t out = preview_of(eight);
    ASSERT_EQ(out.size(), 200u);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[28], 30000);           // end of segment 0
    EXPECT_EQ(out[29], 30000);           // start of segment 1, the shared sample again
    EXPECT_EQ(out[30], 30000 - 2068);
    EXPECT_EQ(out[56], 30000 - 27 * 2068);
    EXPECT_EQ(out[57], -30000);          // its last point, exactly
    EXPECT_EQ(out[58], -30000);
    EXPECT_EQ(out[116], 100);            // segment 4 starts after 4 x 29 points
    EXPECT_EQ(out[143], 0);              // and ends 28 later
    EXPECT_EQ(out[199], 5);

    // 150 samples: the first 51 segments of 2 points, the rest of 1.
    samples_t s150;
    for (int i = 0; i < 150; ++i) {
        s150.push_back(static_cast<int16_t>(i * 10));
    }
    const samples_t o150 = preview_of(s150);
    for (int i = 0; i < 51; ++i) {
        EXPECT_EQ(o150[2 * i], i * 10) << i;
        EXPECT_EQ(o150[2 * i + 1], (i + 1) * 10) << i;
    }
    for (int i = 51; i < 148; ++i) {
        EXPECT_EQ(o150[51 + i], i * 10) << i;
    }
    EXPECT_EQ(o150[199], 1490);

    // Two samples: one segment of 200 points; the step truncates to 0.
    const samples_t two = preview_of(samples_t{0, 100});
    EXPECT_EQ(std::count(two.begin(), two.end(), 0), 199);
    EXPECT_EQ(two[199], 100);
}

TEST(WavePreview, InterpolationWritesNothingForWhatItCannotSpread)
{
    const int16_t src[] = {0, 100};
    int16_t dst[4] = {9, 9, 9, 9};
    EXPECT_EQ(ui_lib_wave_interpolate(src, dst, 2, 4), 1);
    EXPECT_EQ(samples_t(dst, dst + 4), (samples_t{0, 25, 50, 100}));

    struct {
        const int16_t* src;
        bool dst;
        int m, n;
    } const refused[] = {{nullptr, true, 2, 4}, {src, false, 2, 4}, {src, true, 0, 4}, {src, true, 2, 0},
                         {src, true, 3, 2}};
    for (const auto& c : refused) {
        int16_t out[4] = {9, 9, 9, 9};
        EXPECT_EQ(ui_lib_wave_interpolate(c.src, c.dst ? out : nullptr, c.m, c.n), 0) << c.m << " " << c.n;
        EXPECT_EQ(samples_t(out, out + 4), samples_t(4, 9));
    }
    int16_t same[2] = {0, 0};
    EXPECT_EQ(ui_lib_wave_interpolate(src, same, 2, 2), 1);
    EXPECT_EQ(samples_t(same, same + 2), (samples_t{0, 100}));
}

}  // namespace
