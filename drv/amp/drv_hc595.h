// The 74HC595 relay chain of the signal board: one 16-bit word per series,
// kept here and shifted out whole (register 6, latched by register 7) after
// every change. The switches are numbered; each series places them at its
// own bits of the word.
#pragma once

#include <stdint.h>

class drv_hc595_t {
public:
    // path_bits: the sine and square path relays, {sine, square} of
    // channel 1 then of channel 2; null for a series without them.
    drv_hc595_t(const uint16_t* switch_bits, uint16_t reference_bit, const uint16_t* path_bits = nullptr)
        : switch_bits_(switch_bits), reference_bit_(reference_bit), path_bits_(path_bits)
    {
    }

    // Sets (value 1) or clears (any other value) switch n of the word and
    // shifts the word out: 1, or -13 for a switch the series has not.
    int set_switch(int n, int value);
    int get_switch(int n) const;
    // The bits of mask set as in bits, shifted out (the amplitude path's
    // stage and DC relays).
    void set_masked(uint16_t mask, uint16_t bits);
    // The word last shifted out.
    uint16_t get_word() const { return word_; }
    // Power-on state: every relay released (word 0), nothing shifted.
    void reset_state() { word_ = 0; }

    // Switch 1 and 2: the counter input's coupling (0 AC, 1 DC) and HFR relay.
    int set_counter_coupling(int dc) { return set_switch(1, dc); }
    int set_counter_hfr(int on) { return set_switch(2, on); }
    // The reference relay: 1 external reference, any other value internal.
    void set_reference(int ext);
    int get_reference() const { return (word_ & reference_bit_) ? 1 : 0; }

    // The channel's sine and square path relays (drv/amp/drv_cali_paths.cpp),
    // 1 on: nothing on a series without them. The getters give the relay's
    // state, 0 on such a series.
    void set_sine_path(int ch, int on);
    void get_sine_path(int ch, int& out) const;
    void set_square_path(int ch, int on);
    void get_square_path(int ch, int& out) const;

private:
    void shift_out();
    // The path relay at index of path_bits_.
    void set_path(int index, int on);
    int get_path(int index) const;

    const uint16_t* switch_bits_;
    uint16_t reference_bit_;
    const uint16_t* path_bits_;
    uint16_t word_ = 0;
};

// The relay chain of the series chosen at start-up.
drv_hc595_t* drv_get_hc595();
