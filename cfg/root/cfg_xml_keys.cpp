#include "cfg/root/cfg_xml_keys.h"

#include "cfg/root/cfg_settings_save.h"
#include "dev/dev_if.h"

const char* const CFG_DEFAULT_SETTINGS_FILE = "usr/config/VEK_default.xml";
const char* const CFG_DEFAULT_SETTINGS_ROOT = "vek_default_root";
const char* const CFG_SETTINGS_ROOT = "vek_config";

void cfg_settings_write_defaults()
{
    dev_if_xml_init_settings_file(CFG_DEFAULT_SETTINGS_FILE, CFG_DEFAULT_SETTINGS_ROOT);
    cfg_settings_save_to_file(CFG_DEFAULT_SETTINGS_FILE);
}

const char* cfg_settings_power_on_file(bool* reset)
{
    int rc = dev_if_xml_init_settings_file(CFG_CURRENT_SETTINGS_FILE, CFG_SETTINGS_ROOT);
    if (reset != nullptr) {
        *reset = rc == 2;
    }
    return CFG_CURRENT_SETTINGS_FILE;
}
