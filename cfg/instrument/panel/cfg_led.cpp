/*
 * Copies channel state to the LED driver at the moment of the call and caches nothing, so a change
 * shows only after the matching update has run.
 */
#include "cfg/instrument/panel/cfg_led.h"

#include "cfg/channel/cfg_wv_main.h"
#include "cfg/root/cfg_access.h"
#include "drv/panel/drv_panel.h"

void cfg_led_t::update_mode_leds()
{
    drv_get_led()->show_run_mode(cfg_main_get_channel(cfg_main_get_current_ch())->get_wave_switch());
}

void cfg_led_t::update_wave_leds()
{
    drv_get_led()->show_wave_type(cfg_main_get_channel(cfg_main_get_current_ch())->get_current_basic_wave());
}

// Refreshes both outputs, whichever channel is current.
void cfg_led_t::update_output_leds()
{
    drv_led_t* led = drv_get_led();
    led->show_output(0, cfg_main_get_channel(0)->get_ch_switch());
    led->show_output(1, cfg_main_get_channel(1)->get_ch_switch());
}
