#include "cfg/instrument/system/cfg_beeper_format.h"

#include "cfg/root/cfg_lib_xml.h"
#include "drv/panel/drv_panel.h"

cfg_beeper_format_t::cfg_beeper_format_t()
    : beeper_key("beeper:switch:"), point_key("number_format:point:"), separator_key("number_format:seperator:")
{
}

void cfg_beeper_format_t::set_beeper(int on)
{
    beeper = on;
    drv_beeper_get_instance()->set_enable(on);
}

void cfg_beeper_format_t::beep(int kind)
{
    if (beeper == 0) {
        return;
    }
    if (kind == 0) {
        drv_beeper_get_instance()->beep();
    } else {
        drv_beeper_get_instance()->tone();
    }
}

void cfg_beeper_format_t::save(const std::string& path)
{
    cfg_lib_xml_t xml(path, "");
    xml.set_node_double(beeper_key, beeper);
    xml.set_node_double(point_key, point);
    xml.set_node_double(separator_key, separator);
}

void cfg_beeper_format_t::load(const std::string& path)
{
    cfg_lib_xml_t xml(path, "");
    int v = 0;
    if (xml.get_int(beeper_key, v) >= 1) {
        beeper = v;
    }
    if (xml.get_int(point_key, v) >= 1) {
        point = v;
    }
    if (xml.get_int(separator_key, v) >= 1) {
        separator = v;
    }
}

void cfg_beeper_format_t::apply() { drv_beeper_get_instance()->set_enable(beeper); }
