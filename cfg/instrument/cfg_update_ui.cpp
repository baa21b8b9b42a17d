// Stand-in: the progress hook and the upgrade scripts; no hook is stored and no script is run.
#include "cfg/instrument/cfg_update_ui.h"

#include <glog/logging.h>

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

void cfg_update_ui_register_messages(message_receive_t&) {}
