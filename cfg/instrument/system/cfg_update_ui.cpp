#include "cfg/instrument/system/cfg_update_ui.h"

#include <errno.h>
#include <ftw.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <glog/logging.h>

#include "cfg/task/cfg_msg.h"
#include "core/console_line.h"
#include "core/module.h"
#include "core/vek_os.h"
#include "dev/dev_if.h"
#include "platform/plat.h"
#include "platform/ui_hooks.h"
#include "platform/vek_paths.h"

const char* const CFG_UPGRADE_DIR = VEK_INSTALL_DIR "usr/usr/upgrade";
const char* const CFG_UPGRADE_SCRIPT = VEK_INSTALL_DIR "usr/usr/upgrade/update.sh";
const char* const CFG_UPGRADE_CFG_SCRIPT = VEK_INSTALL_DIR "usr/usr/upgrade/update_cfg.sh";

CFG_MSG_ID_DEFINE(cfg_update_ui_msg)

namespace {

// The hook's registration: the synchronous message's pointer is the hook
// itself. It replaces the dispatch: no overload bracket, no settings change.
class cfg_update_ui_msg_t : public cfg_msg_t {
public:
    static cfg_update_ui_msg_t& instance()
    {
        static cfg_update_ui_msg_t handler;
        return handler;
    }
    int deal_message(message_envelope_t* envelope) override
    {
        if (void* payload = get_payload(envelope)) {
            cfg_register_update_ui(reinterpret_cast<cfg_update_ui_fn>(payload));
        }
        return 0;
    }

private:
    cfg_update_ui_msg_t() { set_expected_length(sizeof(void*)); }
};

int remove_entry(const char* path, const struct stat*, int, struct FTW*)
{
    if (::remove(path) != 0 && errno != ENOENT) {
        LOG(ERROR) << "upgrade folder: " << path << " not removed";
    }
    return 0;
}

// Removes the folder and everything below it, links as links (never what
// they point to).
void remove_tree(const std::string& dir)
{
    struct stat st;
    if (::lstat(dir.c_str(), &st) != 0) {
        return;
    }
    nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Makes the script executable and runs it as a platform command without a
// shell. True when there was no script or it exited with 0.
bool run_script(const char* script, const char* missing_message)
{
    const std::string path = plat_product_path(script);
    struct stat st;
    if (gos_access(path.c_str(), F_OK) != 0 || ::stat(path.c_str(), &st) != 0) {
        console_line("%s\n", missing_message);
        return true;
    }
    if (::chmod(path.c_str(), st.st_mode | S_IXUSR | S_IXGRP | S_IXOTH) != 0) {
        LOG(ERROR) << "upgrade script not made executable: " << script;
        return false;
    }
    const int status = plat_command({script});
    if (status != 0) {
        LOG(ERROR) << "upgrade script " << script << " failed with status " << status;
        return false;
    }
    return true;
}

// The end of both runners: the unpacked files go, the file systems are
// flushed and the outcome is reported.
int16_t finish(bool ok)
{
    remove_tree(plat_product_path(CFG_UPGRADE_DIR));
    cfg_call_update_ui(0.9f, 1);
    gos_sync();
    cfg_call_update_ui(1.0f, ok ? 1 : -1);
    return ok ? 1 : 0;
}

}  // namespace

int cfg_if_set_update_ui(cfg_update_ui_fn hook)
{
    int id = cfg_update_ui_msg_wait_id();
    if (id <= 0) {
        return 0;
    }
    message_send_t sender(MOD_ID_CONFIG);
    return sender.send_sync(id, reinterpret_cast<void*>(hook), sizeof(void*)) == 0 ? 1 : 0;
}

int cfg_register_update_ui(cfg_update_ui_fn hook)
{
    if (hook == nullptr) {
        return 0;
    }
    int answer = dev_if_register_upgrade_progress(hook);
    ui_hooks_set(&ui_hooks_t::progress, hook);
    return answer;
}

cfg_update_ui_fn cfg_get_update_ui()
{
    return ui_hooks().progress;
}

cfg_update_ui_fn cfg_call_update_ui(float fraction, int state)
{
    cfg_update_ui_fn hook = ui_hooks().progress;
    if (hook != nullptr) {
        hook(fraction, state);
    }
    return hook;
}

int16_t cfg_run_upgrade_script(int)
{
    cfg_call_update_ui(0.8f, 1);
    const bool ok = run_script(CFG_UPGRADE_SCRIPT, "upgrade update.sh failed!");
    return finish(ok);
}

int16_t cfg_run_upgrade_cfg_script(int)
{
    cfg_call_update_ui(0.3f, 1);
    dev_if_update_logo();
    cfg_call_update_ui(0.5f, 1);
    const bool ok = run_script(CFG_UPGRADE_CFG_SCRIPT, "upgrade update_cfg.sh failed!");
    cfg_call_update_ui(0.7f, 1);
    return finish(ok);
}

void cfg_update_ui_register_messages(message_receive_t& receiver)
{
    cfg_register_message(receiver, cfg_update_ui_msg_t::instance(), cfg_update_ui_msg_store_id);
}
