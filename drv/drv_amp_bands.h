// The amplitude bands of the output path: which coarse stages (relay bits
// of the channel's shift-register word) carry an amplitude, and the extra
// digital attenuation a small amplitude needs. One table per series and
// per offset class (the absolute offset below the series' threshold, or at
// or above it); shared by the overload window and the amplitude route.
#pragma once

struct drv_amp_band_t {
    double max_amplitude;  // V peak-to-peak, the band's upper end
    int code;              // coarse-stage word
    double extra_atten_db;
};

struct drv_amp_bands_t {
    double offset_threshold;  // V
    const drv_amp_band_t* low_offset;
    const drv_amp_band_t* high_offset;
    int rows;
    int range_mask;  // the last stage: its windows are the wide ones
};

// The bands of a series (1 smaller, 0 larger).
inline const drv_amp_bands_t& drv_amp_bands(int series)
{
    // Smaller series: stages 8, 4 and 16.
    static const drv_amp_band_t mirel_low[] = {
        {0.063, 0, -20.0}, {0.2, 0, -10.0}, {0.63, 8, 0.0}, {2.0, 12, 0.0}, {6.3, 12, 0.0}, {20.0, 28, 0.0},
    };
    static const drv_amp_band_t mirel_high[] = {
        {0.063, 12, -20.0}, {0.2, 12, -10.0}, {0.63, 12, 0.0}, {2.0, 12, 0.0}, {6.3, 28, 0.0}, {20.0, 28, 0.0},
    };
    // Larger series: stages 4, 8, 16 and 32.
    static const drv_amp_band_t tovan_low[] = {
        {0.063, 0, -20.0}, {0.2, 0, -10.0}, {0.63, 4, 0.0}, {2.0, 12, 0.0}, {6.3, 28, 0.0}, {20.0, 60, 0.0},
    };
    static const drv_amp_band_t tovan_high[] = {
        {0.063, 28, -20.0}, {0.2, 28, -10.0}, {0.63, 28, 0.0}, {2.0, 28, 0.0}, {6.3, 28, 0.0}, {20.0, 60, 0.0},
    };
    static const drv_amp_bands_t mirel = {3.0, mirel_low, mirel_high, 6, 16};
    static const drv_amp_bands_t tovan = {2.0, tovan_low, tovan_high, 6, 32};
    return series == 1 ? mirel : tovan;
}
