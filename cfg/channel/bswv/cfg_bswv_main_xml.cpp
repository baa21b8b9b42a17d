// The basic-wave keys of a channel in the settings files, below the channel
// prefix "ch_<n>:": saved in a fixed order, loaded with each value checked
// against its domain (a value outside it leaves the setting in force, as a
// key that cannot be read does). Loads output nothing.
#include <cmath>
#include <cstdio>

#include <glog/logging.h>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/root/cfg_lib_xml.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

const char* const kWaveNames[] = {"sine", "square", "ramp", "pulse", "noise", "dc", "arb"};

std::string prefix(int ch)
{
    return "ch_" + std::to_string(ch) + ":bswv:";
}

std::string harmonic_key(int ch, const char* what, int order)
{
    return prefix(ch) + "harmonic_" + what + "_" + std::to_string(order) + "_node:";
}

// Six decimals, as "%Lf" writes a long double.
void save_fixed(const std::string& path, const std::string& key, double value)
{
    char text[128];
    std::snprintf(text, sizeof text, "%Lf", static_cast<long double>(value));
    cfg_lib_xml_t(path, "").set_node_and_content(key, text);
}

// Nine significant digits.
void save_general(const std::string& path, const std::string& key, double value)
{
    cfg_lib_xml_t(path, "").set_node_double(key, value);
}

void save_int(const std::string& path, const std::string& key, int value)
{
    cfg_lib_xml_t(path, "").set_node_and_content(key, std::to_string(value));
}

// A value read that lies outside its domain: the setting in force stays,
// and the current settings file gets it back after the load.
void refuse_loaded(const std::string& path, const std::string& key)
{
    LOG(WARNING) << "settings file " << path << ": " << key
                 << " is outside its domain; the setting in force is kept";
    cfg_lib_xml_t(path, "").repair_settings_file();
}

// A finite number for which ok() holds, or the field stays.
template <typename Ok>
bool load_double(const std::string& path, const std::string& key, double& field, Ok ok)
{
    double v = 0;
    if (cfg_lib_xml_t(path, "").get_double(key, v) <= 0) {
        return false;
    }
    if (!std::isfinite(v) || !ok(v)) {
        refuse_loaded(path, key);
        return false;
    }
    field = v;
    return true;
}

bool load_double(const std::string& path, const std::string& key, double& field)
{
    return load_double(path, key, field, [](double) { return true; });
}

template <typename Ok>
void load_int(const std::string& path, const std::string& key, int& field, Ok ok)
{
    int v = 0;
    if (cfg_lib_xml_t(path, "").get_int(key, v) <= 0) {
        return;
    }
    if (!ok(v)) {
        refuse_loaded(path, key);
        return;
    }
    field = v;
}

bool is_switch(int v)
{
    return v == 0 || v == 1;
}

bool is_load(int v)
{
    return (v >= 50 && v <= 100000) || v == CFG_LOAD_HIGH_Z;
}

}  // namespace

void cfg_bswv_main_t::save(const std::string& path)
{
    const std::string p = prefix(channel);
    int type = (wave_type >= CFG_WAVE_SINE && wave_type <= CFG_WAVE_ARB) ? wave_type : CFG_WAVE_SINE;
    cfg_lib_xml_t(path, "").set_node_and_content(p + "wave_type:", kWaveNames[type]);
    unit_value_t v{};
    save_fixed(path, p + "frq:", frq);
    save_fixed(path, p + "amp:", amp);
    save_fixed(path, p + "offset:", offset);
    save_fixed(path, p + "dc_offset:", dc_level);
    get_phase(&v);
    save_fixed(path, p + "phase:", v.value);
    save_general(path, p + "square_duty:", square_duty);
    save_fixed(path, p + "sym:", sym);
    save_general(path, p + "pulse_width:", pulse_width);
    get_pulse_delay(&v);
    save_general(path, p + "pulse_delay:", v.value);
    save_general(path, p + "pulse_rise:", pulse_rise);
    save_general(path, p + "pulse_fall:", pulse_fall);
    save_int(path, p + "load:", load_ohm);
    save_int(path, p + "arb_mode_node:", arb_mode);
    save_int(path, p + "arb_type_node:", arb.get_built_in_wave());
    save_fixed(path, p + "sample_rate_node:", sample_rate);
    save_int(path, p + "noise_bandwidth_switch:", noise_bandwidth_switch);
    save_fixed(path, p + "noise_bandwidth:", noise_bandwidth);
    save_int(path, p + "harmonic_switch_node:", harmonic_switch);
    save_int(path, p + "harmonic_type_node:", harmonic_type);
    save_int(path, p + "harmonic_order_node:", harmonic_order);
    for (const auto& [order, record] : harmonic_map) {
        save_fixed(path, harmonic_key(channel, "amp", order), record.amp);
        save_fixed(path, harmonic_key(channel, "dbc", order), record.dbc);
        save_fixed(path, harmonic_key(channel, "phase", order), record.phase);
    }
}

void cfg_bswv_main_t::load(const std::string& path)
{
    const std::string p = prefix(channel);
    std::string name;
    if (cfg_lib_xml_t(path, "").get_string(p + "wave_type:", name) > 0) {
        for (int t = CFG_WAVE_SINE; t <= CFG_WAVE_ARB; ++t) {
            if (name == kWaveNames[t]) {
                wave_type = t;
            }
        }
    }
    auto positive = [](double x) { return x > 0; };
    load_double(path, p + "frq:", frq, positive);
    load_double(path, p + "amp:", amp);
    load_double(path, p + "offset:", offset);
    load_double(path, p + "dc_offset:", dc_level);
    // The delay first: it carries its phase, which a phase key then overrides.
    if (load_double(path, p + "pulse_delay:", pulse_delay)) {
        phase = -360 * pulse_delay * frq;
    }
    load_double(path, p + "phase:", phase);
    load_double(path, p + "square_duty:", square_duty);
    load_double(path, p + "sym:", sym);
    load_double(path, p + "pulse_width:", pulse_width);
    load_double(path, p + "pulse_rise:", pulse_rise);
    load_double(path, p + "pulse_fall:", pulse_fall);
    load_int(path, p + "load:", load_ohm, is_load);
    load_int(path, p + "arb_mode_node:", arb_mode, is_switch);
    int index = -1;
    load_int(path, p + "arb_type_node:", index, [](int v) { return v >= 0; });
    if (index >= 0 && drv_select_arb_wave(channel, index) > 0) {
        arb.store_built_in_wave(index);
    }
    load_double(path, p + "sample_rate_node:", sample_rate, positive);
    load_int(path, p + "noise_bandwidth_switch:", noise_bandwidth_switch, is_switch);
    if (get_noise_bandset_support() != 1) {
        noise_bandwidth_switch = 0;
    }
    load_double(path, p + "noise_bandwidth:", noise_bandwidth);
    load_int(path, p + "harmonic_switch_node:", harmonic_switch, is_switch);
    load_int(path, p + "harmonic_type_node:", harmonic_type, [](int v) { return v >= 0 && v <= 2; });
    load_int(path, p + "harmonic_order_node:", harmonic_order, [](int v) { return v >= 2 && v <= 10; });
    for (int order = 2; order <= 10; ++order) {
        harmonic_record_t& record = harmonic_map[order];
        load_double(path, harmonic_key(channel, "amp", order), record.amp, [](double x) { return x >= 0; });
        load_double(path, harmonic_key(channel, "dbc", order), record.dbc);
        load_double(path, harmonic_key(channel, "phase", order), record.phase);
    }
}
