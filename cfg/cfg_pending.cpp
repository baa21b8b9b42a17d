// STAND-INS: see cfg_pending.h. Each definition goes when its part lands.
#include "cfg/cfg_pending.h"

#include <cstdio>

#include <glog/logging.h>

#include "core/result.h"

// ---------------------------------------------------------------------------
// Channel model and channel object.

int cfg_bswv_main_t::set_wave_type(int type)
{
    if (type < 0 || type > 6) {
        return RESULT_INVALID_PARAM;
    }
    wave_type = type;
    return RESULT_OK;
}

int cfg_bswv_main_t::set_phase(unit_value_t value)
{
    unit_value_to_base(phase, value);
    return 0;
}

int cfg_bswv_main_t::get_phase(unit_value_t* out) const
{
    *out = phase;
    return RESULT_OK;
}

int cfg_bswv_main_t::set_arb_current_wave(int index)
{
    arb_index = index;
    arb_file.clear();
    return RESULT_OK;
}

int cfg_bswv_main_t::set_arb_file(const std::string& path)
{
    arb_file = path;
    return RESULT_OK;
}

void cfg_wv_main_t::init(int ch)
{
    cfg_bswv_main_t::init(ch);
    mod.init(ch);
    sweep.init(ch);
    burst.init(ch);
    wave_combine.init(ch);
}

void cfg_wv_main_t::set_ch(int ch)
{
    cfg_bswv_main_t::set_ch(ch);
    mod.set_channel(ch);
    sweep.set_channel(ch);
    burst.set_channel(ch);
    wave_combine.set_channel(ch);
}

void cfg_wv_main_t::save(const std::string& path)
{
    cfg_bswv_main_t::save(path);
    mod.save(path);
    sweep.save(path);
    burst.save(path);
    wave_combine.save(path);
}

void cfg_wv_main_t::load(const std::string& path)
{
    cfg_bswv_main_t::load(path);
    mod.load(path);
    sweep.load(path);
    burst.load(path);
    wave_combine.load(path);
}

// ---------------------------------------------------------------------------
// Coupling.

int cfg_coupling_main_t::set_switch(int type, int on)
{
    if (type < 0 || type > 2) {
        return RESULT_REFUSED;
    }
    switches[type] = on ? 1 : 0;
    return RESULT_OK;
}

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

void* cfg_call_update_ui(float, int) { return nullptr; }

void cfg_if_poll_clock_source_state() {}
void cfg_if_poll_frq_counter() {}

// ---------------------------------------------------------------------------
// Device-layer services.

void cfg_pending_use_default_settings_file(void (*fn)(const char* path))
{
    if (fn != nullptr) {
        fn("usr/config/VEK_default.xml");
    }
}

int cfg_pending_get_power_on_file(char* buf)
{
    std::snprintf(buf, 200, "%s", "usr/config/VEK_default.xml");
    return 1;
}

// ---------------------------------------------------------------------------
// Message groups.

void cfg_wv_register_messages(message_receive_t&) {}
void cfg_mod_register_messages(message_receive_t&) {}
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
void cfg_build_in_wave_register_messages(message_receive_t&) {}
void cfg_update_ui_register_messages(message_receive_t&) {}
void cfg_frq_counter_register_messages(message_receive_t&) {}
void cfg_coupling_register_messages(message_receive_t&) {}
void cfg_time_base_cali_register_messages(message_receive_t&) {}
void cfg_freq_counter_update_register_messages(message_receive_t&) {}
void cfg_flash_service_register_messages(message_receive_t&) {}
void cfg_bin_info_register_messages(message_receive_t&) {}

cali_if_t& cali_if_t::get_instance()
{
    static cali_if_t instance;
    return instance;
}

void cali_if_t::register_progress_messages(message_receive_t*) {}
void cali_if_t::register_messages(message_receive_t*) {}

// ---------------------------------------------------------------------------
// SCPI command registrations.

void scpi_register_all_commands() {}
