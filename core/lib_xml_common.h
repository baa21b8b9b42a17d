// One XML file held as a libxml2 document inside the object, read and
// changed by key path ("a:b:c:" names element c below b below a below the
// root). Every change is written to the file at once, atomically.
#pragma once

#include <libxml/tree.h>

#include <string>

#include "core/unit_value.h"

class lib_xml_common_t {
public:
    lib_xml_common_t(const std::string& file_path, const std::string& root_name);
    ~lib_xml_common_t();
    lib_xml_common_t(const lib_xml_common_t&) = delete;
    lib_xml_common_t& operator=(const lib_xml_common_t&) = delete;

    int get_string(const std::string& key, std::string& out);
    int get_double(const std::string& key, double& out);
    int get_int(const std::string& key, int& out);
    int get_unit_value(const std::string& key, unit_value_t& out);
    xmlNodePtr find_node(const std::string& key);
    int node_exists(const std::string& key);
    xmlNodePtr find_child(xmlNodePtr parent, const std::string& name);
    xmlNodePtr create_child(xmlNodePtr parent, const std::string& name);
    int set_path_content(const std::string& key, const std::string& text);
    int set_path_double(const std::string& key, double value);

private:
    int save();

    std::string file_path;
    xmlDocPtr document = nullptr;
    xmlNodePtr root = nullptr;
    bool keep_original_aside = false;  // the file on disk did not parse
};

// Parses a settings-style XML file (blank text between elements dropped,
// no network): the document, or null when the file is missing (silently)
// or does not parse or has no root element (logged).
xmlDocPtr lib_xml_parse_file(const std::string& path);

// Writes a document atomically (core/atomic_file.h, mode 0644, the folder
// flushed after the rename). Returns the bytes written, or -1.
int lib_xml_save_document(const std::string& path, xmlDocPtr doc, const char* encoding, int format);

// Shared by the key-path readers: the root name a path implies (between its
// last '/' and the first '.' after it), the number texts, and the
// conversions of node text with the standard library's rules (leading
// blanks skipped, the longest valid prefix taken; no digit or out of range
// is an error).
std::string lib_xml_root_name_from_path(const std::string& path);
std::string lib_xml_format_double(double value);
bool lib_xml_text_to_double(const std::string& text, double& out);
bool lib_xml_text_to_int(const std::string& text, int& out);
// The number reads of both key-path classes: the text a read returned (rc
// 1) converted, with "stold error!! "/"stoi error!! " logged and -13 on
// failure (the output unchanged); a failed read's rc passes through. The
// unit read sets the unit code 14 as soon as the text is there. The error
// line names the key when one is given.
int lib_xml_read_double(int rc, const std::string& text, double& out, const std::string& key = "");
int lib_xml_read_int(int rc, const std::string& text, int& out, const std::string& key = "");
int lib_xml_read_unit_value(int rc, const std::string& text, unit_value_t& out, const std::string& key = "");

// Splits off the first segment of a key path ("a:b:" -> "a", rest "b:");
// false when nothing is left or the segment is empty.
bool lib_xml_next_segment(std::string& rest, std::string& segment);
