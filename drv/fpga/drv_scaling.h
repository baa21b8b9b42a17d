// The drivers' scaling of the words they write into the FPGA registers
// (platform/fpga_regs.h): frequencies, phases, amplitudes, offsets and times in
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
