// Stand-in: the modulation model of a channel; modulation is off and follows nothing.
#include "cfg/mode/cfg_mod_main.h"

#include "core/result.h"

int cfg_mod_main_t::get_pwm_deviation_width(unit_value_t* out) const
{
    *out = pwm_deviation_width;
    return RESULT_OK;
}

int cfg_mod_main_t::set_pwm_deviation_width(unit_value_t width)
{
    pwm_deviation_width = width;
    return RESULT_OK;
}

void cfg_mod_register_messages(message_receive_t&) {}
