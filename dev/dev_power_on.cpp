// The power-on choice of the device services: the stored power-on type and
// the settings file it names at start.
#include <unistd.h>

#include <cstdio>
#include <string>

#include <glog/logging.h>

#include "core/vek_os.h"
#include "dev/dev_files.h"
#include "dev/dev_if.h"
#include "dev/dev_request.h"
#include "dev/dev_xml_class.h"
#include "platform/plat.h"

namespace {

const char kPowerOnKey[] = "Device:Power_On:";
const char kUserSettings[] = "usr/config/VEK_user.xml";

const char* const kTypeNames[] = {"Default", "Last", "User"};

// Writes the type and flushes the file to storage; false when refused or
// not saved.
bool store_type(int type)
{
    if (type < DEV_POWER_ON_DEFAULT || type > DEV_POWER_ON_USER) {
        LOG(ERROR) << "power-on type refused: " << type;
        return false;
    }
    const bool ok = dev_xml_set_path_text(VEK_FILE_USER_SYSTEM_INFO, kPowerOnKey, kTypeNames[type]) == 1;
    gos_sync();
    return ok;
}

// "Default" 0, "Last" 1, any other text 2; a missing element is created
// with "Default".
int stored_type()
{
    std::string text;
    if (!dev_xml_get_path_text(VEK_FILE_USER_SYSTEM_INFO, kPowerOnKey, text)) {
        store_type(DEV_POWER_ON_DEFAULT);
        return DEV_POWER_ON_DEFAULT;
    }
    if (text == kTypeNames[DEV_POWER_ON_DEFAULT]) {
        return DEV_POWER_ON_DEFAULT;
    }
    if (text == kTypeNames[DEV_POWER_ON_LAST]) {
        return DEV_POWER_ON_LAST;
    }
    return DEV_POWER_ON_USER;
}

bool exists(const char* rel)
{
    return ::access(plat_app_path(rel).c_str(), F_OK) == 0;
}

struct power_on_type_req {
    int op;  // 0 set, 1 get
    int type;
    int result;
};

void serve_power_on_type(power_on_type_req& r)
{
    if (r.op == 0) {
        r.result = store_type(r.type) ? 1 : 0;
        return;
    }
    r.type = stored_type();
    r.result = 1;
}

struct power_on_file_req {
    char* buffer;
    int result;
};

// The file of the stored type; a Last or User choice whose file is gone
// falls back to Default, and the type is stored so. The user file is the
// copy that the last recall of a user file made.
void serve_power_on_file(power_on_file_req& r)
{
    const char* file = VEK_FILE_DEFAULT_SETTINGS;
    const int type = stored_type();
    if (type != DEV_POWER_ON_DEFAULT) {
        const char* chosen = type == DEV_POWER_ON_LAST ? VEK_FILE_SETTINGS : kUserSettings;
        if (exists(chosen)) {
            file = chosen;
        } else {
            LOG(WARNING) << "power-on file " << chosen << " missing: the type is set back to Default";
            store_type(DEV_POWER_ON_DEFAULT);
        }
    }
    if (!exists(file)) {
        r.result = 0;
        return;
    }
    std::snprintf(r.buffer, DEV_POWER_ON_FILE_SIZE, "%s", file);
    r.result = 1;
}

}  // namespace

using dev_sys_power_on_type_t = dev_request_t<power_on_type_req, serve_power_on_type>;
using dev_sys_power_on_file_t = dev_request_t<power_on_file_req, serve_power_on_file>;

void dev_power_on_register_messages(message_receive_t& receiver)
{
    dev_sys_power_on_type_t::register_with(receiver);
    dev_sys_power_on_file_t::register_with(receiver);
}

int dev_if_set_power_on_type(int type)
{
    power_on_type_req r{0, type, 0};
    return dev_sys_power_on_type_t::call(r) ? r.result : 0;
}

int dev_if_get_power_on_type(int* type)
{
    power_on_type_req r{1, 0, 0};
    if (type == nullptr || !dev_sys_power_on_type_t::call(r)) {
        return 0;
    }
    *type = r.type;
    return r.result;
}

void dev_if_use_default_settings_file(void (*fn)(const char* path))
{
    if (fn != nullptr) {
        fn(VEK_FILE_DEFAULT_SETTINGS);  // at once, in the caller's task
    }
}

int dev_if_get_power_on_file(char* buffer)
{
    if (buffer == nullptr) {
        return 0;
    }
    power_on_file_req r{buffer, 0};
    return dev_sys_power_on_file_t::call(r) ? r.result : 0;
}
