// The basic-wave keys of a channel in the settings files, below the channel
// prefix "ch_<n>:": the key holder's keys, built when the channel is set,
// and the model's save in a fixed order and load with each value checked
// against its domain (a value outside it leaves the setting in force, as a
// key that cannot be read does). Loads output nothing.
#include <cmath>
#include <cstdio>

#include <glog/logging.h>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/root/cfg_lib_xml.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

// Indexed by the wave type constants from CFG_WAVE_SINE to CFG_WAVE_ARB, and also the text stored
// in the settings files. Reordering the list would give types the wrong names, and renaming an
// entry would make existing files unreadable for that type.
const char* const kWaveNames[] = {"sine", "square", "ramp", "pulse", "noise", "dc", "arb"};

// The item paths below the channel prefix, in the order of cfg_bswv_xml_t::item_t.
const char* const kItemPaths[] = {
    "bswv:wave_type:",     "bswv:frq:",          "bswv:amp:",
    "bswv:offset:",        "bswv:dc_offset:",    "bswv:phase:",
    "bswv:square_duty:",   "bswv:sym:",          "bswv:pulse_width:",
    "bswv:pulse_delay:",   "bswv:pulse_rise:",   "bswv:pulse_fall:",
    "bswv:load:",          "bswv:arb_mode_node:", "bswv:arb_type_node:",
    "bswv:sample_rate_node:", "bswv:noise_bandwidth_switch:", "bswv:noise_bandwidth:",
    "bswv:harmonic_switch_node:", "bswv:harmonic_type_node:", "bswv:harmonic_order_node:",
};
// Guards the count only. Two swapped rows would still compile and would store values under each
// other's keys.
static_assert(sizeof kItemPaths / sizeof kItemPaths[0] == cfg_bswv_xml_t::ITEM_COUNT, "one path per item");

// Reads into a local first, so the caller's variable changes only when the read answered above 0.
// The fields rely on this to keep their value when a key is absent.
int read_double(const std::string& path, const std::string& key, double* out)
{
    double v = 0;
    int rc = cfg_lib_xml_t(path, "").get_double(key, v);
    if (rc > 0) {
        *out = v;
    }
    return rc;
}

// The value of a load that answered rc: a finite number for which ok()
// holds, or the field stays.
template <typename Ok>
bool take_double(int rc, const double& v, const std::string& path, const std::string& key, double& field, Ok ok)
{
    // v is a reference on purpose. Callers pass the load call and the variable it fills in one
    // argument list, whose evaluation order is unspecified. Passed by value, v could be copied
    // before the load had written it.
    if (rc <= 0) {
        return false;
    }
    // A value that was read but is not acceptable is reported, while an unreadable key is passed
    // over silently. NaN and infinity are ruled out before ok() is asked, so the domain tests see
    // finite numbers only.
    if (!std::isfinite(v) || !ok(v)) {
        cfg_refuse_loaded(path, key);
        return false;
    }
    field = v;
    return true;
}

// For fields without a bound at load time. Through take_double this still means any finite number.
bool any(double) { return true; }

// The integer counterpart of take_double. It takes v by reference for the same reason and needs no
// test for finite values.
template <typename Ok>
void take_int(int rc, const int& v, const std::string& path, const std::string& key, int& field, Ok ok)
{
    if (rc <= 0) {
        return;
    }
    if (!ok(v)) {
        cfg_refuse_loaded(path, key);
        return;
    }
    field = v;
}

// Both ends are included, so 50 and 100000 pass and 49 is refused. High impedance is a special
// constant and is tested on its own.
bool is_load(int v)
{
    return (v >= 50 && v <= 100000) || v == CFG_LOAD_HIGH_Z;
}

}  // namespace

// ---------------------------------------------------------------------------
// The key holder.

void cfg_bswv_xml_t::set_ch(int ch)
{
    // The keys contain the channel number, so they are rebuilt with each change of channel. This
    // has to happen before a save or load, which use the prepared keys.
    channel = ch;
    build_keys(ch);
}

void cfg_bswv_xml_t::build_keys(int ch)
{
    // For channel 1 the frequency key becomes "ch_1:bswv:frq:".
    const std::string prefix = "ch_" + std::to_string(ch) + ":";
    for (int item = 0; item < ITEM_COUNT; ++item) {
        keys[item] = prefix + kItemPaths[item];
    }
    // Emptied first so that no keys of an earlier channel remain.
    harmonic_key_map.clear();
    // The fundamental is the channel's own wave, so the orders start at 2. For channel 1, order 3
    // gets "ch_1:bswv:harmonic_amp_3_node:" and its dbc and phase counterparts.
    for (int order = 2; order <= 10; ++order) {
        const std::string n = std::to_string(order);
        harmonic_key_map[order] = cfg_harmonic_keys_t{prefix + "bswv:harmonic_amp_" + n + "_node:",
                                                      prefix + "bswv:harmonic_dbc_" + n + "_node:",
                                                      prefix + "bswv:harmonic_phase_" + n + "_node:"};
    }
}

// Answers null for an order outside 2 to 10. The pointer refers into the map, so it must not be
// kept across a set_ch, which clears the entries.
const cfg_harmonic_keys_t* cfg_bswv_xml_t::harmonic_keys(int order) const
{
    auto it = harmonic_key_map.find(order);
    return it == harmonic_key_map.end() ? nullptr : &it->second;
}

// Writes the number as fixed text. The pulse times and the square duty use save_general instead.
void cfg_bswv_xml_t::save_fixed(const std::string& path, item_t item, double value)
{
    cfg_lib_xml_t(path, "").set_node_and_content(keys[item], cfg_lib_xml_fixed_text(value));
}

// Nine significant digits.
void cfg_bswv_xml_t::save_general(const std::string& path, item_t item, double value)
{
    // Counting significant digits and not decimals keeps very small values intact, such as the
    // default edge time of 6e-09 s.
    cfg_lib_xml_t(path, "").set_node_double(keys[item], value);
}

void cfg_bswv_xml_t::save_int(const std::string& path, item_t item, int value)
{
    cfg_lib_xml_t(path, "").set_node_and_content(keys[item], std::to_string(value));
}

int cfg_bswv_xml_t::load_double(const std::string& path, item_t item, double* out)
{
    return read_double(path, keys[item], out);
}

// Same contract as read_double: the output is written only when the answer is above 0.
int cfg_bswv_xml_t::load_int(const std::string& path, item_t item, int* out)
{
    int v = 0;
    int rc = cfg_lib_xml_t(path, "").get_int(keys[item], v);
    if (rc > 0) {
        *out = v;
    }
    return rc;
}

void cfg_bswv_xml_t::save_wave_type(const std::string& path, int type)
{
    // The type indexes the name table without a check, so the caller must pass one from sine to
    // arb. The model's save makes sure of that.
    cfg_lib_xml_t(path, "").set_node_and_content(keys[WAVE_TYPE], kWaveNames[type]);
}

int cfg_bswv_xml_t::load_wave_type(const std::string& path, int* out)
{
    std::string name;
    int rc = cfg_lib_xml_t(path, "").get_string(keys[WAVE_TYPE], name);
    if (rc <= 0) {
        return rc;
    }
    // The name must match exactly, including case, and its position in the table is the type.
    for (int t = CFG_WAVE_SINE; t <= CFG_WAVE_ARB; ++t) {
        if (name == kWaveNames[t]) {
            *out = t;
            return rc;
        }
    }
    // The key was read but names no known wave. The output is untouched, so the model keeps its
    // present type.
    return RESULT_INVALID_PARAM;
}

void cfg_bswv_xml_t::save_frq(const std::string& path, unit_value_t value)
{
    // Only the number is written and the unit is dropped, here and in the saves that follow. The
    // caller must therefore pass base units, as the model does through cfg_base.
    save_fixed(path, FRQ, value.value);
}

void cfg_bswv_xml_t::save_amp(const std::string& path, unit_value_t value)
{
    save_fixed(path, AMP, value.value);
}

void cfg_bswv_xml_t::save_offset(const std::string& path, unit_value_t value)
{
    save_fixed(path, OFFSET, value.value);
}

void cfg_bswv_xml_t::save_dc_offset(const std::string& path, unit_value_t value)
{
    save_fixed(path, DC_OFFSET, value.value);
}

void cfg_bswv_xml_t::save_phase(const std::string& path, unit_value_t value)
{
    save_fixed(path, PHASE, value.value);
}

void cfg_bswv_xml_t::save_square_duty(const std::string& path, unit_value_t value)
{
    // Uses significant digits, unlike the symmetry below, which is written as fixed text.
    save_general(path, SQUARE_DUTY, value.value);
}

void cfg_bswv_xml_t::save_sym(const std::string& path, unit_value_t value)
{
    save_fixed(path, SYM, value.value);
}

void cfg_bswv_xml_t::save_pulse_width(const std::string& path, unit_value_t value)
{
    // The pulse times can be many orders of magnitude below a second, hence the significant digits
    // here and in the three saves for delay, rise and fall.
    save_general(path, PULSE_WIDTH, value.value);
}

void cfg_bswv_xml_t::save_pulse_delay(const std::string& path, unit_value_t value)
{
    save_general(path, PULSE_DELAY, value.value);
}

void cfg_bswv_xml_t::save_pulse_rise(const std::string& path, unit_value_t value)
{
    save_general(path, PULSE_RISE, value.value);
}

void cfg_bswv_xml_t::save_pulse_fall(const std::string& path, unit_value_t value)
{
    save_general(path, PULSE_FALL, value.value);
}

void cfg_bswv_xml_t::save_sample_rate(const std::string& path, unit_value_t value)
{
    save_fixed(path, SAMPLE_RATE, value.value);
}

void cfg_bswv_xml_t::save_noise_bandwidth(const std::string& path, unit_value_t value)
{
    save_fixed(path, NOISE_BANDWIDTH, value.value);
}

// This and the following loads only read. Whether the number is acceptable is decided in the
// model's load, so another caller would have to check it itself.
int cfg_bswv_xml_t::load_frq(const std::string& path, double* out)
{
    return load_double(path, FRQ, out);
}

int cfg_bswv_xml_t::load_amp(const std::string& path, double* out)
{
    return load_double(path, AMP, out);
}

int cfg_bswv_xml_t::load_offset(const std::string& path, double* out)
{
    return load_double(path, OFFSET, out);
}

int cfg_bswv_xml_t::load_dc_offset(const std::string& path, double* out)
{
    return load_double(path, DC_OFFSET, out);
}

int cfg_bswv_xml_t::load_phase(const std::string& path, double* out)
{
    return load_double(path, PHASE, out);
}

int cfg_bswv_xml_t::load_square_duty(const std::string& path, double* out)
{
    return load_double(path, SQUARE_DUTY, out);
}

int cfg_bswv_xml_t::load_sym(const std::string& path, double* out)
{
    return load_double(path, SYM, out);
}

int cfg_bswv_xml_t::load_pulse_width(const std::string& path, double* out)
{
    return load_double(path, PULSE_WIDTH, out);
}

int cfg_bswv_xml_t::load_pulse_delay(const std::string& path, double* out)
{
    return load_double(path, PULSE_DELAY, out);
}

int cfg_bswv_xml_t::load_pulse_rise(const std::string& path, double* out)
{
    return load_double(path, PULSE_RISE, out);
}

int cfg_bswv_xml_t::load_pulse_fall(const std::string& path, double* out)
{
    return load_double(path, PULSE_FALL, out);
}

int cfg_bswv_xml_t::load_sample_rate(const std::string& path, double* out)
{
    return load_double(path, SAMPLE_RATE, out);
}

int cfg_bswv_xml_t::load_noise_bandwidth(const std::string& path, double* out)
{
    return load_double(path, NOISE_BANDWIDTH, out);
}

// The integer items are written as plain decimal text, switches and modes included.
void cfg_bswv_xml_t::save_load(const std::string& path, int value)
{
    save_int(path, LOAD, value);
}

void cfg_bswv_xml_t::save_arb_mode(const std::string& path, int value)
{
    save_int(path, ARB_MODE, value);
}

void cfg_bswv_xml_t::save_arb_type(const std::string& path, int value)
{
    save_int(path, ARB_TYPE, value);
}

void cfg_bswv_xml_t::save_noise_bandwidth_switch(const std::string& path, int value)
{
    save_int(path, NOISE_BANDWIDTH_SWITCH, value);
}

void cfg_bswv_xml_t::save_harmonic_switch(const std::string& path, int value)
{
    save_int(path, HARMONIC_SWITCH, value);
}

void cfg_bswv_xml_t::save_harmonic_type(const std::string& path, int value)
{
    save_int(path, HARMONIC_TYPE, value);
}

void cfg_bswv_xml_t::save_harmonic_order(const std::string& path, int value)
{
    save_int(path, HARMONIC_ORDER, value);
}

// Like the loads of doubles, the integer loads do not check the domain. A load of 10 ohm is
// answered here as read and is refused only by is_load in the model.
int cfg_bswv_xml_t::load_load(const std::string& path, int* out)
{
    return load_int(path, LOAD, out);
}

int cfg_bswv_xml_t::load_arb_mode(const std::string& path, int* out)
{
    return load_int(path, ARB_MODE, out);
}

int cfg_bswv_xml_t::load_arb_type(const std::string& path, int* out)
{
    return load_int(path, ARB_TYPE, out);
}

int cfg_bswv_xml_t::load_noise_bandwidth_switch(const std::string& path, int* out)
{
    return load_int(path, NOISE_BANDWIDTH_SWITCH, out);
}

int cfg_bswv_xml_t::load_harmonic_switch(const std::string& path, int* out)
{
    return load_int(path, HARMONIC_SWITCH, out);
}

int cfg_bswv_xml_t::load_harmonic_type(const std::string& path, int* out)
{
    return load_int(path, HARMONIC_TYPE, out);
}

int cfg_bswv_xml_t::load_harmonic_order(const std::string& path, int* out)
{
    return load_int(path, HARMONIC_ORDER, out);
}

// An order without keys writes nothing and reports nothing, so a caller may pass every record it
// has.
void cfg_bswv_xml_t::save_harmonic_amp(const std::string& path, int order, double value)
{
    if (const cfg_harmonic_keys_t* k = harmonic_keys(order)) {
        cfg_lib_xml_t(path, "").set_node_and_content(k->amp, cfg_lib_xml_fixed_text(value));
    }
}

int cfg_bswv_xml_t::load_harmonic_amp(const std::string& path, int order, double* out)
{
    const cfg_harmonic_keys_t* k = harmonic_keys(order);
    // An order without keys is answered before the file is opened, and the output stays as it was.
    return k == nullptr ? RESULT_NOT_FOUND : read_double(path, k->amp, out);
}

void cfg_bswv_xml_t::save_harmonic_dbc(const std::string& path, int order, double value)
{
    // The level is saved beside the amplitude as a value of its own, not derived from it when
    // loading.
    if (const cfg_harmonic_keys_t* k = harmonic_keys(order)) {
        cfg_lib_xml_t(path, "").set_node_and_content(k->dbc, cfg_lib_xml_fixed_text(value));
    }
}

int cfg_bswv_xml_t::load_harmonic_dbc(const std::string& path, int order, double* out)
{
    const cfg_harmonic_keys_t* k = harmonic_keys(order);
    return k == nullptr ? RESULT_NOT_FOUND : read_double(path, k->dbc, out);
}

void cfg_bswv_xml_t::save_harmonic_phase(const std::string& path, int order, double value)
{
    if (const cfg_harmonic_keys_t* k = harmonic_keys(order)) {
        cfg_lib_xml_t(path, "").set_node_and_content(k->phase, cfg_lib_xml_fixed_text(value));
    }
}

int cfg_bswv_xml_t::load_harmonic_phase(const std::string& path, int order, double* out)
{
    const cfg_harmonic_keys_t* k = harmonic_keys(order);
    // As with amplitude and level, an unknown order is told apart from a key that could not be
    // read only by the answer.
    return k == nullptr ? RESULT_NOT_FOUND : read_double(path, k->phase, out);
}

// ---------------------------------------------------------------------------
// The basic-wave model's save and load.

void cfg_bswv_main_t::save(const std::string& path)
{
    cfg_bswv_xml_t& x = bswv_xml;
    // Protects the name table from an index outside it. A type out of range is saved as sine,
    // while the field itself is not changed.
    int type = (wave_type >= CFG_WAVE_SINE && wave_type <= CFG_WAVE_ARB) ? wave_type : CFG_WAVE_SINE;
    x.save_wave_type(path, type);
    unit_value_t v{};
    x.save_frq(path, cfg_base(frq));
    x.save_amp(path, cfg_base(amp));
    x.save_offset(path, cfg_base(offset));
    x.save_dc_offset(path, cfg_base(dc_level));
    // Taken through the getter and not from the field, so the file receives the phase as it is
    // reported to callers.
    get_phase(&v);
    x.save_phase(path, v);
    x.save_square_duty(path, cfg_base(square_duty));
    x.save_sym(path, cfg_base(sym));
    x.save_pulse_width(path, cfg_base(pulse_width));
    // The getter turns a stored -0 into +0, so no negative zero reaches the file.
    get_pulse_delay(&v);
    x.save_pulse_delay(path, v);
    x.save_pulse_rise(path, cfg_base(pulse_rise));
    x.save_pulse_fall(path, cfg_base(pulse_fall));
    x.save_load(path, load_ohm);
    x.save_arb_mode(path, arb_mode);
    // The index comes from the arb object, which owns the selection.
    x.save_arb_type(path, arb.get_built_in_wave());
    x.save_sample_rate(path, cfg_base(sample_rate));
    x.save_noise_bandwidth_switch(path, noise_bandwidth_switch);
    x.save_noise_bandwidth(path, cfg_base(noise_bandwidth));
    x.save_harmonic_switch(path, harmonic_switch);
    x.save_harmonic_type(path, harmonic_type);
    x.save_harmonic_order(path, harmonic_order);
    // The map is sorted, so the orders are written in ascending order and repeated saves give the
    // same sequence. Orders without keys are skipped by the key holder.
    for (const auto& [order, record] : harmonic_map) {
        x.save_harmonic_amp(path, order, record.amp);
        x.save_harmonic_dbc(path, order, record.dbc);
        x.save_harmonic_phase(path, order, record.phase);
    }
}

void cfg_bswv_main_t::load(const std::string& path)
{
    using item = cfg_bswv_xml_t;
    cfg_bswv_xml_t& x = bswv_xml;
    // Writes straight into the member, which is fine because the loader stores only a type it
    // found in the name table.
    x.load_wave_type(path, &wave_type);
    // Shared by all the number reads below. A failed read leaves the previous key's number in it,
    // but take_double stops on the answer before looking at it, so an old value does not slip into
    // another field.
    double d = 0;
    // The load call is evaluated as the first argument before the body runs, and d is captured by
    // reference, so the body sees the number just read. It answers true only when the field was
    // replaced.
    auto number = [&](int rc, item::item_t key, double& field, auto ok) {
        return take_double(rc, d, path, x.key(key), field, ok);
    };
    // Zero is refused because the period is computed as 1 / frq throughout the pulse code.
    auto positive = [](double v) { return v > 0; };
    // Read before the delay, whose conversion to a phase needs the loaded frequency.
    number(x.load_frq(path, &d), item::FRQ, frq, positive);
    number(x.load_amp(path, &d), item::AMP, amp, any);
    number(x.load_offset(path, &d), item::OFFSET, offset, any);
    number(x.load_dc_offset(path, &d), item::DC_OFFSET, dc_level, any);
    // The delay first: it carries its phase, which a phase key then overrides.
    if (number(x.load_pulse_delay(path, &d), item::PULSE_DELAY, pulse_delay, any)) {
        // A delay of 0.0001 s at 1000 Hz gives -36 degrees. When the delay is missing or refused,
        // the phase in force is kept as well.
        phase = -360 * pulse_delay * frq;
    }
    number(x.load_phase(path, &d), item::PHASE, phase, any);
    // From here on the shape values are checked only for being finite. The limits that depend on
    // frequency, width and edges are not applied during a load.
    number(x.load_square_duty(path, &d), item::SQUARE_DUTY, square_duty, any);
    number(x.load_sym(path, &d), item::SYM, sym, any);
    number(x.load_pulse_width(path, &d), item::PULSE_WIDTH, pulse_width, any);
    number(x.load_pulse_rise(path, &d), item::PULSE_RISE, pulse_rise, any);
    number(x.load_pulse_fall(path, &d), item::PULSE_FALL, pulse_fall, any);
    // Plays the part of d for the integer keys and may likewise hold an old number after a failed
    // read.
    int i = 0;
    auto integer = [&](int rc, item::item_t key, int& field, auto ok) { take_int(rc, i, path, x.key(key), field, ok); };
    integer(x.load_load(path, &i), item::LOAD, load_ohm, is_load);
    integer(x.load_arb_mode(path, &i), item::ARB_MODE, arb_mode, cfg_is_bit);
    // Stays -1 when the key is missing, unreadable or negative, which tells those cases apart from
    // the valid index 0.
    int index = -1;
    integer(x.load_arb_type(path, &i), item::ARB_TYPE, index, [](int v) { return v >= 0; });
    // The driver must accept the index before the arb object records it, so a wave that cannot be
    // selected leaves the earlier selection recorded.
    if (index >= 0 && drv_select_arb_wave(channel, index) > 0) {
        arb.store_built_in_wave(index);
    }
    number(x.load_sample_rate(path, &d), item::SAMPLE_RATE, sample_rate, positive);
    integer(x.load_noise_bandwidth_switch(path, &i), item::NOISE_BANDWIDTH_SWITCH, noise_bandwidth_switch, cfg_is_bit);
    // The file may come from an instrument with band setting. Here the switch is forced to 0 where
    // the driver lacks it, as set_noise_bandwidth_switch does.
    if (get_noise_bandset_support() != 1) {
        noise_bandwidth_switch = 0;
    }
    number(x.load_noise_bandwidth(path, &d), item::NOISE_BANDWIDTH, noise_bandwidth, any);
    integer(x.load_harmonic_switch(path, &i), item::HARMONIC_SWITCH, harmonic_switch, cfg_is_bit);
    // Even, odd and all are the only types, so 3 is refused and the type in force stays.
    integer(x.load_harmonic_type(path, &i), item::HARMONIC_TYPE, harmonic_type, [](int v) { return v >= 0 && v <= 2; });
    integer(x.load_harmonic_order(path, &i), item::HARMONIC_ORDER, harmonic_order,
            [](int v) { return v >= 2 && v <= 10; });
    for (int order = 2; order <= 10; ++order) {
        // Indexing creates a record filled with zeros when the order is missing, so all orders
        // from 2 to 10 exist after a load, even from a file without harmonic keys.
        harmonic_record_t& record = harmonic_map[order];
        const cfg_harmonic_keys_t* k = x.harmonic_keys(order);
        // Happens when the keys have not been built. The record exists by then and keeps its
        // values.
        if (k == nullptr) {
            continue;
        }
        // Zero is allowed and means the order adds nothing. The comparison with the channel
        // amplitude is not made here.
        take_double(x.load_harmonic_amp(path, order, &d), d, path, k->amp, record.amp,
                    [](double v) { return v >= 0; });
        // Amplitude and level are read independently and neither is recomputed from the other, so
        // one of them can be refused while the other is taken.
        take_double(x.load_harmonic_dbc(path, order, &d), d, path, k->dbc, record.dbc, any);
        take_double(x.load_harmonic_phase(path, order, &d), d, path, k->phase, record.phase, any);
    }
}
