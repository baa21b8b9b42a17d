#include "cfg/task/cfg_task.h"

#include <sys/msg.h>

#include <atomic>
#include <cstdio>

#include <glog/logging.h>

#include "cfg/channel/arb/cfg_build_in_wave_gen.h"
#include "cfg/instrument/system/cfg_beeper_format.h"
#include "cfg/instrument/panel/cfg_board_test.h"
#include "cfg/instrument/clock/cfg_clock_source_main.h"
#include "cfg/instrument/flash/cfg_flash_service.h"
#include "cfg/instrument/counter/cfg_frq_counter_main.h"
#include "cfg/instrument/panel/cfg_led.h"
#include "cfg/instrument/files/cfg_outside_file_msg.h"
#include "cfg/instrument/system/cfg_scrnsvr.h"
#include "cfg/instrument/timebase/cfg_time_base_cali_main.h"
#include "cfg/instrument/panel/cfg_touch_adjust.h"
#include "cfg/instrument/system/cfg_update_ui.h"
#include "cfg/instrument/overload/cfg_voltage_overload.h"
#include "cfg/limits/cfg_limit_data_xml.h"
#include "cfg/mode/burst/cfg_burst_main.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/mode/mod/cfg_mod_main.h"
#include "cfg/mode/sweep/cfg_sweep_main.h"
#include "cfg/mode/sync/cfg_sync_main.h"
#include "cfg/mode/combine/cfg_wave_combine_main.h"
#include "cfg/root/cfg_main.h"
#include "cfg/root/cfg_settings_save.h"
#include "cfg/root/cfg_version.h"
#include "cfg/scpi/scpi_register_all.h"
#include "cfg/instrument/files/cfg_bin_info_msg.h"
#include "cfg/channel/cfg_wv_msg.h"
#include "core/message.h"
#include "core/module.h"
#include "core/vek_os.h"
#include "dev/dev_if.h"
#include "dev/dev_types.h"
#include "drv/drv_if.h"
#include "drv/fpga/drv_fpga_ops.h"
#include "remote/scpi_main.h"

namespace {

std::atomic<void (*)(message_receive_t&)> g_extra_registrar{nullptr};
std::atomic<void (*)(message_receive_t&)> g_cali_registrar{nullptr};

// Senders the Config task accepts. Modules 2 and 7 have no task.
const int kConfigSources[] = {
    MOD_ID_KEY, 2, MOD_ID_MAIN, MOD_ID_UI, MOD_ID_SCPI, MOD_ID_TIMER,
    MOD_ID_DEV, MOD_ID_CONFIG_ASSISTANT, MOD_ID_VOLTAGE_OVERLOAD, 7,
};

int write_device_info(int item, int index, const char* value)
{
    dev_info_record_t record{};
    record.item = item;
    record.index = index;
    std::snprintf(record.value, sizeof(record.value), "%s", value);
    return dev_if_set_device_info(record);
}

void startup()
{
    // The driver publishes the series name through the device services;
    // the series follows the unit's product id.
    drv_set_device_info_writer(write_device_info);
    cfg_build_in_wave_gen_install();
    drv_select_series(dev_sys_get_product_id());
    drv_if_t::get_instance().init_hardware();
    // The limits of the series found: its limit file becomes the one in use
    // before anything reads a limit.
    cfg_limit_install_for_series(drv_get_series());
    cfg_version_t::get_instance().init_versions();
    dev_if_register_upgrade_funcs(cfg_run_upgrade_script, cfg_run_upgrade_cfg_script);
    cfg_main_instance()->init();
}

}  // namespace

void cfg_task_set_extra_registrar(void (*registrar)(message_receive_t& receiver))
{
    g_extra_registrar = registrar;
}

void cfg_task_set_cali_registrar(void (*registrar)(message_receive_t& receiver))
{
    g_cali_registrar = registrar;
}

void cfg_register_all_messages(message_receive_t& r)
{
    cfg_info_register_messages(r);
    cfg_wv_register_messages(r);
    cfg_mod_register_messages(r);
    cfg_sweep_register_messages(r);
    cfg_burst_register_messages(r);
    cfg_wave_combine_register_messages(r);
    cfg_sync_register_messages(r);
    cfg_outside_register_messages(r);
    cfg_voltage_overload_register_messages(r);
    cfg_clock_source_register_messages(r);
    cfg_scrnsvr_register_messages(r);
    cfg_touch_adjust_register_messages(r);
    cfg_save_register_messages(r);
    cfg_beeper_format_register_messages(r);
    cfg_led_register_messages(r);
    cfg_board_test_register_messages(r);
    cfg_build_in_wave_register_messages(r);
    cfg_update_ui_register_messages(r);
    cfg_frq_counter_register_messages(r);
    cfg_coupling_register_messages(r);
    cfg_time_base_cali_register_messages(r);
    cfg_freq_counter_update_register_messages(r);
    cfg_flash_service_register_messages(r);
    cfg_bin_info_register_messages(r);
    // The calibration's messages, progress first: the calibration library
    // lives above the configuration and installs its registrar.
    if (auto cali = g_cali_registrar.load()) {
        cali(r);
    }
}

void* config_task_main(void*)
{
    message_receive_t receiver;

    dev_if_add_source_module(MOD_ID_CONFIG);
    scpi_if_add_source_module(MOD_ID_CONFIG);
    for (int source : kConfigSources) {
        receiver.add_source_module(source);
    }
    receiver.set_module_id(MOD_ID_CONFIG);
    cfg_register_all_messages(receiver);
    if (auto extra = g_extra_registrar.load()) {
        extra(receiver);
    }

    startup();
    scpi_register_all_commands();
    // Logged before the release below: a test program released by it may
    // end at once, and a line logged while the process tears the logger
    // down touches a destroyed lock.
    LOG(INFO) << "Config task started";
    // Every receiving task has registered: a message id missing now never
    // comes. Then remote input is taken (the transports wait for it); in
    // this order, whoever that release wakes finds the ids' start-up over.
    message_set_startup_done();
    scpi_if_set_startup_done();

    for (;;) {
        if (receiver.receive_message(MSG_NOERROR, 0) < 0) {
            gos_usleep(1000);  // the queue is gone: the process is ending
        }
    }
    return nullptr;
}
