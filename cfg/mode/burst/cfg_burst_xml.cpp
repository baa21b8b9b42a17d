#include "cfg/mode/burst/cfg_burst_xml.h"

#include "cfg/types/cfg_mode_types.h"

namespace {

const cfg_key_row_t kRows[] = {
    cfg_key_fixed("period:", 0.01),
    cfg_key_flagged(cfg_key_fixed("start_phase:", 0), CFG_KEY_NOT_READ),
    cfg_key_int("ncycles_gated:", 0, 1, 0),
    cfg_key_int("source:", 0, CFG_BURST_SOURCE_MAN, CFG_BURST_SOURCE_INT),
    cfg_key_int("trig_out:", 0, CFG_BURST_TRIG_OUT_OFF, CFG_BURST_TRIG_OUT_OFF),
    cfg_key_digits("delay:", 10, 5.2103515625e-07),
    cfg_key_flagged(cfg_key_int("cycles_mode:", 0, 1, 0), CFG_KEY_NO_DEFAULT),
    cfg_key_int("cycles:", 1, 1000000, 1),
    cfg_key_int("polarity:", 0, 1, 0),
    cfg_key_int("edge:", 0, 2, 2),
};
static_assert(sizeof kRows / sizeof kRows[0] == cfg_burst_xml_t::KEY_COUNT, "one row per key");

}  // namespace

void cfg_burst_xml_t::init(int ch)
{
    channel = ch;
    prefix = "ch_" + std::to_string(ch) + ":burst:";
    for (int k = 0; k < KEY_COUNT; ++k) {
        keys[k] = prefix + kRows[k].item;
    }
}

void cfg_burst_xml_t::save(const std::string& path, const fields_t& fields) const
{
    cfg_keys_save(path, prefix, kRows, fields);
}

void cfg_burst_xml_t::load(const std::string& path, const fields_t& fields) const
{
    cfg_keys_load(path, prefix, kRows, fields);
}

void cfg_burst_xml_t::set_defaults(const fields_t& fields)
{
    cfg_keys_set_defaults(kRows, fields);
}
