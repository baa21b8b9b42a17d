// Constant waves for the calibration: a channel's first wave memory filled
// with one sample value, and the reset of a channel's wave (zero wave,
// pulse generator and noise off). One class for both series: the width of
// the series' wave DAC is the wave store's.
#pragma once

#include <stdint.h>

class drv_dc_wave_t {
public:
    // Fills a 16384-point wave with the sample and downloads it, rescaled
    // to the DAC width when asked (otherwise the value lands as it is):
    // 1, or the block writer's negative result.
    int load_const_wave(int ch, int16_t sample, bool rescale);
    int load_zero_wave(int ch) { return load_const_wave(ch, 0, true); }
    // The zero wave, then the pulse-generator bit and the noise bit cleared.
    int reset_ch_wave(int ch);
};

drv_dc_wave_t* drv_get_dc_wave();
