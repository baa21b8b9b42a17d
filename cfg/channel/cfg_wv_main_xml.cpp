// The channel object's keys in the settings files: the run mode and the
// polarity below "ch_<n>:wv_main:", integer form.
#include <string>

#include "cfg/channel/cfg_wv_main.h"

namespace {

const cfg_key_row_t kRows[] = {
    cfg_key_int("switch:", CFG_WAVE_SWITCH_MOD, CFG_WAVE_SWITCH_NONE, CFG_WAVE_SWITCH_NONE),
    // The spelling is the one stored files carry.
    cfg_key_int("poarity:", 0, 1, 1),
};
static_assert(sizeof kRows / sizeof kRows[0] == cfg_wv_main_xml_t::KEY_COUNT, "one row per key");

}  // namespace

void cfg_wv_main_xml_t::set_ch(int ch)
{
    channel = ch;
    prefix = "ch_" + std::to_string(channel) + ":wv_main:";
}

void cfg_wv_main_xml_t::save(const std::string& path, key_t k, const cfg_key_field_t& field) const
{
    cfg_keys_save(path, prefix, &kRows[k], &field, 1);
}

void cfg_wv_main_xml_t::load(const std::string& path, key_t k, const cfg_key_field_t& field) const
{
    cfg_keys_load(path, prefix, &kRows[k], &field, 1);
}

void cfg_wv_main_xml_t::set_default(key_t k, const cfg_key_field_t& field)
{
    cfg_keys_set_defaults(&kRows[k], &field, 1);
}
