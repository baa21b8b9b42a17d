/*
 * Reads, writes and defaults a channel's modulation settings by joining a fixed table of key rows
 * with the fields an owner passes in. init has to run before save or load, because it builds the
 * full key paths that replace the short items of the table. set_defaults needs no paths and works
 * without a holder.
 */
#include "cfg/mode/mod/cfg_mod_xml.h"

#include <vector>

#include "cfg/channel/arb/cfg_build_in_wave.h"
#include "cfg/types/cfg_mode_types.h"

namespace {

// A shape that has no case here falls outside the mod_wave key's domain.
bool is_mod_wave(int id)
{
    switch (id) {
    case CFG_MOD_WAVE_SINE:
    case CFG_MOD_WAVE_SQUARE:
    case CFG_MOD_WAVE_NOISE:
    case CFG_MOD_WAVE_ARB:
    case CFG_MOD_WAVE_TRIANGLE:
    case CFG_MOD_WAVE_UP_RAMP:
    case CFG_MOD_WAVE_DOWN_RAMP:
        return true;
    default:
        return false;
    }
}

// In the order of cfg_mod_xml_t::key_t. Deviation, key, jump, phase and
// polarity keep their values at init; their defaults are those the types
// are built with (the deviation's follows the type).
const cfg_key_row_t kRows[] = {
    cfg_key_int("mod_type:", CFG_MOD_AM, CFG_MOD_PWM, CFG_MOD_AM),
    cfg_key_int("source:", 0, 1, 0),
    cfg_key_word("arb_wave:", cfg_is_plain_wave_name, "2_stairup_ram.bin"),
    cfg_key_int_listed("mod_wave:", is_mod_wave, CFG_MOD_WAVE_SINE),
    cfg_key_fixed("frq:", 100),
    cfg_key_flagged(cfg_key_fixed("deviation:", 100), CFG_KEY_NO_DEFAULT),
    cfg_key_flagged(cfg_key_fixed("key:", 100), CFG_KEY_NO_DEFAULT),
    cfg_key_flagged(cfg_key_fixed("jump:", 1000000), CFG_KEY_NO_DEFAULT),
    cfg_key_flagged(cfg_key_fixed("phase:", 180), CFG_KEY_NO_DEFAULT),
    cfg_key_flagged(cfg_key_int("polarity:", 0, 1, 1), CFG_KEY_NO_DEFAULT),
};
static_assert(sizeof kRows / sizeof kRows[0] == cfg_mod_xml_t::KEY_COUNT, "one row per key");

// The rows of the fields with the holder's whole key paths as items.
struct rows_t {
    std::vector<cfg_key_row_t> rows;
    std::vector<cfg_key_field_t> fields;
};

rows_t rows_of(cfg_mod_xml_t::fields_t fields, const std::string* keys)
{
    rows_t r;
    for (const cfg_mod_xml_t::field_t& f : fields) {
        cfg_key_row_t row = kRows[f.key];
        if (keys != nullptr) {
            // Only the pointer is kept, so the rows are valid no longer than the holder's key
            // strings stay unchanged.
            row.item = keys[f.key].c_str();
        }
        r.rows.push_back(row);
        r.fields.push_back(f.field);
    }
    return r;
}

}  // namespace

void cfg_mod_xml_t::init(int ch, const std::string& type_name)
{
    channel = ch;
    const std::string prefix = "ch_" + std::to_string(ch) + ":mdwv:";
    keys[MOD_TYPE] = prefix + kRows[MOD_TYPE].item;
    for (int k = SOURCE; k < KEY_COUNT; ++k) {
        // With channel 0 and type name "am", FRQ becomes "ch_0:mdwv:am:frq:". An empty type name
        // clears these entries, also those of an earlier init.
        keys[k] = type_name.empty() ? std::string() : prefix + type_name + ":" + kRows[k].item;
    }
}

void cfg_mod_xml_t::save(const std::string& path, fields_t fields) const
{
    const rows_t r = rows_of(fields, keys);
    cfg_keys_save(path, "", r.rows.data(), r.fields.data(), r.rows.size());
}

void cfg_mod_xml_t::load(const std::string& path, fields_t fields) const
{
    const rows_t r = rows_of(fields, keys);
    cfg_keys_load(path, "", r.rows.data(), r.fields.data(), r.rows.size());
}

void cfg_mod_xml_t::set_defaults(fields_t fields)
{
    // No holder exists in this static call, so the rows keep the short items of the table.
    const rows_t r = rows_of(fields, nullptr);
    cfg_keys_set_defaults(r.rows.data(), r.fields.data(), r.rows.size());
}
