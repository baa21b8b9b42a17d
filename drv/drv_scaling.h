// The drivers' scaling of the words they write into the FPGA registers
// (drv/drv_regs.h): frequencies, phases, amplitudes, offsets and times in
// units of the product, turned into register words.
#pragma once

#include <stdint.h>

#include <cmath>

// The FPGA clock; both series run the carrier DDS from it.
constexpr double DRV_FPGA_CLOCK_HZ = 150e6;
constexpr double DRV_DDS_CLOCK_HZ = DRV_FPGA_CLOCK_HZ;
constexpr int DRV_DDS_WORD_BITS = 48;

// Carrier DDS word for a frequency (or, point by point, a sample rate).
inline uint64_t drv_dds_word(double hz)
{
    const double full = std::ldexp(1.0, DRV_DDS_WORD_BITS);
    if (!(hz > 0)) {
        return 0;
    }
    double w = std::nearbyint(hz / DRV_DDS_CLOCK_HZ * full);
    if (w >= full) {
        return (uint64_t(1) << DRV_DDS_WORD_BITS) - 1;
    }
    return static_cast<uint64_t>(w);
}

// Phase word: a full turn is 65536.
inline uint16_t drv_phase_word(double degrees)
{
    double p = std::fmod(degrees, 360.0);
    if (p < 0) {
        p += 360.0;
    }
    return static_cast<uint16_t>(static_cast<uint32_t>(std::nearbyint(p / 360.0 * 65536.0)) & 0xFFFFu);
}

// Amplitude path: a range step selects the full scale (peak-to-peak at the
// output connector without load, volts); the gain word sets the amplitude
// inside it. A wave table that spans the sample range gives full scale.
constexpr int DRV_AMP_RANGES = 4;
inline double drv_amp_range_full_scale(int range)
{
    static const double fs[DRV_AMP_RANGES] = {20.0, 2.0, 0.2, 0.02};
    return fs[range < 0 ? 0 : (range >= DRV_AMP_RANGES ? DRV_AMP_RANGES - 1 : range)];
}

// The smallest range that holds the amplitude; amplitudes above the largest
// full scale give the largest gain. Answers false when it had to clamp.
inline bool drv_amp_encode(double vpp, uint16_t* range, uint16_t* gain)
{
    int r = DRV_AMP_RANGES - 1;
    while (r > 0 && vpp > drv_amp_range_full_scale(r)) {
        --r;
    }
    double g = std::nearbyint(vpp / drv_amp_range_full_scale(r) * 65535.0);
    bool in_range = g <= 65535.0 && g >= 0.0;
    *range = static_cast<uint16_t>(r);
    *gain = static_cast<uint16_t>(g > 65535.0 ? 65535.0 : (g < 0 ? 0.0 : g));
    return in_range;
}

// Offset-adder DAC: signed code, full scale +-10 V at the connector without load.
constexpr double DRV_OFFSET_FULL_SCALE_V = 10.0;
inline bool drv_offset_encode(double volts, uint16_t* code)
{
    double c = std::nearbyint(volts / DRV_OFFSET_FULL_SCALE_V * 32767.0);
    bool in_range = c <= 32767.0 && c >= -32767.0;
    c = c > 32767.0 ? 32767.0 : (c < -32767.0 ? -32767.0 : c);
    *code = static_cast<uint16_t>(static_cast<int16_t>(c));
    return in_range;
}

// Pulse width and edge times: 32-bit fractions of the period, compared with
// the carrier phase accumulator.
inline uint32_t drv_period_fraction_word(double fraction)
{
    const double full = 4294967296.0;
    if (!(fraction > 0)) {
        return 0;
    }
    double w = std::nearbyint(fraction * full);
    return w >= full ? 0xFFFFFFFFu : static_cast<uint32_t>(w);
}

// Noise bandwidth code: the bandwidth as a 20-bit fraction of the FPGA clock;
// 0 leaves the noise at full bandwidth.
inline uint32_t drv_noise_band_code(double hz)
{
    if (!(hz > 0)) {
        return 0;
    }
    double c = std::nearbyint(hz / DRV_FPGA_CLOCK_HZ * 1048576.0);
    return c > 1048575.0 ? 1048575u : static_cast<uint32_t>(c);
}
