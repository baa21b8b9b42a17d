/*
 * Logs a refused settings value, then has the file repaired; the caller's field is not touched
 * here.
 */
#include "cfg/root/cfg_helpers.h"

#include <glog/logging.h>

#include "cfg/root/cfg_lib_xml.h"

void cfg_refuse_loaded(const std::string& path, const std::string& key, const std::string& value_text)
{
    LOG(WARNING) << "settings file " << path << ": " << key << " holds " << value_text
                 << ", outside its domain; the value in force is kept";
    cfg_lib_xml_t(path, "").repair_settings_file();
}
