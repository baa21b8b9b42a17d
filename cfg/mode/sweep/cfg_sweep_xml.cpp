/*
 * Builds one channel's key strings, then moves single sweep values between those keys and a
 * settings file, through a new file object on each call. The keys are empty until init has run, so
 * it must come before a save or load. A load writes to the caller's field only after the value has
 * passed its check.
 */
#include "cfg/mode/sweep/cfg_sweep_xml.h"

#include <cmath>

#include <glog/logging.h>

#include "cfg/root/cfg_helpers.h"
#include "cfg/root/cfg_lib_xml.h"

namespace {

// Keep the order of key_t, since the enumerator is the index; the assertion below checks only the
// count.
const char* const kItems[] = {"sweep_time:", "start_frq:",        "stop_frq:",   "span_frq:", "source:",
                              "extern_trig_edge:", "trig_out:", "sweep_mode:", "direction:"};
static_assert(sizeof kItems / sizeof kItems[0] == cfg_sweep_xml_t::KEY_COUNT, "one item per key");

}  // namespace

void cfg_sweep_xml_t::init(int ch)
{
    channel = ch;
    for (int k = 0; k < KEY_COUNT; ++k) {
        keys[k] = "ch_" + std::to_string(ch) + ":sweep:" + kItems[k];
    }
}

void cfg_sweep_xml_t::save_int(const std::string& path, key_t k, int value)
{
    cfg_lib_xml_t(path, "").set_node_and_content(keys[k], std::to_string(value));
}

void cfg_sweep_xml_t::save_unit_value(const std::string& path, key_t k, const unit_value_t& value)
{
    cfg_lib_xml_t(path, "").set_node_and_content(keys[k], cfg_lib_xml_fixed_text(value.value));
}

void cfg_sweep_xml_t::load_unit_value(const std::string& path, key_t k, unit_value_t* field)
{
    unit_value_t v{};
    // A result of zero or less leaves the field alone, without the log line and repair of a
    // refusal.
    if (cfg_lib_xml_t(path, "").get_unit_value(keys[k], v) <= 0) {
        return;
    }
    if (std::isfinite(v.value)) {
        *field = cfg_base(v.value);
    } else {
        cfg_refuse_loaded(path, keys[k]);
    }
}

void cfg_sweep_xml_t::load_int(const std::string& path, key_t k, int lowest, int highest, int* field)
{
    int v = 0;
    if (cfg_lib_xml_t(path, "").get_int(keys[k], v) <= 0) {
        return;
    }
    if (v >= lowest && v <= highest) {
        *field = v;
    } else {
        cfg_refuse_loaded(path, keys[k]);
    }
}
