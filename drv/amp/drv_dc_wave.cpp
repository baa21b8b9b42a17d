/*
 * Builds a wave of one repeated sample and sends it to a channel by one of two ways: through the
 * wave store, which fits it to the DAC width, or as raw bytes straight to the FPGA. Resetting a
 * channel uses the first way with zero.
 */
#include "drv/amp/drv_dc_wave.h"

#include <vector>

#include "drv/fpga/drv_fpga.h"
#include "drv/fpga/drv_instance_manage.h"
#include "drv/wave/drv_wave_data.h"
#include "platform/board_io.h"

namespace {

constexpr size_t kConstWavePoints = 16384;

}  // namespace

int drv_dc_wave_t::load_const_wave(int ch, int16_t sample, bool rescale)
{
    std::vector<int16_t> wave(kConstWavePoints, sample);
    if (rescale) {
        return drv_get_wave_data()->download_to_channel(ch, drv_samples_t::of(std::move(wave)));
    }
    std::vector<uint8_t> bytes(kConstWavePoints * 2);
    for (size_t i = 0; i < kConstWavePoints; ++i) {
        // Low byte first: -2 (0xFFFE) becomes FE, FF.
        bytes[2 * i] = static_cast<uint8_t>(sample & 0xFF);
        bytes[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(sample) >> 8) & 0xFF);
    }
    // The strobe comes first because the block write itself names no channel.
    drv_get_fpga()->fpga_strobe_wave_load(ch, 0);
    return reg_write_fpga_block_buff(&board_io(), bytes.data(), bytes.size());
}

int drv_dc_wave_t::reset_ch_wave(int ch)
{
    // Pulse mode and noise are cleared even when the load fails; its result is still returned.
    const int r = load_zero_wave(ch);
    drv_get_fpga()->fpga_set_pulse_mode(ch, 0);
    drv_get_fpga()->fpga_set_noise_bit(ch, 0);
    return r;
}

drv_dc_wave_t* drv_get_dc_wave()
{
    static drv_dc_wave_t instance;
    return &instance;
}
