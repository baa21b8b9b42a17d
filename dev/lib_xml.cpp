/*
 * Resolves a key path into an element by asking the device task for the root and then for one
 * child per segment, and reads or writes the text found there. No node is kept between calls, so
 * each access walks from the root again. The reads share get_content and get_string, and the
 * numeric ones hand the text to the common converters. set_node_and_content walks the same way but
 * creates what is missing, whereas set_content changes existing elements only.
 */
#include "dev/lib_xml.h"

#include <cstdio>
#include <typeinfo>

#include <glog/logging.h>

#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "core/lib_xml_common.h"
#include "core/result.h"
#include "dev/dev_if.h"

// An empty root_name is replaced by a name derived from the path, and by "xml_root" when the path
// yields none either.
lib_xml_t::lib_xml_t(const std::string& path, const std::string& root_name) : file_path(path)
{
    std::string root = root_name;
    if (root.empty()) {
        root = lib_xml_root_name_from_path(path);
        if (root.empty()) {
            err_lib_print_error("lib_xml_t::lib_xml_t::" + path);
            root = "xml_root";  // never an element without a name
        }
    }
    dev_if_xml_init_file(file_path.c_str(), root.c_str());
}

const std::string& lib_xml_t::get_file_path() const
{
    return file_path;
}

void* lib_xml_t::get_content(const std::string& key)
{
    void* node = dev_if_xml_get_root_node(get_file_path().c_str());
    if (node == nullptr) {
        LOG(INFO) << "get_content err::" << get_file_path();
        return nullptr;
    }
    // lib_xml_next_segment takes segments off the string it is given, so the walk uses up a copy.
    // A key of three segments costs four requests: the root and three children.
    std::string rest = key;
    std::string segment;
    if (!lib_xml_next_segment(rest, segment)) {
        return nullptr;
    }
    for (;;) {
        node = dev_if_xml_get_child_node(node, segment.c_str());
        if (node == nullptr) {
            return nullptr;
        }
        // Nothing left means that the segment just found was the last one. A remainder that yields
        // no segment makes the whole key fail.
        if (rest.empty()) {
            return node;
        }
        if (!lib_xml_next_segment(rest, segment)) {
            return nullptr;
        }
    }
}

int lib_xml_t::node_exists(const std::string& key)
{
    return get_content(key) ? 1 : 0;
}

// A missing key leaves out unchanged and is refused; an element without text gives an empty string
// and RESULT_OK.
int lib_xml_t::get_string(const std::string& key, std::string& out)
{
    void* node = get_content(key);
    if (node == nullptr) {
        LOG(INFO) << key << ": node error!";
        return RESULT_REFUSED;
    }
    char* text = dev_if_xml_get_node_content(node);
    out = text ? text : "";
    if (text) {
        dev_if_xml_free_node_content(text);
    }
    return RESULT_OK;
}

// A missing key is not handled here: the status of get_string goes to the converter along with the
// text. As get_string is virtual, an override in a derived class serves the typed reads too.
int lib_xml_t::get_double(const std::string& key, double& out)
{
    std::string text;
    return lib_xml_read_double(get_string(key, text), text, out, key);
}

int lib_xml_t::get_int(const std::string& key, int& out)
{
    std::string text;
    return lib_xml_read_int(get_string(key, text), text, out, key);
}

int lib_xml_t::get_unit_value(const std::string& key, unit_value_t& out)
{
    std::string text;
    return lib_xml_read_unit_value(get_string(key, text), text, out, key);
}

void lib_xml_t::report_write_error()
{
    // The class is polymorphic, so typeid names the derived class of the object.
    console_line("%s module error::%s::set_node_and_content()\n", err_lib_current_module_name(),
                 typeid(*this).name());
}

int lib_xml_t::set_node_and_content(const std::string& key, const std::string& text)
{
    void* node = dev_if_xml_get_root_node(get_file_path().c_str());
    if (node == nullptr) {
        report_write_error();
        return 0;
    }
    std::string rest = key;
    std::string segment;
    // Stays false for a key without any segment; without it such a key would overwrite the text of
    // the root element itself.
    bool walked = false;
    while (node && lib_xml_next_segment(rest, segment)) {
        void* child = dev_if_xml_get_child_node(node, segment.c_str());
        node = child ? child
                     : dev_if_xml_create_child_node(get_file_path().c_str(), node, segment.c_str());
        walked = true;
        if (rest.empty()) {
            break;
        }
    }
    // Stops on a failed create, an empty key, or a remainder that gave no segment. Elements
    // created before the failure stay in the document.
    if (node == nullptr || !walked || !rest.empty()) {
        report_write_error();
        return 0;
    }
    // The service answers whether the text was stored and the file saved.
    return dev_if_xml_set_node_content(get_file_path().c_str(), node, text.c_str()) == 1 ? 1 : 0;
}

int lib_xml_t::set_node_double(const std::string& key, double value)
{
    return set_node_and_content(key, lib_xml_format_double(value));
}

// A missing key is reported and not created.
void lib_xml_t::set_content(const std::string& key, const std::string& text)
{
    void* node = get_content(key);
    if (node == nullptr) {
        err_lib_print_error("lib_xml_t::set_content");
        return;
    }
    dev_if_xml_set_node_content(get_file_path().c_str(), node, text.c_str());
}
