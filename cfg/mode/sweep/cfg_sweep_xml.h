// The sweep keys of one channel in the settings files, below
// "ch_<n>:sweep:", as a table in the order save writes and load reads them
// (cfg/root/cfg_settings_keys.h): numbers in base units with six decimals
// (the unit code left out), enumerations in decimal. A load keeps each
// value in its domain (a finite number, an enumeration among its listed
// values) and reaches no hardware; a value outside it keeps the value in
// force, is logged and has the settings file repaired.
#pragma once

#include <array>
#include <string>

#include "cfg/root/cfg_settings_keys.h"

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

    cfg_sweep_xml_t();
    cfg_sweep_xml_t(const cfg_sweep_xml_t&) = default;
    // Copies nothing: the keys and the channel stay this holder's.
    cfg_sweep_xml_t& operator=(const cfg_sweep_xml_t&) { return *this; }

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
