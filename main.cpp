// Entry point of the instrument: start-up shell steps, the task table, the
// start of every task in its group.
#include <glog/logging.h>

#include "cali/cali.h"
#include "cali/cali_if.h"
#include "cali/scpi/scpi_cali.h"
#include "cfg/instrument/overload/cfg_voltage_overload.h"
#include "cfg/scpi/scpi_register_all.h"
#include "cfg/task/cfg_assistant.h"
#include "cfg/task/cfg_task.h"
#include "core/module.h"
#include "core/timer_main.h"
#include "dev/dev_if.h"
#include "drv/panel/drv_key.h"
#include "drv/panel/drv_panel_hooks.h"
#include "drv/panel/drv_touch.h"
#include "platform/plat.h"
#include "platform/ui_hooks.h"
#include "remote/gpib.h"
#include "remote/scpi_device_hooks.h"
#include "remote/scpi_main.h"
#include "remote/usbtmc.h"
#include "remote/vxi11_main.h"
#include "ui/ui_lib/ui_lib_key.h"
#include "ui/ui_lib/ui_lib_msg.h"
#include "ui/ui_lib/ui_lib_task.h"

namespace {

// ---------------------------------------------------------------------------
mod_thread_fn const config_task = config_task_main;                     // "Config"
mod_thread_fn const config_assistant_task = config_assistant_task_main;  // "Config assistant"
mod_thread_fn const overload_task = voltage_overload_task_entry;  // "Config_assistant_voltage_overload"
mod_thread_fn const ui_task = ui_if_task_main;          // "ui_task"
mod_thread_fn const touch_thread = touch_task;           // "touch_task"
mod_thread_fn const key_thread = key_task;               // "key"
mod_thread_fn const scpi_task = scpi_task_main;          // "SCPI"
mod_thread_fn const timer_task = timer_task_thread;      // "Timer"
mod_thread_fn const usbtmc_task = usbtmc_task_main;      // "USBTMC"
mod_thread_fn const gpib_task = gpib_task_main;          // "GPIB"
mod_thread_fn const vxi11_task = vxi11_main;             // "VXI_11"
mod_thread_fn const dev_task = dev_thread_entry;         // "dev_thread"
mod_thread_fn const dev_interpreter_task = dev_interpreter_task_main;  // "DEV_INTERPRETER"

mod_init_fn const ui_init = ui_task_init;
mod_init_fn const key_init = key_task_init;
mod_init_fn const scpi_init = scpi_module_init;
mod_init_fn const gpib_init = gpib_module_init;
mod_init_fn const vxi11_init = vxi11_module_init;
mod_init_fn const dev_init = dev_module_init;

// The front panel's hooks, installed once before the tasks start: the key
// map, the key senders and the touch sender; the other hooks stay null.
ui_hooks_t front_panel_hooks()
{
    ui_hooks_t hooks;
    hooks.register_key_map = key_mapping_register_defaults;
    hooks.send_key_by_raw_code = ui_send_key_msg_by_raw_code;
    hooks.send_long_key_by_raw_code = ui_send_long_key_msg_by_raw_code;
    hooks.touch = ui_touch_message_post;
    return hooks;
}

// What the key and touch tasks ask of the device services.
drv_panel_hooks_t panel_driver_hooks()
{
    drv_panel_hooks_t hooks;
    hooks.add_source_module = dev_if_add_source_module;
    hooks.touch_unsupported = dev_if_touch_adjust_unsupported;
    return hooks;
}
// ---------------------------------------------------------------------------

}  // namespace

int main()
{
    // The maker's start-up library: upgrade check and data copy.
    plat_command({"/usr/lib/valdoralib.sh", "check_and_upgrade"});
    plat_command({"/usr/lib/valdoralib.sh", "mount_check_copy_appdata"});

    mod_if_pre_init();

    mod_if_register(MOD_ID_SCPI, 1, 1, "SCPI", scpi_init, scpi_task, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_DEV, 1, 3, "dev_thread", dev_init, dev_task, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_DEV_INTERPRETER, 4, 1, "DEV_INTERPRETER", nullptr, dev_interpreter_task,
                    MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_USBTMC, 4, 1, "USBTMC", nullptr, usbtmc_task, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_UI, 4, 1, "ui_task", ui_init, ui_task, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_TOUCH, 4, 1, "touch_task", nullptr, touch_thread, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_KEY, 1, 90, "key", key_init, key_thread, MOD_POLICY_FIFO);
    mod_if_register(MOD_ID_CONFIG, 2, 2, "Config", nullptr, config_task, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_CONFIG_ASSISTANT, 4, 1, "Config assistant", nullptr, config_assistant_task,
                    MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_VOLTAGE_OVERLOAD, 4, 1, "Config_assistant_voltage_overload", nullptr,
                    overload_task, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_VXI11, 4, 1, "VXI_11", vxi11_init, vxi11_task, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_TIMER, 4, 1, "Timer", nullptr, timer_task, MOD_POLICY_OTHER);
    mod_if_register(MOD_ID_GPIB, 4, 1, "GPIB", gpib_init, gpib_task, MOD_POLICY_OTHER);

    // The device task serves the GPIB address; the SCPI engine asks the
    // device services through its hooks.
    dev_if_add_message_registrar(gpib_register_messages);
    dev_install_scpi_hooks();
    // The drivers load the calibration data at the end of their bring-up.
    cali_install_driver_hooks();
    cfg_task_set_cali_registrar(cali_if_register_all);
    scpi_set_cali_registrar(scpi_cali_register);
    ui_hooks_install(front_panel_hooks());
    drv_panel_hooks_install(panel_driver_hooks());
    mod_if_start_all();
    return 0;
}
