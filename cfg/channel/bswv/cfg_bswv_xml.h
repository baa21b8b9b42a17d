// The basic-wave keys of one channel in the settings files, below
// "ch_<n>:bswv:", as one table of the settings-key loader
// (cfg/root/cfg_settings_keys.h) in the order of the file: the wave type by
// name, numbers with six decimals or with nine significant digits, integers
// in decimal, then the three keys of each harmonic order 2 to 10. A load
// takes each value in its domain; a value outside it keeps the setting in
// force, is logged and has the settings file repaired.
#pragma once

#include <array>
#include <string>

#include "cfg/root/cfg_settings_keys.h"

class cfg_bswv_xml_t {
public:
    // The items in the order of the file.
    enum item_t {
        WAVE_TYPE,
        FRQ,
        AMP,
        OFFSET,
        DC_OFFSET,
        PHASE,
        SQUARE_DUTY,
        SYM,
        PULSE_WIDTH,
        PULSE_DELAY,
        PULSE_RISE,
        PULSE_FALL,
        LOAD,
        ARB_MODE,
        ARB_TYPE,
        SAMPLE_RATE,
        NOISE_BANDWIDTH_SWITCH,
        NOISE_BANDWIDTH,
        HARMONIC_SWITCH,
        HARMONIC_TYPE,
        HARMONIC_ORDER,
        ITEM_COUNT
    };

    // The rows after the items: amplitude, dBc and phase of each order.
    static constexpr int HARMONIC_FIRST_ORDER = 2;
    static constexpr int HARMONIC_LAST_ORDER = 10;
    static constexpr int ROW_COUNT = ITEM_COUNT + 3 * (HARMONIC_LAST_ORDER - HARMONIC_FIRST_ORDER + 1);
    // The row of a harmonic order's amplitude; its dBc and phase follow.
    static constexpr int harmonic_row(int order) { return ITEM_COUNT + 3 * (order - HARMONIC_FIRST_ORDER); }

    cfg_bswv_xml_t();
    cfg_bswv_xml_t(const cfg_bswv_xml_t&) = default;
    // Copies nothing: the keys stay those of this holder's channel.
    cfg_bswv_xml_t& operator=(const cfg_bswv_xml_t&) { return *this; }

    void init(int ch) { set_ch(ch); }
    void set_ch(int ch);
    int get_ch() const { return channel; }

    // The rows below the channel's prefix, read and written with the
    // model's field of each row; the defaults leave the arbitrary wave's own.
    using fields_t = cfg_key_table_t<ROW_COUNT>::fields_t;
    cfg_key_table_t<ROW_COUNT> table;

private:
    int channel = 0;
};
