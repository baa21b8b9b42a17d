// STAND-INS: see cfg_pending.h. Each definition goes when its part lands.
#include "cfg/cfg_pending.h"

#include <sys/stat.h>

#include <cstdio>

#include <glog/logging.h>

#include "cfg/root/cfg_main.h"
#include "core/lib_xml_common.h"
#include "core/result.h"
#include "dev/dev_if.h"
#include "drv/drv_if.h"
#include "platform/plat.h"

// ---------------------------------------------------------------------------
// Mode models and channel object.

int cfg_mod_main_t::get_pwm_deviation_width(unit_value_t* out) const
{
    *out = pwm_deviation_width;
    return RESULT_OK;
}

// The width is held exactly as given, with no range check or unit conversion, so the getter hands
// back the same value and unit.
int cfg_mod_main_t::set_pwm_deviation_width(unit_value_t width)
{
    pwm_deviation_width = width;
    return RESULT_OK;
}

// Answers 1 as soon as one channel's switch reads exactly 1; channel 1 is not asked when channel 0
// is already on.
int cfg_wave_combine_any_on()
{
    return (cfg_main_get_wave_combine(0)->get_switch() == 1 || cfg_main_get_wave_combine(1)->get_switch() == 1) ? 1
                                                                                                                : 0;
}

// Adds only the number, never its unit, so both channels must report amplitudes in the same unit.
// A DC channel is skipped: a sine at 2 beside a DC wave gives 2.
double cfg_wave_combine_sum_amp()
{
    double sum = 0;
    for (int ch = 0; ch < 2; ++ch) {
        cfg_bswv_main_t* b = cfg_main_get_bswv(ch);
        if (b->get_wave_type() != CFG_WAVE_DC) {
            unit_value_t a{};
            b->get_amp(&a);
            sum += a.value;
        }
    }
    return sum;
}

double cfg_wave_combine_sum_offset()
{
    double sum = 0;
    for (int ch = 0; ch < 2; ++ch) {
        unit_value_t o{};
        cfg_main_get_bswv(ch)->get_offset(&o);
        sum += o.value;
    }
    return sum;
}

// ---------------------------------------------------------------------------
// Coupling.

int cfg_coupling_main_t::set_switch(int type, int on)
{
    // The type indexes the three-entry switch array, so 3 or -1 is refused before the write and no
    // switch changes.
    if (type < 0 || type > 2) {
        return RESULT_REFUSED;
    }
    // Folded to 0 or 1, so a caller passing 5 reads back 1.
    switches[type] = on ? 1 : 0;
    return RESULT_OK;
}

// Channel 0 maps to 1; every other number, even one out of range, maps to 0.
cfg_bswv_main_t* cfg_coupling_main_t::get_other_bswv(int ch)
{
    return cfg_main_get_bswv(ch == 0 ? 1 : 0);
}

cfg_wv_main_t* cfg_coupling_main_t::get_other_wv_main(int ch)
{
    return cfg_main_get_channel(ch == 0 ? 1 : 0);
}

// The driver's result goes back unchanged; neither the switches nor the track flag is consulted.
int cfg_coupling_main_t::take_effect()
{
    return drv_if_t::get_instance().take_effect();
}

// Tracking is kept apart from the three switches: turning it on leaves any_switch_on() as it was.
int cfg_coupling_main_t::set_track(int on)
{
    track = on ? 1 : 0;
    return RESULT_OK;
}

// ---------------------------------------------------------------------------
// Subsystem 7 start-up steps, runners, hook and polls.

void cfg_board_test_init() {}
void cfg_voltage_overload_init() {}

int cfg_run_upgrade_script()
{
    LOG(WARNING) << "firmware upgrade runner not available";
    return 0;
}

int cfg_run_upgrade_cfg_script()
{
    LOG(WARNING) << "configuration upgrade runner not available";
    return 0;
}

// Both arguments are ignored and the result is always null, so a caller must not dereference it.
void* cfg_call_update_ui(float, int) { return nullptr; }

void cfg_if_poll_clock_source_state() {}
void cfg_if_poll_frq_counter() {}

// ---------------------------------------------------------------------------
// Message groups.

void cfg_mod_register_messages(message_receive_t&) {}
// The receiver is left untouched, so the order of these calls makes no difference.
void cfg_sweep_register_messages(message_receive_t&) {}
void cfg_burst_register_messages(message_receive_t&) {}
void cfg_wave_combine_register_messages(message_receive_t&) {}
void cfg_sync_register_messages(message_receive_t&) {}
void cfg_outside_register_messages(message_receive_t&) {}
void cfg_voltage_overload_register_messages(message_receive_t&) {}
void cfg_clock_source_register_messages(message_receive_t&) {}
void cfg_scrnsvr_register_messages(message_receive_t&) {}
void cfg_touch_adjust_register_messages(message_receive_t&) {}
void cfg_beeper_format_register_messages(message_receive_t&) {}
void cfg_led_register_messages(message_receive_t&) {}
void cfg_board_test_register_messages(message_receive_t&) {}
void cfg_update_ui_register_messages(message_receive_t&) {}
void cfg_frq_counter_register_messages(message_receive_t&) {}
void cfg_coupling_register_messages(message_receive_t&) {}
void cfg_time_base_cali_register_messages(message_receive_t&) {}
void cfg_freq_counter_update_register_messages(message_receive_t&) {}
void cfg_flash_service_register_messages(message_receive_t&) {}
void cfg_bin_info_register_messages(message_receive_t&) {}

// Built on the first call and shared by all later ones; the reference stays valid until the
// program exits.
cali_if_t& cali_if_t::get_instance()
{
    static cali_if_t instance;
    return instance;
}

// The pointer is never dereferenced, so null is accepted here.
void cali_if_t::register_progress_messages(message_receive_t*) {}
void cali_if_t::register_messages(message_receive_t*) {}
