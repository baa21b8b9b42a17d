#include "cfg/instrument/system/cfg_scrnsvr.h"

#include <glog/logging.h>

#include "cfg/root/cfg_lib_xml.h"
#include "cfg/root/cfg_access.h"
#include "core/timer_main.h"
#include "drv/panel/drv_panel.h"

cfg_scrnsvr_t::cfg_scrnsvr_t() : time_key("scrnsvr:time:") {}

void cfg_scrnsvr_t::init()
{
    timer_index = timer_register(cfg_scrnsvr_timeout_cb);
    active_flag.store(0);
    delay = 0;
    restart(0);
}

void cfg_scrnsvr_t::restart(int seconds)
{
    drv_backlight_set(1);
    active_flag.store(0);
    if (timer_index >= 0 && timer_start(timer_index, seconds) != 1) {
        LOG(WARNING) << "screen saver countdown not restarted";
    }
}

void cfg_scrnsvr_t::set_time(int seconds)
{
    delay = seconds;
    restart(seconds);
}

void cfg_scrnsvr_t::reset() { restart(delay); }

void cfg_scrnsvr_t::blank()
{
    active_flag.store(1);
    drv_backlight_set(0);
}

void cfg_scrnsvr_t::save(const std::string& path)
{
    cfg_lib_xml_t xml(path, "");
    xml.set_node_and_content(time_key, std::to_string(delay));
}

void cfg_scrnsvr_t::load(const std::string& path)
{
    cfg_lib_xml_t xml(path, "");
    int v = 0;
    if (xml.get_int(time_key, v) >= 1) {
        delay = v;
    }
}

int cfg_scrnsvr_timeout_cb(timer_entry_t*)
{
    cfg_main_get_scrnsvr()->blank();
    return 1;
}
