#include "cfg/root/cfg_settings_save.h"

#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include <glog/logging.h>

#include "cfg/root/cfg_main.h"
#include "cfg/task/cfg_msg.h"
#include "cfg/instrument/system/cfg_update_ui.h"
#include "cfg/root/cfg_xml_keys.h"
#include "core/atomic_file.h"
#include "core/module.h"
#include "core/result.h"
#include "core/vek_os.h"
#include "dev/dev_files.h"
#include "dev/dev_if.h"
#include "drv/drv_if.h"
#include "platform/plat.h"
#include "platform/vek_paths.h"
#include "remote/scpi_errors.h"
#include "remote/scpi_status.h"

const char* const CFG_CURRENT_SETTINGS_FILE = VEK_FILE_SETTINGS;

namespace {


CFG_MSG_ID_DEFINE(cfg_inform_update_msg)
CFG_MSG_ID_DEFINE(cfg_save_msg)
CFG_MSG_ID_DEFINE(cfg_save_power_on_msg)
CFG_MSG_ID_DEFINE(cfg_save_as_current_config_msg)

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

// The power-on type's change: a copied int, the type.
class cfg_save_power_on_msg_t : public deal_message_t {
public:
    static cfg_save_power_on_msg_t& instance()
    {
        static cfg_save_power_on_msg_t handler;
        return handler;
    }
    int deal_message(message_envelope_t* envelope) override
    {
        int32_t type = 0;
        if (void* payload = get_payload(envelope)) {
            std::memcpy(&type, payload, sizeof(type));
        }
        dev_if_set_power_on_type(type);
        cfg_main_get_save()->save(true);
        return 0;
    }

private:
    cfg_save_power_on_msg_t() { set_expected_length(sizeof(int32_t)); }
};

// Save-as: a set request whose value is a pointer to the target path.
class cfg_save_as_current_config_msg_t : public cfg_msg_t {
public:
    static cfg_save_as_current_config_msg_t& instance()
    {
        static cfg_save_as_current_config_msg_t handler;
        return handler;
    }
    int deal_set_message(cfg_request_t* request) override
    {
        auto* path = request->value.get_ptr<std::string>();
        if (path == nullptr) {
            return RESULT_NULL_POINTER;
        }
        return cfg_main_get_save()->save_as(*path);
    }
};

bool inside(const std::string& real, const std::string& root_path)
{
    char root[PATH_MAX];
    if (realpath(root_path.c_str(), root) == nullptr) {
        return false;
    }
    const std::string r(root);
    return real == r || real.compare(0, r.size() + 1, r + "/") == 0;
}

// The file a save-as may write: its folder resolves inside the local store
// or the stick, its name is a plain ".xml" name, and no link or other
// non-file stands there. The name is used as it is, never by a shell.
bool save_as_target(const std::string& path, std::string* target)
{
    const std::string full = plat_product_path(path);
    const size_t slash = full.rfind('/');
    if (slash == std::string::npos) {
        return false;
    }
    const std::string name = full.substr(slash + 1);
    const std::string suffix = ".xml";
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
        name.find('\\') != std::string::npos || name.find("..") != std::string::npos) {
        return false;
    }
    char folder[PATH_MAX];
    if (realpath(full.substr(0, slash).c_str(), folder) == nullptr) {
        return false;
    }
    const std::string real(folder);
    if (!inside(real, plat_app_path("usr/usr")) && !inside(real, plat_product_path(VEK_USB_MOUNT))) {
        return false;
    }
    *target = real + "/" + name;
    struct stat st;
    if (::lstat(target->c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return false;
    }
    return true;
}

// The root's save-all into the settings file at the path; true when the
// file holds the whole snapshot.
bool write_settings_file(const char* path)
{
    if (path == nullptr) {
        return false;
    }
    dev_if_xml_init_settings_file(path, cfg_settings_root_of(path));
    return cfg_main_instance()->save_all(path);
}

}  // namespace

void cfg_settings_save_t::startup()
{
    dev_if_register_refresh_settings(cfg_if_inform_update, 0);
    // The settings held now are every part's built-in defaults.
    dev_if_use_default_settings_file(cfg_settings_save_to_file);
    plat_fault_point("settings.defaults_written", VEK_FILE_DEFAULT_SETTINGS);
    // A settings file that was there and is repaired or reset now has lost
    // settings: the first "SYSTem:ERRor?" tells the controller.
    const bool existed = ::access(plat_app_path(CFG_CURRENT_SETTINGS_FILE).c_str(), F_OK) == 0;
    char file[DEV_POWER_ON_FILE_SIZE];
    std::memset(file, 0, sizeof(file));
    dev_if_get_power_on_file(file);
    bool reset = false;
    cfg_settings_power_on_file(&reset);
    bool repaired = false;
    if (file[0] != '\0') {
        repaired = cfg_main_instance()->load_all(file);
    } else {
        LOG(ERROR) << "no settings file for the power-on type: the built-in defaults are used";
    }
    if ((existed && reset) || repaired) {
        LOG(ERROR) << "settings file " << (reset ? CFG_CURRENT_SETTINGS_FILE : file)
                   << (reset ? " unreadable, reset" : " repaired") << ": configuration memory lost";
        scpi_queue_startup_error(SCPI_ERR_CONFIGURATION_MEMORY_LOST);
    }
    // A current settings file that is missing or was reset, and not the
    // one just loaded, is completed from the settings now held.
    if ((!existed || reset) && std::strcmp(file, CFG_CURRENT_SETTINGS_FILE) != 0) {
        cfg_settings_save_to_file(CFG_CURRENT_SETTINGS_FILE);
        plat_fault_point("settings.completed", CFG_CURRENT_SETTINGS_FILE);
    }
    cfg_main_instance()->apply_all();
    changed_ = false;
}

int cfg_settings_save_t::save_as(const std::string& path)
{
    // A refused target writes nothing, not even the current settings file.
    std::string target;
    if (!save_as_target(path, &target)) {
        LOG(ERROR) << "save-as refused: " << path;
        return RESULT_INVALID_PARAM;
    }
    save(true);
    std::ifstream in(plat_app_path(CFG_CURRENT_SETTINGS_FILE), std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    if (!in || content.str().empty()) {
        LOG(ERROR) << "save-as: the current settings file cannot be read";
        return RESULT_INVALID_PARAM;
    }
    plat_fault_point("settings.save_as.read", target.c_str());
    atomic_file_options_t options;
    options.sync_dir = true;
    const std::string data = content.str();
    if (!atomic_file_write(target, data.data(), data.size(), options)) {
        LOG(ERROR) << "save-as: " << target << " not written";
        return RESULT_INVALID_PARAM;
    }
    plat_fault_point("settings.save_as.copied", target.c_str());
    LOG(INFO) << "settings saved as " << target;
    return RESULT_OK;
}

void cfg_settings_save_t::save(bool force)
{
    if (!changed_ && !force) {
        return;
    }
    const auto begin = std::chrono::steady_clock::now();
    if (!write_settings_file(CFG_CURRENT_SETTINGS_FILE)) {
        // The change stays marked, so the next autosave writes it.
        return;
    }
    plat_fault_point("settings.written", CFG_CURRENT_SETTINGS_FILE);
    changed_ = false;
    gos_sync();
    plat_fault_point("settings.synced", CFG_CURRENT_SETTINGS_FILE);
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begin);
    LOG(INFO) << "settings saved to " << CFG_CURRENT_SETTINGS_FILE << " in " << us.count() << " us";
}

void cfg_settings_save_to_file(const char* path) { write_settings_file(path); }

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

int cfg_if_save_power_on(int type)
{
    int id = cfg_save_power_on_msg_wait_id();
    if (id <= 0) {
        return RESULT_INVALID_PARAM;
    }
    int32_t value = type;
    message_send_t sender(MOD_ID_CONFIG);
    return sender.send_async(id, &value, sizeof(value));
}

int cfg_if_save_as_current_config(std::string* path)
{
    return cfg_if_set_ptr(cfg_save_as_current_config_msg_wait_id, path, 0);
}

int cfg_if_inform_update(const char* path)
{
    int id = cfg_inform_update_msg_wait_id();
    if (id <= 0) {
        return RESULT_INVALID_PARAM;
    }
    message_send_t sender(MOD_ID_CONFIG);
    return sender.send_async(id, &path, sizeof(path));
}

void cfg_save_register_messages(message_receive_t& receiver)
{
    cfg_register_message(receiver, cfg_inform_update_msg_t::instance(), cfg_inform_update_msg_store_id);
    cfg_register_message(receiver, cfg_save_msg_t::instance(), cfg_save_msg_store_id);
    cfg_register_message(receiver, cfg_save_power_on_msg_t::instance(), cfg_save_power_on_msg_store_id);
    cfg_register_message(receiver, cfg_save_as_current_config_msg_t::instance(),
                         cfg_save_as_current_config_msg_store_id);
}
