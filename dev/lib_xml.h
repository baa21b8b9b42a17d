// Typed access by key path to an XML file whose document the device task
// holds open; every step is one request to the device task.
#pragma once

#include <string>

#include "core/unit_value.h"

class lib_xml_t {
public:
    lib_xml_t(const std::string& file_path, const std::string& root_name);
    ~lib_xml_t() = default;

    virtual int get_string(const std::string& key, std::string& out);
    virtual int get_double(const std::string& key, double& out);
    virtual int get_int(const std::string& key, int& out);
    virtual int get_unit_value(const std::string& key, unit_value_t& out);
    virtual const std::string& get_file_path() const;
    virtual void* get_content(const std::string& key);

    int node_exists(const std::string& key);
    int set_node_and_content(const std::string& key, const std::string& text);
    int set_node_double(const std::string& key, double value);
    void set_content(const std::string& key, const std::string& text);

private:
    void report_write_error();

    std::string file_path;
};
