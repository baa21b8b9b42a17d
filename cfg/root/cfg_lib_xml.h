// The settings-file variant of the key-path access to the device task's
// XML documents, with the configuration root's repair of that file.
#pragma once

#include <string>

#include "dev/lib_xml.h"

// The variant for the configuration files: a failed read of the current
// settings file has the configuration root rewrite that file from the
// settings in force, then reads once more.
class cfg_lib_xml_t : public lib_xml_t {
public:
    cfg_lib_xml_t(const std::string& file_path, const std::string& root_name);
    ~cfg_lib_xml_t() = default;

    int get_string(const std::string& key, std::string& out) override;
    int get_double(const std::string& key, double& out) override;
    int get_int(const std::string& key, int& out) override;
    int get_unit_value(const std::string& key, unit_value_t& out) override;

    int repair_settings_file();
};

// The configuration root's save-all into the settings file at a path
// relative to the application directory; set by the configuration.
using cfg_lib_xml_save_all_fn = void (*)(const std::string& rel_path);
void cfg_lib_xml_set_save_all_fn(cfg_lib_xml_save_all_fn fn);

// While the whole settings file is being loaded no repair rewrites it: a
// failed read only notes that a repair is due, and the end of the load
// answers whether one is (the caller then saves all, from the values held).
void cfg_lib_xml_begin_load();
bool cfg_lib_xml_end_load();

// A number's text in the settings files: six decimals, as "%Lf" writes a
// long double (0.00019 gives 0.000190).
std::string cfg_lib_xml_fixed_text(double value);
