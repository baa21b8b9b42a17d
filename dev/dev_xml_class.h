// XML file service of the device task: the table of open XML documents and
// the operations the other tasks request on them by message.
#pragma once

#include <libxml/tree.h>

#include <mutex>
#include <string>

// At most this many files are open at once.
constexpr int DEV_XML_MAX_FILES = 30;

// Writes a document atomically: a temporary file in the same folder, flushed,
// then renamed over the target. Inside the data partition ("firmdata0/") the
// partition is remounted read-write around the write and read-only after it,
// also after a failure. Returns the bytes written, or -1.
int dev_xml_save_file(const char* path, xmlDocPtr doc, const char* encoding, int format);

// The service itself, run inside the device task (or at its set-up, before
// the task's thread exists). Paths are relative to the application directory.
void dev_xml_clear_table();
// 1, or 0 refused. With strict_root, a document whose root element has
// another name is unreadable too; strict_was_reset then tells whether a
// file that existed was kept aside as ".bad" and replaced by an empty one.
// A factory file of "firmdata0/" is never replaced: an unreadable one is
// kept as ".bad" and the services' copy of the last good start is used in
// memory.
int dev_xml_open_file(const char* rel_path, const char* root_name, bool strict_root = false,
                      bool* strict_was_reset = nullptr);
xmlNodePtr dev_xml_root_node(const char* rel_path);
xmlNodePtr dev_xml_child_node(xmlNodePtr parent, const char* name);
xmlNodePtr dev_xml_create_child(const char* rel_path, xmlNodePtr parent, const char* name);
char* dev_xml_node_content(xmlNodePtr node);
int dev_xml_set_content(const char* rel_path, xmlNodePtr node, const char* text);  // 1 or 0
void dev_xml_free_content(char* text);

// Holds the saves of a file while a caller changes many of its keys: the
// changes stay in the open document and the release writes the file once,
// so the file on disk is always one whole snapshot. Holds nest. 1, or 0
// (refused path, nothing held, or the final save failed).
int dev_xml_hold_saves(const char* rel_path);
int dev_xml_release_saves(const char* rel_path);

// The service's lock: a direct caller that works on an open document in
// several steps holds it across them.
std::recursive_mutex& dev_xml_service_mutex();

// True when a caller's path is a plain relative path inside the
// application directory (not absolute, no ".." component, not empty).
bool dev_xml_path_is_safe(const char* rel_path);

// Direct key-path access to an open file, for the device services'
// own files: the text of a key (false when missing), and a write that
// creates missing elements and saves (1 or 0).
bool dev_xml_get_path_text(const char* rel_path, const char* key, std::string& out);
int dev_xml_set_path_text(const char* rel_path, const char* key, const char* text);

// Gives an open file's document the file's current content (after the
// file was replaced on disk), in place: elements that are still there keep
// their nodes, so node handles given out stay valid and keep naming the same
// key; elements that went are kept aside, not freed. 1, or 0 when the file
// does not parse.
int dev_xml_reload_file(const char* rel_path);
