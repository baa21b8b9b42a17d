// The waveform previews' data (ui_lib_wave_data.h).
#include "ui/ui_lib/ui_lib_wave_data.h"

#include <string.h>

#include <algorithm>

#include "cfg/channel/cfg_wv_msg.h"
#include "cfg/mode/mod/cfg_mod_msg.h"
#include "core/console_line.h"

namespace {

// The samples of the source that count names and the vector holds.
int usable(const std::vector<int16_t>& src, int count)
{
    // A negative count gives 0, and a count beyond the vector is cut to its size.
    return std::max(0, std::min(count, static_cast<int>(src.size())));
}

// Takes the caller's function name and line so that the warning points to the getter that failed.
int to_preview(const char* func, int line, int ret, const std::vector<int16_t>& samples, std::vector<int16_t>* out)
{
    // Tested before the clearing below, so a failed read leaves the caller's vector alone.
    if (ret < 0) {
        console_line(CONSOLE_WARN "ret=%d;\n", func, line, ret);
        return 0;
    }
    const int n = static_cast<int>(samples.size());
    out->clear();  // the preview alone, whatever the vector held
    // Exactly 200 samples take this path and come out unchanged. An empty read goes to the stretch
    // and yields 200 zeros.
    if (n >= UI_LIB_WAVE_PREVIEW_POINTS) {
        return ui_lib_wave_decimate(out, samples, n);
    }
    return ui_lib_wave_stretch(out, samples, n);
}

}  // namespace

int ui_lib_get_curr_wave_data(std::vector<int16_t>* out)
{
    std::vector<int16_t> samples;
    const int ret = cfg_if_get_current_basic_wave_data(cfg_if_get_current_ch(), &samples);
    return to_preview(__func__, __LINE__, ret, samples, out);
}

int ui_lib_get_curr_mod_wave_data(std::vector<int16_t>* out)
{
    std::vector<int16_t> samples;
    const int ret = cfg_if_get_current_mod_wave_data(cfg_if_get_current_ch(), &samples);
    return to_preview(__func__, __LINE__, ret, samples, out);
}

int ui_lib_wave_decimate(std::vector<int16_t>* out, const std::vector<int16_t>& src, int count)
{
    const int n = usable(src, count);
    if (n == 0) {
        return 0;
    }
    // 64 bits keep i * last from overflowing for long waves. With 1000 samples, output 100 takes
    // 100 * 999 / 199 = 502 and output 199 takes 999.
    const int64_t last = n - 1;
    for (int64_t i = 0; i < UI_LIB_WAVE_PREVIEW_POINTS; ++i) {
        out->push_back(src[static_cast<size_t>(i * last / (UI_LIB_WAVE_PREVIEW_POINTS - 1))]);
    }
    return 1;
}

int ui_lib_wave_stretch(std::vector<int16_t>* out, const std::vector<int16_t>& src, int count)
{
    const int m = usable(src, count);
    // Zeroed first: without samples the interpolation writes nothing and these zeros become the
    // preview.
    std::vector<int16_t> work(UI_LIB_WAVE_PREVIEW_POINTS + 1, 0);
    ui_lib_wave_interpolate(src.data(), work.data(), m, UI_LIB_WAVE_PREVIEW_POINTS);
    out->assign(work.begin(), work.begin() + UI_LIB_WAVE_PREVIEW_POINTS);
    return 1;
}

int ui_lib_wave_interpolate(const int16_t* src, int16_t* dst, int m, int n)
{
    if (src == nullptr || dst == nullptr || m <= 0 || n <= 0 || m > n) {
        return 0;
    }
    if (m == n) {
        memcpy(dst, src, static_cast<size_t>(n) * sizeof(int16_t));
        return 1;
    }
    if (m == 1) {
        std::fill(dst, dst + n, src[0]);  // no segment: the one sample throughout
        return 1;
    }
    // s segments; neighbouring segments repeat their shared sample.
    const int s = m - 1;
    // The first r segments get one more point, so the lengths add up to n. With m = 3 and n = 5
    // they are 3 and 2; samples 0, 10, 20 give 0, 3, 10, 10, 20.
    const int q = n / s;
    const int r = n % s;
    int k = 0;
    for (int i = 0; i < s; ++i) {
        const int p = i < r ? q + 1 : q;
        const int32_t a = src[i];
        const int32_t b = src[i + 1];
        // Whole-number division drops the remainder, so the last point of a segment is set to b
        // directly rather than reached by steps.
        const int32_t step = (b - a) / p;
        for (int j = 0; j < p; ++j) {
            dst[k++] = static_cast<int16_t>(j == 0 ? a : j == p - 1 ? b : a + j * step);
        }
    }
    // Needed when the last segment has one point, which holds its start: m = 4 and n = 5 give
    // lengths 2, 2, 1, and the final sample would otherwise be lost.
    dst[n - 1] = src[m - 1];
    return 1;
}
