// The channel object's keys in the settings files: the run mode and the
// polarity below "ch_<n>:wv_main:", integer form.
#include <string>

#include "cfg/channel/cfg_wv_main.h"
#include "cfg/root/cfg_lib_xml.h"

void cfg_wv_main_xml_t::set_ch(int ch)
{
    channel = ch;
    build_keys();
}

void cfg_wv_main_xml_t::build_keys()
{
    const std::string prefix = "ch_" + std::to_string(channel) + ":";
    switch_key = prefix + "wv_main:switch:";
    // The spelling is the one stored files carry.
    polarity_key = prefix + "wv_main:poarity:";
}

void cfg_wv_main_xml_t::save_switch(const std::string& path, int mode)
{
    cfg_lib_xml_t(path, "").set_node_and_content(switch_key, std::to_string(mode));
}

void cfg_wv_main_xml_t::save_polarity(const std::string& path, int polarity)
{
    cfg_lib_xml_t(path, "").set_node_and_content(polarity_key, std::to_string(polarity));
}

int cfg_wv_main_xml_t::load_switch(const std::string& path, int* out)
{
    int v = 0;
    int rc = cfg_lib_xml_t(path, "").get_int(switch_key, v);
    if (rc > 0) {
        *out = v;
    }
    return rc;
}

int cfg_wv_main_xml_t::load_polarity(const std::string& path, int* out)
{
    int v = 0;
    int rc = cfg_lib_xml_t(path, "").get_int(polarity_key, v);
    if (rc > 0) {
        *out = v;
    }
    return rc;
}
