// FPGA register map of the signal board and the scaling of the words the
// drivers write into it. The simulated FPGA decodes its registers with these
// same definitions, so both sides always agree on numbers, bits and units.
//
// Registers are 16 bits wide and addressed by number. Per-channel registers
// are listed as "channel 1 / channel 2" (channel index 0 / 1).
#pragma once

#include <stdint.h>

#include <cmath>

enum : int {
    DRV_REG_COUNT = 256,

    DRV_REG_VERSION = 0,       // bits 0-7 low, 8-11 mid, 12-15 high version field
    DRV_REG_CLOCK = 4,         // reference clock control
    DRV_REG_GLOBAL_CTRL = 10,  // global control
    DRV_REG_OVERLOAD_STATUS = 31,
    DRV_REG_POLARITY = 80,     // output inversion, one bit per channel
    DRV_REG_ROUTING = 82,      // connector routing
    DRV_REG_MANUAL_TRIGGER = 84,
    DRV_REG_WAVE_COMBINE = 86,
    DRV_REG_COMBINE_SCALE = 88,
    DRV_REG_OUTPUT_CTRL = 158,  // output switches, extra attenuation, overload mask
    DRV_REG_NOISE = 241,        // noise generator, one bit per channel
};

// Register 10, global control.
constexpr uint16_t DRV_GLOBAL_TAKE_EFFECT = 1u << 12;
constexpr uint16_t DRV_GLOBAL_SPECIAL_COUPLING = 1u << 13;
constexpr uint16_t DRV_GLOBAL_EN_RESET_DDS = 1u << 14;
constexpr uint16_t DRV_GLOBAL_TRACK_OR_SPECIAL_COUPLING = 1u << 15;

// Channel control register (36 / 68).
constexpr uint16_t DRV_CH_CTRL_WAVE_RAM_FLAG = 1u << 0;
constexpr uint16_t DRV_CH_CTRL_WAVE_LOAD = 1u << 1;      // first wave memory: written 0, then 1
constexpr uint16_t DRV_CH_CTRL_MOD_WAVE_LOAD = 1u << 2;  // second (modulating) memory: 0, then 1
constexpr uint16_t DRV_CH_CTRL_TRIGGER_SOURCE_MASK = 3u << 4;
constexpr uint16_t DRV_CH_CTRL_RUN_MODE_MASK = 3u << 6;
constexpr uint16_t DRV_CH_CTRL_RUN_MODE_LATCH = 1u << 8;
constexpr uint16_t DRV_CH_CTRL_EDGE = 1u << 9;
constexpr uint16_t DRV_CH_CTRL_TRIGGER_ENABLE = 1u << 10;
constexpr uint16_t DRV_CH_CTRL_GATE_CLOSED = 1u << 11;  // set while the output gate is closed
constexpr uint16_t DRV_CH_CTRL_SAMPEX = 1u << 12;       // arbitrary wave point by point

// Register 158, output control.
constexpr uint16_t DRV_OUTPUT_CTRL_OVERLOAD_MASKED = 1u << 4;

// Pulse control register (196 / 212).
constexpr uint16_t DRV_PULSE_CTRL_MODE = 1u << 15;

// The registers of one channel.
struct drv_ch_regs_t {
    int ctrl;            // 36 / 68, channel control
    int dds_word[3];     // 32, 33, 34 / 64, 65, 66: carrier DDS word, low, middle, high 16 bits
    int phase;           // 35 / 67: carrier phase word
    int amp_gain;        // 38 / 70: amplitude gain within the range, 0 ... 65535
    int amp_range;       // 45 / 77: amplitude range step, 0 ... DRV_AMP_RANGES - 1
    int adder_dac;       // 132 / 134: offset-adder DAC, signed
    int pulse_ctrl;      // 196 / 212: pulse generator control
    int pulse_width[2];  // 197, 198 / 213, 214: width, low / high half
    int pulse_rise[2];   // 199, 200 / 215, 216: rise time, low / high half
    int pulse_fall[2];   // 201, 202 / 217, 218: fall time, low / high half
    int noise_band[2];   // 242, 243 / 244, 245: noise bandwidth code, low / high half
    uint16_t polarity_bit;       // in register 80, set = inverted
    uint16_t output_switch_bit;  // in register 158
    uint16_t noise_bit;          // in register 241
};

inline const drv_ch_regs_t& drv_ch_regs(int ch)
{
    static const drv_ch_regs_t regs[2] = {
        {36, {32, 33, 34}, 35, 38, 45, 132, 196, {197, 198}, {199, 200}, {201, 202}, {242, 243},
         1u << 3, 1u << 0, 1u << 0},
        {68, {64, 65, 66}, 67, 70, 77, 134, 212, {213, 214}, {215, 216}, {217, 218}, {244, 245},
         1u << 2, 1u << 1, 1u << 1},
    };
    return regs[ch == 0 ? 0 : 1];
}

// ---------------------------------------------------------------------------
// Scaling of the words.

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

inline double drv_dds_frequency(uint64_t word)
{
    return static_cast<double>(word) * DRV_DDS_CLOCK_HZ / std::ldexp(1.0, DRV_DDS_WORD_BITS);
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

inline double drv_phase_degrees(uint16_t word)
{
    return word * 360.0 / 65536.0;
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

inline double drv_amp_decode(uint16_t range, uint16_t gain)
{
    return drv_amp_range_full_scale(range) * gain / 65535.0;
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

inline double drv_offset_decode(uint16_t code)
{
    return static_cast<int16_t>(code) * DRV_OFFSET_FULL_SCALE_V / 32767.0;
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

inline double drv_period_fraction(uint32_t word)
{
    return word / 4294967296.0;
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

inline double drv_noise_band_hz(uint32_t code)
{
    return code * DRV_FPGA_CLOCK_HZ / 1048576.0;
}

// Wave memories: samples travel as 16-bit little-endian words in DMA
// transfers of at most this many bytes.
constexpr int DRV_DMA_TRANSFER_BYTES = 4096;
