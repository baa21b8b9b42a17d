// The basic-wave keys of a channel in the settings files, below the channel
// prefix "ch_<n>:bswv:": the key table and the model's save and load over
// it, each value checked against its domain (a value outside it leaves the
// setting in force, as a key that cannot be read does). Loads output
// nothing.
#include <climits>

#include "cfg/channel/bswv/cfg_bswv_main.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

const char* const kWaveNames[] = {"sine", "square", "ramp", "pulse", "noise", "dc", "arb"};

bool is_load(int v)
{
    return (v >= 50 && v <= 100000) || v == CFG_LOAD_HIGH_Z;
}

// The amplitude (0 or more), dBc and phase of harmonic order n.
#define HARMONIC_ROWS(n)                                  \
    cfg_key_fixed("harmonic_amp_" #n "_node:", 0, 0),     \
        cfg_key_fixed("harmonic_dbc_" #n "_node:", -80),  \
        cfg_key_fixed("harmonic_phase_" #n "_node:", 0)

// In the order of cfg_bswv_xml_t::item_t, then the harmonic orders 2 to 10.
const cfg_key_row_t kRows[] = {
    cfg_key_enum("wave_type:", kWaveNames, CFG_WAVE_SINE),
    cfg_key_fixed("frq:", 1000, CFG_KEY_ABOVE_ZERO),
    cfg_key_fixed("amp:", 4),
    cfg_key_fixed("offset:", 0),
    cfg_key_fixed("dc_offset:", 0),
    cfg_key_fixed("phase:", 0),
    cfg_key_digits("square_duty:", 9, 50),
    cfg_key_fixed("sym:", 50),
    cfg_key_digits("pulse_width:", 9, 0.0002),
    cfg_key_digits("pulse_delay:", 9, 0),
    cfg_key_digits("pulse_rise:", 9, 6e-09),
    cfg_key_digits("pulse_fall:", 9, 6e-09),
    cfg_key_int_listed("load:", is_load, CFG_LOAD_HIGH_Z),
    cfg_key_int("arb_mode_node:", 0, 1, 0),
    cfg_key_flagged(cfg_key_int("arb_type_node:", 0, INT_MAX, 2), CFG_KEY_NO_DEFAULT),
    cfg_key_fixed("sample_rate_node:", 16384000, CFG_KEY_ABOVE_ZERO),
    cfg_key_int("noise_bandwidth_switch:", 0, 1, 0),
    cfg_key_fixed("noise_bandwidth:", 120000000),
    cfg_key_int("harmonic_switch_node:", 0, 1, 0),
    cfg_key_int("harmonic_type_node:", 0, 2, 0),
    cfg_key_int("harmonic_order_node:", 2, 10, 2),
    HARMONIC_ROWS(2),
    HARMONIC_ROWS(3),
    HARMONIC_ROWS(4),
    HARMONIC_ROWS(5),
    HARMONIC_ROWS(6),
    HARMONIC_ROWS(7),
    HARMONIC_ROWS(8),
    HARMONIC_ROWS(9),
    HARMONIC_ROWS(10),
};
#undef HARMONIC_ROWS
static_assert(sizeof kRows / sizeof kRows[0] == cfg_bswv_xml_t::ROW_COUNT, "one row per key");

}  // namespace

// ---------------------------------------------------------------------------
// The key holder.

cfg_bswv_xml_t::cfg_bswv_xml_t() : table(kRows) {}

void cfg_bswv_xml_t::set_ch(int ch)
{
    channel = ch;
    table.set_prefix("ch_" + std::to_string(ch) + ":bswv:");
}

// ---------------------------------------------------------------------------
// The basic-wave model's save and load.

cfg_bswv_xml_t::fields_t cfg_bswv_main_t::key_fields()
{
    unit_value_t unused{};
    cfg_bswv_xml_t::fields_t f{
        &wave_type,
        &frq,
        &amp,
        &offset,
        &dc_level,
        cfg_key_field_t::of_number([this, unused]() mutable { get_phase(&unused); return unused.value; },
                                   [this](double v) { phase = v; }),
        &square_duty,
        &sym,
        &pulse_width,
        cfg_key_field_t::of_number([this, unused]() mutable { get_pulse_delay(&unused); return unused.value; },
                                   [this](double v) { pulse_delay = v; }),
        &pulse_rise,
        &pulse_fall,
        &load_ohm,
        &arb_mode,
        // A built-in wave the driver does not select keeps the one in force.
        cfg_key_field_t::of_int([this] { return arb.get_built_in_wave(); },
                                [this](int index) {
                                    if (drv_select_arb_wave(channel, index) > 0) {
                                        arb.store_built_in_wave(index);
                                    }
                                }),
        &sample_rate,
        &noise_bandwidth_switch,
        &noise_bandwidth,
        &harmonic_switch,
        &harmonic_type,
        &harmonic_order,
    };
    for (int order = cfg_bswv_xml_t::HARMONIC_FIRST_ORDER; order <= cfg_bswv_xml_t::HARMONIC_LAST_ORDER; ++order) {
        harmonic_record_t& record = harmonic_map[order];
        const int row = cfg_bswv_xml_t::harmonic_row(order);
        f[row] = &record.amp;
        f[row + 1] = &record.dbc;
        f[row + 2] = &record.phase;
    }
    return f;
}

void cfg_bswv_main_t::save(const std::string& path)
{
    bswv_xml.table.save(path, key_fields());
}

void cfg_bswv_main_t::load(const std::string& path)
{
    const cfg_keys_taken_t taken = bswv_xml.table.load(path, key_fields());
    // A delay carries its phase, which a phase key overrides.
    if (cfg_keys_took(taken, cfg_bswv_xml_t::PULSE_DELAY) && !cfg_keys_took(taken, cfg_bswv_xml_t::PHASE)) {
        phase = -360 * pulse_delay * frq;
    }
    if (get_noise_bandset_support() != 1) {
        noise_bandwidth_switch = 0;
    }
}
