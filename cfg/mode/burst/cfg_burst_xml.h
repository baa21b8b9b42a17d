// The burst keys of one channel in the settings files, below
// "ch_<n>:burst:". One value is written or read at a time: integers in
// decimal, the period and start phase with six decimals, the delay with ten
// significant digits; a read answers above 0 with the value, else 0 or below
// with the value untouched.
#pragma once

#include <string>

#include "core/unit_value.h"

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

    void save_int(const std::string& path, key_t k, int value);
    void save_fixed(const std::string& path, key_t k, double value);
    void save_delay(const std::string& path, double seconds);
    int load_int(const std::string& path, key_t k, int* out);
    int load_unit_value(const std::string& path, key_t k, unit_value_t* out);

private:
    std::string keys[KEY_COUNT];
    int channel = 0;
};
