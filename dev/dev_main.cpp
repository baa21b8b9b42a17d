// The "dev_thread" task: device services served one request at a time.
#include <unistd.h>

#include <glog/logging.h>

#include <algorithm>
#include <vector>

#include "core/atomic_file.h"
#include "core/file_store.h"
#include "core/module.h"
#include "core/vek_os.h"
#include "dev/dev_files.h"
#include "dev/dev_if.h"
#include "dev/dev_storage.h"
#include "dev/dev_xml_class.h"
#include "platform/plat.h"

void dev_xml_register_messages(message_receive_t& receiver);

namespace {

// Lives until the process ends: the task still receives while exit runs.
message_receive_t& receiver()
{
    static message_receive_t* r = new message_receive_t;
    return *r;
}

// Services of other modules that run in this task, installed before it
// starts. Never destroyed: the task may still be registering them while the
// process exits.
std::vector<dev_message_registrar_fn>& registrars()
{
    static auto* list = new std::vector<dev_message_registrar_fn>;
    return *list;
}

// Files of the service itself, opened at set-up.
const char* const kServiceFiles[][2] = {
    {VEK_FILE_USER_SYSTEM_INFO, "VEK_usr_system_info"},
    {VEK_FILE_FACTORY_SYSTEM_INFO, "VEK_system_info"},
    {VEK_FILE_UPGRADE_INFO, "vek_upgrade_info_root"},
};

// Removes the temporary files that writers of an earlier run left in the
// folders they write to: no process owns them any more.
void remove_leftovers()
{
    struct folder_t {
        const char* rel;
        bool waves;
        bool data_partition;
    };
    const folder_t folders[] = {
        {"usr/config", false, false},
        {"usr/usr", true, false},
        {"config", false, false},
        {"firmdata0", false, true},
    };
    for (const folder_t& f : folders) {
        const std::string dir = plat_app_path(f.rel);
        std::vector<std::string> left = f.waves ? file_store_leftovers(dir) : atomic_file_leftovers(dir);
        if (left.empty()) {
            continue;
        }
        if (f.data_partition) {
            firmdata_remount_rw();
        }
        for (const std::string& path : left) {
            if (::unlink(path.c_str()) == 0) {
                LOG(WARNING) << "removed the unfinished file " << path;
            }
        }
        if (f.data_partition) {
            firmdata_remount_ro();
        }
    }
}

}  // namespace

int dev_module_init(int)
{
    plat_make_dirs(plat_app_path("usr/usr"));
    plat_make_dirs(plat_app_path("usr/config"));
    remove_leftovers();
    dev_xml_clear_table();
    for (const auto& f : kServiceFiles) {
        dev_xml_open_file(f[0], f[1]);
    }
    dev_system_init();
    return 1;
}

void dev_if_add_message_registrar(dev_message_registrar_fn fn)
{
    std::vector<dev_message_registrar_fn>& list = registrars();
    if (fn != nullptr && std::find(list.begin(), list.end(), fn) == list.end()) {
        list.push_back(fn);
    }
}

void dev_register_all_messages(message_receive_t& r)
{
    dev_xml_register_messages(r);
    dev_system_register_messages(r);
    dev_power_on_register_messages(r);
    dev_language_register_messages(r);
    dev_upgrade_register_messages(r);
    dev_touch_adjust_register_messages(r);
    for (dev_message_registrar_fn fn : registrars()) {
        fn(r);
    }
}

void dev_if_add_source_module(int module_id)
{
    receiver().add_source_module(module_id);
}

void* dev_thread_entry(void*)
{
    message_receive_t& r = receiver();
    for (int source : {1, 19, 2, 13, 15, 9, 16, 17}) {
        r.add_source_module(source);
    }
    r.set_module_id(MOD_ID_DEV);
    dev_register_all_messages(r);
    for (;;) {
        if (r.receive_message(0, 0) < 0) {
            gos_usleep(1000);  // the queue is gone: the process is ending
        }
    }
    return nullptr;
}
