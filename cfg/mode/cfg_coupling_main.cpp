// Stand-in: the coupling and tracking of the channels; the switches are kept (all off at start) but nothing is coupled.
#include "cfg/mode/cfg_coupling_main.h"

#include "cfg/root/cfg_main.h"
#include "core/result.h"
#include "drv/drv_if.h"

int cfg_coupling_main_t::set_switch(int type, int on)
{
    if (type < 0 || type > 2) {
        return RESULT_REFUSED;
    }
    switches[type] = on ? 1 : 0;
    return RESULT_OK;
}

cfg_bswv_main_t* cfg_coupling_main_t::get_other_bswv(int ch)
{
    return cfg_main_get_bswv(ch == 0 ? 1 : 0);
}

cfg_wv_main_t* cfg_coupling_main_t::get_other_wv_main(int ch)
{
    return cfg_main_get_channel(ch == 0 ? 1 : 0);
}

int cfg_coupling_main_t::take_effect()
{
    return drv_if_t::get_instance().take_effect();
}

int cfg_coupling_main_t::set_track(int on)
{
    track = on ? 1 : 0;
    return RESULT_OK;
}

void cfg_coupling_register_messages(message_receive_t&) {}
