#include "cfg/mode/burst/cfg_burst_xml.h"

#include <sstream>

#include "cfg/root/cfg_lib_xml.h"

namespace {

const char* const kKeyNames[] = {"period:", "start_phase:", "ncycles_gated:", "source:", "trig_out:",
                                 "delay:",  "cycles_mode:", "cycles:",        "polarity:", "edge:"};
static_assert(sizeof kKeyNames / sizeof kKeyNames[0] == cfg_burst_xml_t::KEY_COUNT, "one name per key");

}  // namespace

void cfg_burst_xml_t::init(int ch)
{
    channel = ch;
    const std::string prefix = "ch_" + std::to_string(ch) + ":burst:";
    for (int k = 0; k < KEY_COUNT; ++k) {
        keys[k] = prefix + kKeyNames[k];
    }
}

void cfg_burst_xml_t::save_int(const std::string& path, key_t k, int value)
{
    cfg_lib_xml_t(path, "").set_node_and_content(keys[k], std::to_string(value));
}

void cfg_burst_xml_t::save_fixed(const std::string& path, key_t k, double value)
{
    cfg_lib_xml_t(path, "").set_node_and_content(keys[k], cfg_lib_xml_fixed_text(value));
}

void cfg_burst_xml_t::save_delay(const std::string& path, double seconds)
{
    std::ostringstream text;
    text.precision(10);
    text << seconds;
    cfg_lib_xml_t(path, "").set_node_and_content(keys[DELAY], text.str());
}

int cfg_burst_xml_t::load_int(const std::string& path, key_t k, int* out)
{
    int v = 0;
    int rc = cfg_lib_xml_t(path, "").get_int(keys[k], v);
    if (rc > 0) {
        *out = v;
    }
    return rc;
}

int cfg_burst_xml_t::load_unit_value(const std::string& path, key_t k, unit_value_t* out)
{
    unit_value_t v{};
    int rc = cfg_lib_xml_t(path, "").get_unit_value(keys[k], v);
    if (rc > 0) {
        *out = v;
    }
    return rc;
}
