// The modulation keys of one owner in the settings files: the type key of
// a channel's modulation, and below "ch_<n>:mdwv:<type name>:" the keys of
// one modulation type. One value is written or read at a time; a write
// gives the value's text form (integers in decimal, numbers with six
// decimals, the unit code left out), a read answers above 0 with the value,
// else 0 or below with the value untouched.
#pragma once

#include <string>

#include "core/unit_value.h"

class cfg_mod_xml_t {
public:
    enum key_t {
        MOD_TYPE,
        SOURCE,
        ARB_WAVE,
        MOD_WAVE,
        FRQ,
        DEVIATION,
        KEY,
        JUMP,
        PHASE,
        POLARITY,
        KEY_COUNT
    };

    cfg_mod_xml_t() = default;
    cfg_mod_xml_t(const cfg_mod_xml_t&) = default;
    // Copies nothing: the keys and the channel stay this holder's.
    cfg_mod_xml_t& operator=(const cfg_mod_xml_t&) { return *this; }

    // Stores the channel and builds the keys; an empty type name builds
    // the type key only.
    void init(int ch, const std::string& type_name);
    // Stores the channel; the keys stay.
    void set_channel(int ch) { channel = ch; }
    int get_channel() const { return channel; }
    const std::string& key(key_t k) const { return keys[k]; }

    void save_int(const std::string& path, key_t k, int value);
    void save_string(const std::string& path, key_t k, const std::string& value);
    void save_unit_value(const std::string& path, key_t k, const unit_value_t& value);
    int load_int(const std::string& path, key_t k, int* out);
    int load_string(const std::string& path, key_t k, std::string* out);
    int load_unit_value(const std::string& path, key_t k, unit_value_t* out);

private:
    std::string keys[KEY_COUNT];
    int channel = 0;
};
