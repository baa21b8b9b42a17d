#include "cfg/root/cfg_helpers.h"

#include <glog/logging.h>

#include "cfg/root/cfg_lib_xml.h"

void cfg_refuse_loaded(const std::string& path, const std::string& key)
{
    LOG(WARNING) << "settings file " << path << ": " << key << " is outside its domain; the setting in force is kept";
    cfg_lib_xml_t(path, "").repair_settings_file();
}

void cfg_refuse_loaded(const std::string& path, const std::string& key, double value)
{
    LOG(WARNING) << "settings file " << path << ": " << key << " holds " << value
                 << ", outside its domain; the setting in force is kept";
    cfg_lib_xml_t(path, "").repair_settings_file();
}
