#include "cfg/root/cfg_settings_save.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

#include <glog/logging.h>

#include "cfg/root/cfg_main.h"
#include "cfg/task/cfg_msg.h"
#include "cfg/instrument/cfg_update_ui.h"
#include "cfg/root/cfg_xml_keys.h"
#include "core/module.h"
#include "core/result.h"
#include "core/vek_os.h"
#include "dev/dev_if.h"
#include "drv/drv_if.h"
#include "platform/plat.h"
#include "remote/scpi_status.h"

const char* const CFG_CURRENT_SETTINGS_FILE = "usr/config/VEK_config.xml";

namespace {

constexpr int kConfigurationMemoryLost = -315;

CFG_MSG_ID_DEFINE(cfg_inform_update_msg)
CFG_MSG_ID_DEFINE(cfg_save_msg)

// Reload of a settings file the device layer asked for; the payload is a
// copy of the pointer to its constant path.
class cfg_inform_update_msg_t : public deal_message_t {
public:
    static cfg_inform_update_msg_t& instance()
    {
        static cfg_inform_update_msg_t handler;
        return handler;
    }
    int deal_message(message_envelope_t* envelope) override
    {
        const char* path = nullptr;
        void* payload = get_payload(envelope);
        if (payload != nullptr) {
            std::memcpy(&path, payload, sizeof(path));
        }
        if (path == nullptr) {
            return 0;
        }
        drv_if_t& drv = drv_if_t::get_instance();
        drv.set_overload_detect(0);
        cfg_main_instance()->load_all(path);
        cfg_main_instance()->apply_all();
        drv.set_overload_detect(1);
        cfg_call_update_ui(0.0f, 1000);  // the UI redraws from the reloaded settings
        return 0;
    }

private:
    cfg_inform_update_msg_t() { set_expected_length(sizeof(const char*)); }
};

// The autosave: a copied int 0 that is not read.
class cfg_save_msg_t : public deal_message_t {
public:
    static cfg_save_msg_t& instance()
    {
        static cfg_save_msg_t handler;
        return handler;
    }
    int deal_message(message_envelope_t*) override
    {
        cfg_main_get_save()->save(false);
        return 0;
    }

private:
    cfg_save_msg_t() { set_expected_length(sizeof(int32_t)); }
};

}  // namespace

void cfg_settings_save_t::startup()
{
    dev_if_register_refresh_settings(cfg_if_inform_update, 0);
    // A settings file that was there and is repaired or reset now has lost
    // settings: the first "SYSTem:ERRor?" tells the controller.
    const bool existed = ::access(plat_app_path(CFG_CURRENT_SETTINGS_FILE).c_str(), F_OK) == 0;
    // The settings held now are every part's built-in defaults.
    cfg_settings_write_defaults();
    bool reset = false;
    const char* file = cfg_settings_power_on_file(&reset);
    const bool repaired = cfg_main_instance()->load_all(file);
    if (existed && (reset || repaired)) {
        LOG(ERROR) << "settings file " << file << (reset ? " unreadable, reset" : " repaired")
                   << ": configuration memory lost";
        scpi_queue_startup_error(kConfigurationMemoryLost);
    }
    cfg_main_instance()->apply_all();
    changed_ = false;
}

void cfg_settings_save_t::save(bool force)
{
    if (!changed_ && !force) {
        return;
    }
    const auto begin = std::chrono::steady_clock::now();
    cfg_settings_save_to_file(CFG_CURRENT_SETTINGS_FILE);
    changed_ = false;
    gos_sync();
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    LOG(INFO) << "settings saved to " << CFG_CURRENT_SETTINGS_FILE << " in " << us.count() << " us";
}

void cfg_settings_save_to_file(const char* path)
{
    cfg_main_instance()->save_all(path);
}

int cfg_if_save()
{
    int id = cfg_save_msg_wait_id();
    if (id <= 0) {
        return RESULT_INVALID_PARAM;
    }
    int32_t unused = 0;
    message_send_t sender(MOD_ID_CONFIG);
    return sender.send_async(id, &unused, sizeof(unused));
}

void cfg_if_inform_update(const char* path)
{
    int id = cfg_inform_update_msg_wait_id();
    if (id <= 0) {
        return;
    }
    message_send_t sender(MOD_ID_CONFIG);
    sender.send_async(id, &path, sizeof(path));
}

void cfg_save_register_messages(message_receive_t& receiver)
{
    cfg_register_message(receiver, cfg_inform_update_msg_t::instance(), cfg_inform_update_msg_store_id);
    cfg_register_message(receiver, cfg_save_msg_t::instance(), cfg_save_msg_store_id);
}
