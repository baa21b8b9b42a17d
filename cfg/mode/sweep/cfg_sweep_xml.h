// The sweep keys of one channel in the settings files, below
// "ch_<n>:sweep:", in the order save writes and load reads them. Numbers
// are written in base units with six decimals (the unit code left out),
// enumerations in decimal. A load keeps each value in its domain (a finite
// number, an enumeration among its listed values) and reaches no hardware;
// a value outside it keeps the value in force, is logged and has the
// settings file repaired.
#pragma once

#include <string>

#include "core/unit_value.h"

class cfg_sweep_xml_t {
public:
    enum key_t {
        TIME,
        START_FRQ,
        STOP_FRQ,
        SPAN_FRQ,
        SOURCE,
        EXTERN_TRIG_EDGE,
        TRIG_OUT,
        SWEEP_MODE,
        DIRECTION,
        KEY_COUNT
    };

    cfg_sweep_xml_t() = default;
    cfg_sweep_xml_t(const cfg_sweep_xml_t&) = default;
    // Copies nothing: the keys and the channel stay this holder's.
    cfg_sweep_xml_t& operator=(const cfg_sweep_xml_t&) { return *this; }

    // Stores the channel and builds the keys.
    void init(int ch);
    // Stores the channel; the keys stay.
    void set_channel(int ch) { channel = ch; }
    int get_channel() const { return channel; }
    const std::string& key(key_t k) const { return keys[k]; }

    void save_int(const std::string& path, key_t k, int value);
    void save_unit_value(const std::string& path, key_t k, const unit_value_t& value);
    // The value read into *field (unit code 14) when it is a finite number.
    void load_unit_value(const std::string& path, key_t k, unit_value_t* field);
    // The value read into *field when it lies in [lowest, highest].
    void load_int(const std::string& path, key_t k, int lowest, int highest, int* field);

private:
    std::string keys[KEY_COUNT];
    int channel = 0;
};
