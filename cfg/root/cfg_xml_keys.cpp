/*
 * Chooses the root element that goes with a settings file path and prepares the current settings
 * file for loading at power-on.
 */
#include "cfg/root/cfg_xml_keys.h"

#include <cstring>

#include "cfg/root/cfg_settings_save.h"
#include "dev/dev_files.h"
#include "dev/dev_if.h"

const char* const CFG_DEFAULT_SETTINGS_FILE = VEK_FILE_DEFAULT_SETTINGS;
const char* const CFG_DEFAULT_SETTINGS_ROOT = "vek_default_root";
const char* const CFG_SETTINGS_ROOT = "vek_config";

const char* cfg_settings_root_of(const char* path)
{
    // The path is compared as text, so it must match the constant's spelling exactly.
    return std::strcmp(path, CFG_DEFAULT_SETTINGS_FILE) == 0 ? CFG_DEFAULT_SETTINGS_ROOT : CFG_SETTINGS_ROOT;
}

const char* cfg_settings_power_on_file(bool* reset)
{
    int rc = dev_if_xml_init_settings_file(CFG_CURRENT_SETTINGS_FILE, CFG_SETTINGS_ROOT);
    if (reset != nullptr) {
        *reset = rc == 2;
    }
    return CFG_CURRENT_SETTINGS_FILE;
}
