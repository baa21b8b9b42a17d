// The FPGA driver family: bitstream load, register port, the bits of the
// global, channel, polarity and output registers, and the DMA block writer
// of the wave memories. One class per series.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "drv/fpga/drv_fpga_ops.h"
#include "platform/board_io.h"

class drv_fpga_t {
public:
    virtual ~drv_fpga_t() = default;

    // Series constants.
    virtual int get_dac_bits() const = 0;  // width of the wave DAC

    // Power-on driver state: outputs remembered off, protection off.
    void reset_state();

    // Loads the bitstream through the configuration port when its MD5 digest
    // matches the stored one: 1, or negative (-13 unreadable or wrong
    // digest, -12 the device did not take it).
    int fpga_load_bitstream(const std::string& path, const std::string& md5_path);
    // Power-on register state: gates closed, output switches off, polarity
    // normal, overload detection masked while the protection is off.
    int fpga_init_registers();

    // Register port.
    uint16_t reg_read(int reg);
    int reg_write(int reg, uint16_t value);
    // Read-modify-write of the bits of mask: set when on, cleared otherwise.
    int reg_set_bits(int reg, uint16_t mask, bool on);
    // The same, writing only when a bit changes; answers 1 when it wrote.
    int reg_change_bits(int reg, uint16_t mask, bool on);

    uint16_t fpga_get_version();
    // Bit 12 of register 10 set, then cleared.
    void fpga_take_effect();

    void fpga_set_output_gate(int ch, int open);
    void fpga_set_output_switch(int ch, int on);
    int fpga_get_output_switch(int ch);
    void fpga_set_polarity_bit(int ch, int inverted);
    void fpga_set_noise_bit(int ch, int on);
    void fpga_set_pulse_mode(int ch, int on);
    void fpga_set_sampex(int ch, int on);
    void fpga_set_adder_dac(int ch, uint16_t code);
    void fpga_set_carrier_word(int ch, uint64_t word);
    void fpga_set_phase_word(int ch, uint16_t word);
    void fpga_set_pulse_words(int ch, uint32_t width, uint32_t rise, uint32_t fall);
    void fpga_set_noise_band_code(int ch, uint32_t code);
    // Strobes the load bit of a wave memory (0 first, 1 modulating): 0, then 1.
    // The memory's content key is forgotten (the first memory's or, while
    // the sweep-profile bit is set, the profile table's).
    void fpga_strobe_wave_load(int ch, int memory);

    // What the driver last loaded into a channel's memory (0 the first wave
    // memory, 1 the modulating memory, 2 the sweep profile table), as a key of
    // its content: a loader that names its content with a key skips the load
    // when the memory holds that key already. 0 is no key. A strobe, a reset
    // of the driver state and a bitstream load forget the keys, so a load by
    // a loader without key (calibration, for example) is never taken for
    // another content.
    enum { MEMORY_WAVE = 0, MEMORY_MOD = 1, MEMORY_PROFILE = 2 };
    bool holds(int ch, int memory, uint64_t key) const;
    void set_held(int ch, int memory, uint64_t key);

    // Register 4, the reference clock (drv/clock/drv_clock_source.cpp).
    uint16_t fpga_get_clock_reg();
    void fpga_set_clock_reg(uint16_t value);
    // 1 when bit 4 (locked) is set; otherwise a console line and 0.
    int fpga_is_clock_source_stable();

    // The serial flash behind the FPGA (drv/flash/drv_flash.cpp). The largest
    // read and program pieces, in bytes.
    struct flash_attr_t {
        int max_read_bytes;
        int max_write_bytes;
    };
    flash_attr_t fpga_get_flash_attr();
    // Erases block 0 to 7 to 0xFF, waiting 500 ms per busy status reading:
    // 1, or 0 for another id (no erase) or when still busy after 11 waits.
    int fpga_clear_flash_sector(int block_id);
    // 1 with address = block x 65536 for blocks 0 to 7; else 0, address kept.
    int fpga_get_flash_block_addr(int block_id, int& address);
    // 1 with the block holding start and the number of blocks covering
    // [start, start + length), a part block counting whole; 0 when start
    // lies outside the flash.
    int fpga_get_flash_block_range(int start, int length, int& first, int& count);
    // One piece of at most the attribute size inside the flash: 1, or 0.
    int fpga_program_flash_piece(int address, const uint8_t* data, int count);
    int fpga_read_flash_piece(int address, uint8_t* data, int count);

    // Calibration hardware (drv/amp/drv_cali_paths.cpp). The feedback-ADC word
    // once the converter reports ready (register 98 bit 15): 0 up to the
    // series' full scale, or -1 when it is not ready within 100 ms.
    int read_fb_adc();
    virtual int get_fb_adc_bits() const = 0;
    // The channel's square comparator level (smaller series); nothing on
    // the larger series.
    virtual void set_square_duty_level(int ch, double level);
    // The reference-oscillator trim DAC (larger series); nothing on the
    // smaller series.
    virtual void set_time_base_dac(int code);

    // Amplitude path (drv/amp/drv_amp_path.cpp). The control DAC's code for a
    // voltage: 0 outside -3 ... 3 V and for negative voltages, else the
    // truncated V x 10922.333. The channel's control DAC by voltage or code
    // (41 / 43): 1, or 0 for another channel. The multiplier control (37 /
    // 39 := V x 32767 / 3, signed) for -1 ... 1 V: 1; otherwise a console
    // line, nothing written and 0. The wave-RAM flag of the channel control
    // register set or cleared.
    static uint16_t ctl_volt_to_code(double volt);
    int set_ctl_dac_volt(int ch, double volt);
    int set_ctl_dac_code(int ch, uint16_t code);
    int set_multiplier_ctrl_volt(int ch, double volt);
    void fpga_set_wave_ram_flag(int ch);
    void fpga_clear_wave_ram_flag(int ch);

    // Output state remembered per channel, and the overload protection.
    int output_state(int ch) const { return output_state_[ch == 0 ? 0 : 1]; }
    void remember_output_state(int ch, int on) { output_state_[ch == 0 ? 0 : 1] = on; }
    int overload_protect() const { return overload_protect_; }
    void set_overload_protect_flag(int on) { overload_protect_ = on; }

private:
    void write_pair(const int* regs, uint32_t value);

    void forget_held();

    int output_state_[2] = {0, 0};
    int overload_protect_ = 0;
    uint64_t held_[2][3] = {};
};

class drv_fpga_mirel_t : public drv_fpga_t {
public:
    int get_dac_bits() const override { return 14; }
    int get_fb_adc_bits() const override { return 12; }
    void set_square_duty_level(int ch, double level) override;
};

class drv_fpga_tovan_t : public drv_fpga_t {
public:
    int get_dac_bits() const override { return 16; }
    int get_fb_adc_bits() const override { return 14; }
    void set_time_base_dac(int code) override;
};

// The content key of a loader's table: its kind and the values that
// determine its points (never 0).
uint64_t drv_content_key(int kind, std::initializer_list<double> values = {});
// For tests: with false every load is made, as if no memory held a key.
void drv_set_skip_held_loads(bool on);

// Output state of a channel: remembers it, sets the output gate and the
// output switch.
void drv_set_ch_output_state(drv_fpga_t* fpga, int ch, int on);

// Streams data to the wave memory last strobed, in transfers of 4096 bytes
// and the remainder. For 1843200 bytes or more the progress callback gets
// the fractions 0.0, 0.1 ... 0.9 and 1.0 once each, with the result of the
// last transfer; a failed transfer stops the stream and is reported once with
// the fraction reached. Answers 1, or the failed transfer's negative result.
// The callback is installed by drv_set_block_transfer_progress_cb
// (drv_fpga_ops.h).
int reg_write_fpga_block_buff(board_io_t* device, const uint8_t* data, size_t length);
