// The burst keys of one channel in the settings files, below
// "ch_<n>:burst:", as a table in the order save writes them
// (cfg/root/cfg_settings_keys.h): integers in decimal, the period and start
// phase with six decimals, the delay with ten significant digits. A load
// reads every key but the start phase (the carrier's keys restore it); a
// value outside its domain keeps the value in force, is logged and has the
// settings file repaired.
#pragma once

#include <array>
#include <string>

#include "cfg/root/cfg_settings_keys.h"

class cfg_burst_xml_t {
public:
    enum key_t {
        PERIOD,
        START_PHASE,
        NCYCLES_GATED,
        SOURCE,
        TRIG_OUT,
        DELAY,
        CYCLES_MODE,
        CYCLES,
        POLARITY,
        EDGE,
        KEY_COUNT
    };

    cfg_burst_xml_t();
    cfg_burst_xml_t(const cfg_burst_xml_t&) = default;
    // Copies nothing: the keys and the channel stay this holder's.
    cfg_burst_xml_t& operator=(const cfg_burst_xml_t&) { return *this; }

    // Stores the channel and builds the keys.
    void init(int ch);
    // Stores the channel; the keys stay.
    void set_channel(int ch) { channel = ch; }
    int get_channel() const { return channel; }
    std::string key(key_t k) const { return table.key(k); }

    // The keys as rows below the channel's prefix, read and written with
    // the model's field of each key, in the order of key_t.
    using fields_t = cfg_key_table_t<KEY_COUNT>::fields_t;
    cfg_key_table_t<KEY_COUNT> table;

private:
    int channel = 0;
};
