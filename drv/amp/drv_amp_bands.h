// The amplitude bands of the output path: which coarse stages (route word
// of the channel's relays) carry an amplitude at the source, and the extra
// digital attenuation a small amplitude needs. One table per series and
// per offset class (the absolute offset at the source below the series'
// threshold, or at or above it: a large offset needs the amplifier stage,
// whose adder line reaches it). Shared by the overload window and the
// amplitude route.
//
// The bands follow the coarse-stage gains of the series' calibration
// data: each keeps the source level (the multiplier's output on the
// smaller series, 0.045 ... 4.5 V; the wave DAC's full scale on the
// larger, 1.4 ... 5.1 V) between about 1.4 V and 4.9 V over its
// amplitudes, so that neither end saturates and the level keeps its
// resolution.
#pragma once

#include <cmath>

struct drv_amp_band_t {
    double max_amplitude;  // V peak-to-peak at the source, the band's upper end
    int code;              // route word: the coarse stages
    double extra_atten_db;
};

struct drv_amp_bands_t {
    double offset_threshold;  // V at the source
    const drv_amp_band_t* low_offset;
    int low_rows;
    const drv_amp_band_t* high_offset;
    int high_rows;
    int range_mask;  // the last stage (the amplifier): its windows are the wide ones
};

// The bands of a series (1 smaller, 0 larger).
inline const drv_amp_bands_t& drv_amp_bands(int series)
{
    // Smaller series: stage masks 8 (-10 dB), 4 (-20 dB), 16 (+20 dB, the
    // amplifier); the path without stages -3.6 dB.
    static const drv_amp_band_t mirel_low[] = {
        {0.009, 12, -20.0}, {0.029, 12, -10.0}, {0.09, 12, 0.0}, {0.29, 4, 0.0},
        {0.9, 8, 0.0},      {2.9, 0, 0.0},      {9.0, 24, 0.0},  {20.0, 16, 0.0},
    };
    static const drv_amp_band_t mirel_high[] = {
        {0.09, 28, -20.0}, {0.29, 28, -10.0}, {0.9, 28, 0.0}, {2.9, 20, 0.0}, {9.0, 24, 0.0}, {20.0, 16, 0.0},
    };
    // Larger series: stage masks 4 (-8 dB), 8 (-16 dB), 16 (-24 dB), 32
    // (+16 dB, the amplifier); the path without stages -2.1 dB.
    static const drv_amp_band_t tovan_low[] = {
        {0.0015, 28, -20.0}, {0.005, 28, -10.0}, {0.0155, 28, 0.0}, {0.039, 24, 0.0}, {0.098, 20, 0.0}, {0.245, 16, 0.0},
        {0.61, 8, 0.0},      {1.53, 4, 0.0},     {3.83, 0, 0.0},    {9.5, 36, 0.0},   {20.0, 32, 0.0},
    };
    static const drv_amp_band_t tovan_high[] = {
        {0.0095, 60, -20.0}, {0.03, 60, -10.0}, {0.098, 60, 0.0}, {0.245, 56, 0.0}, {0.61, 52, 0.0},
        {1.53, 48, 0.0},     {3.83, 40, 0.0},   {9.5, 36, 0.0},   {20.0, 32, 0.0},
    };
    static const drv_amp_bands_t mirel = {3.0, mirel_low, 8, mirel_high, 6, 16};
    static const drv_amp_bands_t tovan = {2.0, tovan_low, 11, tovan_high, 9, 32};
    return series == 1 ? mirel : tovan;
}

// The band of an amplitude and offset (at the source): the first whose
// upper end holds the amplitude, the last one above them all (and for a
// value that is not a number). *beyond tells whether it was above them all.
inline const drv_amp_band_t& drv_amp_band(int series, double amplitude, double offset, bool* beyond = nullptr)
{
    const drv_amp_bands_t& bands = drv_amp_bands(series);
    const bool low = std::fabs(offset) < bands.offset_threshold;
    const drv_amp_band_t* rows = low ? bands.low_offset : bands.high_offset;
    const int n = low ? bands.low_rows : bands.high_rows;
    for (int i = 0; i < n; ++i) {
        if (std::fabs(amplitude) <= rows[i].max_amplitude) {
            if (beyond != nullptr) {
                *beyond = false;
            }
            return rows[i];
        }
    }
    if (beyond != nullptr) {
        *beyond = true;
    }
    return rows[n - 1];
}
