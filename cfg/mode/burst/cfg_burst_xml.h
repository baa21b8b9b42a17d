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

    cfg_burst_xml_t() = default;
    cfg_burst_xml_t(const cfg_burst_xml_t&) = default;
    // Copies nothing: the keys and the channel stay this holder's.
    cfg_burst_xml_t& operator=(const cfg_burst_xml_t&) { return *this; }

    // Stores the channel and builds the keys.
    void init(int ch);
    // Stores the channel; the keys stay.
    void set_channel(int ch) { channel = ch; }
    int get_channel() const { return channel; }
    const std::string& key(key_t k) const { return keys[k]; }

    // The model's field of each key, in the order of key_t.
    using fields_t = std::array<cfg_key_field_t, KEY_COUNT>;
    void save(const std::string& path, const fields_t& fields) const;
    void load(const std::string& path, const fields_t& fields) const;
    // The defaults of init; the cycles mode keeps its value.
    static void set_defaults(const fields_t& fields);

private:
    std::string prefix;
    std::string keys[KEY_COUNT];
    int channel = 0;
};
