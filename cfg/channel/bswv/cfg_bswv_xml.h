// The basic-wave keys of one channel in the settings files: the key texts
// below "ch_<n>:bswv:", built once whenever the channel is set, and one
// save and one load per item. A save writes the value in the item's text
// form; a load answers 1 with *out filled, or the failed read's negative
// code (-13 for a wave name outside the table, -51 for a harmonic order
// without keys) and leaves *out as it was.
#pragma once

#include <map>
#include <string>

#include "core/unit_value.h"

// The three keys of one harmonic order.
struct cfg_harmonic_keys_t {
    std::string amp;
    std::string dbc;
    std::string phase;
};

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

    cfg_bswv_xml_t() = default;
    cfg_bswv_xml_t(const cfg_bswv_xml_t&) = default;
    // Copies nothing: the keys stay those of this holder's channel.
    cfg_bswv_xml_t& operator=(const cfg_bswv_xml_t&) { return *this; }

    void init(int ch) { set_ch(ch); }
    void set_ch(int ch);
    int get_ch() const { return channel; }

    const std::string& key(item_t item) const { return keys[item]; }
    // The keys of a harmonic order, null for an order outside 2..10.
    const cfg_harmonic_keys_t* harmonic_keys(int order) const;

    void save_wave_type(const std::string& path, int type);
    int load_wave_type(const std::string& path, int* out);

    void save_frq(const std::string& path, unit_value_t value);
    void save_amp(const std::string& path, unit_value_t value);
    void save_offset(const std::string& path, unit_value_t value);
    void save_dc_offset(const std::string& path, unit_value_t value);
    void save_phase(const std::string& path, unit_value_t value);
    void save_square_duty(const std::string& path, unit_value_t value);
    void save_sym(const std::string& path, unit_value_t value);
    void save_pulse_width(const std::string& path, unit_value_t value);
    void save_pulse_delay(const std::string& path, unit_value_t value);
    void save_pulse_rise(const std::string& path, unit_value_t value);
    void save_pulse_fall(const std::string& path, unit_value_t value);
    void save_sample_rate(const std::string& path, unit_value_t value);
    void save_noise_bandwidth(const std::string& path, unit_value_t value);
    int load_frq(const std::string& path, double* out);
    int load_amp(const std::string& path, double* out);
    int load_offset(const std::string& path, double* out);
    int load_dc_offset(const std::string& path, double* out);
    int load_phase(const std::string& path, double* out);
    int load_square_duty(const std::string& path, double* out);
    int load_sym(const std::string& path, double* out);
    int load_pulse_width(const std::string& path, double* out);
    int load_pulse_delay(const std::string& path, double* out);
    int load_pulse_rise(const std::string& path, double* out);
    int load_pulse_fall(const std::string& path, double* out);
    int load_sample_rate(const std::string& path, double* out);
    int load_noise_bandwidth(const std::string& path, double* out);

    void save_load(const std::string& path, int value);
    void save_arb_mode(const std::string& path, int value);
    void save_arb_type(const std::string& path, int value);
    void save_noise_bandwidth_switch(const std::string& path, int value);
    void save_harmonic_switch(const std::string& path, int value);
    void save_harmonic_type(const std::string& path, int value);
    void save_harmonic_order(const std::string& path, int value);
    int load_load(const std::string& path, int* out);
    int load_arb_mode(const std::string& path, int* out);
    int load_arb_type(const std::string& path, int* out);
    int load_noise_bandwidth_switch(const std::string& path, int* out);
    int load_harmonic_switch(const std::string& path, int* out);
    int load_harmonic_type(const std::string& path, int* out);
    int load_harmonic_order(const std::string& path, int* out);

    // An order without keys writes nothing.
    void save_harmonic_amp(const std::string& path, int order, double value);
    void save_harmonic_dbc(const std::string& path, int order, double value);
    void save_harmonic_phase(const std::string& path, int order, double value);
    int load_harmonic_amp(const std::string& path, int order, double* out);
    int load_harmonic_dbc(const std::string& path, int order, double* out);
    int load_harmonic_phase(const std::string& path, int order, double* out);

private:
    void build_keys(int ch);
    void save_fixed(const std::string& path, item_t item, double value);
    void save_general(const std::string& path, item_t item, double value);
    void save_int(const std::string& path, item_t item, int value);
    int load_double(const std::string& path, item_t item, double* out);
    int load_int(const std::string& path, item_t item, int* out);

    int channel = 0;
    std::string keys[ITEM_COUNT];
    std::map<int, cfg_harmonic_keys_t> harmonic_key_map;
};
