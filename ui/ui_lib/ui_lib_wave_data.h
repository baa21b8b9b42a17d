// The waveform previews' data: the configuration's current channel's
// basic wave and modulating wave brought to exactly 200 samples. UI task.
#pragma once

#include <stdint.h>

#include <vector>

// Samples in a preview.
constexpr int UI_LIB_WAVE_PREVIEW_POINTS = 200;

// The current wave's samples, decimated or stretched to 200 and appended to
// the caller's (empty) vector: the step's result, or 0 with a warning line
// when the configuration cannot deliver them (the vector stays as it was).
int ui_lib_get_curr_wave_data(std::vector<int16_t>* out);
int ui_lib_get_curr_mod_wave_data(std::vector<int16_t>* out);

// 200 of the first count source samples appended: output sample i is
// source sample i * (count - 1) / 199, so the first and the last are kept
// and the whole wave is spread over the preview (200 samples come out
// unchanged). 1; 0 and nothing appended without samples.
int ui_lib_wave_decimate(std::vector<int16_t>* out, const std::vector<int16_t>& src, int count);
// Fewer than 200 samples interpolated to 200: the output is replaced with
// them. No sample gives 200 zeros, one sample 200 copies of it. 1.
int ui_lib_wave_stretch(std::vector<int16_t>* out, const std::vector<int16_t>& src, int count);
// The m source samples spread over n destination samples, straight lines
// between neighbours; the last destination sample is the last source
// sample. 0 (nothing written) for a null pointer, m or n of 0 or m > n;
// m == n copies, one source sample fills the destination. Else 1.
int ui_lib_wave_interpolate(const int16_t* src, int16_t* dst, int m, int n);
