// The modulation keys of one owner in the settings files: the type key of
// a channel's modulation, and below "ch_<n>:mdwv:<type name>:" the keys of
// one modulation type, as rows {key, type, domain, default} read and
// written by the settings-key loader (cfg/root/cfg_settings_keys.h):
// integers in decimal, numbers with six decimals (the unit code left out),
// the arbitrary wave by name. Each owner names the keys it writes and reads,
// in its order; a value outside its domain keeps the value in force, is
// logged and has the settings file repaired.
#pragma once

#include <initializer_list>
#include <string>

#include "cfg/root/cfg_settings_keys.h"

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

    // The owner's field of one key.
    struct field_t {
        key_t key;
        cfg_key_field_t field;
    };
    using fields_t = std::initializer_list<field_t>;
    void save(const std::string& path, fields_t fields) const;
    void load(const std::string& path, fields_t fields) const;
    // The defaults that an owner's init gives.
    static void set_defaults(fields_t fields);

private:
    std::string keys[KEY_COUNT];
    int channel = 0;
};
