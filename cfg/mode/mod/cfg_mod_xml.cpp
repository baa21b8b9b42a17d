#include "cfg/mode/mod/cfg_mod_xml.h"

#include <cstdio>

#include "cfg/root/cfg_lib_xml.h"

namespace {

const char* const kTypeKeys[] = {"source:", "arb_wave:", "mod_wave:", "frq:", "deviation:",
                                 "key:",    "jump:",     "phase:",    "polarity:"};
static_assert(sizeof kTypeKeys / sizeof kTypeKeys[0] == cfg_mod_xml_t::KEY_COUNT - 1, "one word per type key");

}  // namespace

void cfg_mod_xml_t::init(int ch, const std::string& type_name)
{
    channel = ch;
    const std::string prefix = "ch_" + std::to_string(ch) + ":";
    keys[MOD_TYPE] = prefix + "mdwv:mod_type:";
    for (int k = SOURCE; k < KEY_COUNT; ++k) {
        keys[k] = type_name.empty() ? std::string() : prefix + "mdwv:" + type_name + ":" + kTypeKeys[k - SOURCE];
    }
}

void cfg_mod_xml_t::save_int(const std::string& path, key_t k, int value)
{
    cfg_lib_xml_t(path, "").set_node_and_content(keys[k], std::to_string(value));
}

void cfg_mod_xml_t::save_string(const std::string& path, key_t k, const std::string& value)
{
    cfg_lib_xml_t(path, "").set_node_and_content(keys[k], value);
}

void cfg_mod_xml_t::save_unit_value(const std::string& path, key_t k, const unit_value_t& value)
{
    cfg_lib_xml_t(path, "").set_node_and_content(keys[k], cfg_lib_xml_fixed_text(value.value));
}

int cfg_mod_xml_t::load_int(const std::string& path, key_t k, int* out)
{
    int v = 0;
    int rc = cfg_lib_xml_t(path, "").get_int(keys[k], v);
    if (rc > 0) {
        *out = v;
    }
    return rc;
}

int cfg_mod_xml_t::load_string(const std::string& path, key_t k, std::string* out)
{
    std::string v;
    int rc = cfg_lib_xml_t(path, "").get_string(keys[k], v);
    if (rc > 0) {
        *out = v;
    }
    return rc;
}

int cfg_mod_xml_t::load_unit_value(const std::string& path, key_t k, unit_value_t* out)
{
    unit_value_t v{};
    int rc = cfg_lib_xml_t(path, "").get_unit_value(keys[k], v);
    if (rc > 0) {
        *out = v;
    }
    return rc;
}
