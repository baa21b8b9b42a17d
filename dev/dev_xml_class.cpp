#include "dev/dev_xml_class.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <glog/logging.h>
#include <libxml/parser.h>

#include "core/atomic_file.h"
#include "core/lib_xml_common.h"
#include "platform/vek_paths.h"
#include "dev/dev_storage.h"
#include "platform/plat.h"

namespace {

struct open_file {
    std::string rel_path;
    xmlDocPtr doc = nullptr;
};

// Documents stay in the table for the life of the process, so node handles
// given out stay valid.
std::recursive_mutex g_lock;
open_file g_table[DEV_XML_MAX_FILES];
int g_count = 0;

// Documents replaced while the process runs stay alive: handles given out
// may still point into them.
std::vector<xmlDocPtr>& replaced_docs()
{
    static std::vector<xmlDocPtr>* docs = new std::vector<xmlDocPtr>;
    return *docs;
}

// Elements that a reload took out of an open document. A node handle
// given out earlier may still point at one, so they are not freed; a later
// reload that brings the same element back under the same parent links the
// kept node in again, so their number stays bounded by the distinct
// elements a file has ever had.
struct retired_node {
    xmlNodePtr parent;
    xmlNodePtr node;
};
std::vector<retired_node>& retired_nodes()
{
    static std::vector<retired_node>* nodes = new std::vector<retired_node>;
    return *nodes;
}

xmlNodePtr take_retired(xmlNodePtr parent, const xmlChar* name)
{
    auto& kept = retired_nodes();
    for (auto it = kept.begin(); it != kept.end(); ++it) {
        if (it->parent == parent && xmlStrcmp(it->node->name, name) == 0) {
            xmlNodePtr node = it->node;
            kept.erase(it);
            return node;
        }
    }
    return nullptr;
}

// Makes the element `live` hold what `fresh` holds, keeping every element
// node of `live` that `fresh` still has (matched by name, in order): node
// handles stay valid and keep naming the same key. Text, comments and
// attributes are never handed out and are replaced outright.
void sync_element(xmlNodePtr live, xmlNodePtr fresh)
{
    if (xmlStrcmp(live->name, fresh->name) != 0) {
        xmlNodeSetName(live, fresh->name);
    }
    xmlFreePropList(live->properties);
    live->properties = nullptr;
    if (fresh->properties != nullptr) {
        live->properties = xmlCopyPropList(live, fresh->properties);
    }

    std::vector<xmlNodePtr> old_elements;
    for (xmlNodePtr c = live->children; c;) {
        xmlNodePtr next = c->next;
        xmlUnlinkNode(c);
        if (c->type == XML_ELEMENT_NODE) {
            old_elements.push_back(c);
        } else {
            xmlFreeNode(c);
        }
        c = next;
    }
    for (xmlNodePtr f = fresh->children; f; f = f->next) {
        if (f->type != XML_ELEMENT_NODE) {
            xmlAddChild(live, xmlDocCopyNode(f, live->doc, 1));
            continue;
        }
        xmlNodePtr match = nullptr;
        for (auto& o : old_elements) {
            if (o != nullptr && xmlStrcmp(o->name, f->name) == 0) {
                match = o;
                o = nullptr;
                break;
            }
        }
        if (match == nullptr) {
            match = take_retired(live, f->name);
        }
        if (match == nullptr) {
            match = xmlNewDocNode(live->doc, nullptr, f->name, nullptr);
        }
        xmlAddChild(live, match);
        sync_element(match, f);
    }
    for (xmlNodePtr o : old_elements) {
        if (o != nullptr) {
            retired_nodes().push_back({live, o});
        }
    }
}

open_file* find_by_path(const std::string& rel)
{
    for (int i = 0; i < g_count; ++i) {
        if (g_table[i].rel_path == rel) {
            return &g_table[i];
        }
    }
    return nullptr;
}

open_file* find_by_doc(xmlDocPtr doc)
{
    for (int i = 0; i < g_count; ++i) {
        if (g_table[i].doc == doc) {
            return &g_table[i];
        }
    }
    return nullptr;
}

// Files whose saves are held while a caller changes many keys: each held
// save only marks the file, and the release writes it once.
std::map<std::string, int>& held_files()
{
    static std::map<std::string, int>* held = new std::map<std::string, int>;
    return *held;
}
std::set<std::string>& held_dirty()
{
    static std::set<std::string>* dirty = new std::set<std::string>;
    return *dirty;
}

int write_entry(const open_file& f)
{
    std::string path = plat_app_path(f.rel_path);
    int rc = dev_xml_save_file(path.c_str(), f.doc, "UTF-8", 1);
    if (rc < 0) {
        LOG(ERROR) << "save failed: " << path;
    }
    return rc;
}

int save_entry(const open_file& f)
{
    if (held_files().count(f.rel_path) != 0) {
        held_dirty().insert(f.rel_path);
        return 0;
    }
    return write_entry(f);
}

bool inside_data_partition(const std::string& path)
{
    return path.find(plat_product_path(VEK_INSTALL_DIR "firmdata0/")) != std::string::npos;
}

// The factory files of the data partition (identity, customisation).
bool is_factory_file(const std::string& rel)
{
    return rel.compare(0, 10, "firmdata0/") == 0 && rel.size() > 14 &&
           rel.compare(rel.size() - 4, 4, ".xml") == 0;
}

// The device services' own copy of a factory file, taken at the last start
// that read it whole.
std::string factory_copy_path(const std::string& rel)
{
    return plat_app_path("usr/config/" + rel.substr(rel.rfind('/') + 1) + ".last_good");
}

bool read_bytes(const std::string& path, std::string& out)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    out.clear();
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof(buf))) > 0) {
        out.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return n == 0;
}

// Copies a factory file that parsed, when the copy differs.
void keep_factory_copy(const std::string& rel, const std::string& full)
{
    std::string bytes;
    std::string copy;
    const std::string target = factory_copy_path(rel);
    if (!read_bytes(full, bytes) || (read_bytes(target, copy) && copy == bytes)) {
        return;
    }
    plat_make_dirs(target.substr(0, target.rfind('/')));
    atomic_file_options_t options;
    options.sync_dir = true;
    if (!atomic_file_write(target, bytes.data(), bytes.size(), options)) {
        LOG(ERROR) << "cannot keep a copy of " << full;
    }
}

}  // namespace

bool dev_xml_path_is_safe(const char* rel_path)
{
    if (rel_path == nullptr || rel_path[0] == '\0' || rel_path[0] == '/') {
        return false;
    }
    std::string p(rel_path);
    size_t start = 0;
    while (start <= p.size()) {
        size_t end = p.find('/', start);
        if (end == std::string::npos) {
            end = p.size();
        }
        if (p.compare(start, end - start, "..") == 0) {
            return false;
        }
        start = end + 1;
    }
    return true;
}

int dev_xml_save_file(const char* path, xmlDocPtr doc, const char* encoding, int format)
{
    if (path == nullptr || doc == nullptr) {
        return -1;
    }
    std::string target(path);
    bool remount = inside_data_partition(target);
    if (remount) {
        firmdata_remount_rw();
    }
    int rc = lib_xml_save_document(target, doc, encoding, format);
    if (remount) {
        firmdata_remount_ro();
    }
    return rc;
}

void dev_xml_clear_table()
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    for (int i = 0; i < DEV_XML_MAX_FILES; ++i) {
        if (g_table[i].doc) {
            replaced_docs().push_back(g_table[i].doc);
        }
        g_table[i] = open_file{};
    }
    g_count = 0;
}

int dev_xml_open_file(const char* rel_path, const char* root_name, bool strict_root, bool* strict_was_reset)
{
    if (strict_was_reset != nullptr) {
        *strict_was_reset = false;
    }
    if (!dev_xml_path_is_safe(rel_path)) {
        LOG(ERROR) << "refused xml path: " << (rel_path ? rel_path : "(null)");
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    if (find_by_path(rel_path)) {
        return 1;
    }
    if (g_count >= DEV_XML_MAX_FILES) {
        LOG(ERROR) << "xml file table full, not opened: " << rel_path;
        return 0;
    }
    std::string full = plat_app_path(rel_path);
    xmlDocPtr doc = lib_xml_parse_file(full);
    if (doc != nullptr && strict_root && root_name && root_name[0] &&
        xmlStrcmp(xmlDocGetRootElement(doc)->name, BAD_CAST root_name) != 0) {
        LOG(ERROR) << full << " has the root element " << reinterpret_cast<const char*>(xmlDocGetRootElement(doc)->name)
                   << ", not " << root_name << ": read as unreadable";
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    const bool factory = is_factory_file(rel_path);
    bool save_empty = true;
    if (doc != nullptr && factory) {
        keep_factory_copy(rel_path, full);
    }
    if (doc == nullptr) {
        const bool existed = access(full.c_str(), F_OK) == 0;
        if (existed) {
            // Keep an unreadable file for recovery before replacing it.
            std::string aside = full + ".bad";
            if (factory) {
                firmdata_remount_rw();
            }
            if (plat_rename(full.c_str(), aside.c_str()) == 0) {
                if (factory) {
                    LOG(ERROR) << full << " does not parse; kept as " << aside;
                } else {
                    LOG(WARNING) << full << " does not parse; kept as " << aside;
                }
            }
            if (factory) {
                firmdata_remount_ro();
            }
        }
        save_empty = !(factory && existed);
        if (factory) {
            // Factory data is never replaced by an empty document: the
            // copy of the last good start is used, and only in memory.
            doc = lib_xml_parse_file(factory_copy_path(rel_path));
            if (doc != nullptr) {
                LOG(ERROR) << full << (existed ? " unreadable" : " missing")
                           << ": the identity of the last good start is used";
            } else {
                LOG(ERROR) << full << (existed ? " unreadable" : " missing") << " and no copy of it is kept";
            }
        }
        if (strict_was_reset != nullptr) {
            *strict_was_reset = existed;
        }
    }
    if (doc == nullptr) {
        const char* root = (root_name && root_name[0]) ? root_name : "xml_root";
        doc = xmlNewDoc(BAD_CAST "1.0");
        xmlDocSetRootElement(doc, xmlNewNode(nullptr, BAD_CAST root));
        if (save_empty) {
            plat_make_dirs(full.substr(0, full.rfind('/')));
            open_file entry{rel_path, doc};
            save_entry(entry);
        }
    }
    g_table[g_count++] = open_file{rel_path, doc};
    return 1;
}

xmlNodePtr dev_xml_root_node(const char* rel_path)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    open_file* f = rel_path ? find_by_path(rel_path) : nullptr;
    if (f == nullptr) {
        LOG(ERROR) << "Did not find the " << (rel_path ? rel_path : "(null)") << " 's root node";
        return nullptr;
    }
    return xmlDocGetRootElement(f->doc);
}

xmlNodePtr dev_xml_child_node(xmlNodePtr parent, const char* name)
{
    if (parent == nullptr) {
        LOG(ERROR) << "father node invalid";
        return nullptr;
    }
    if (name == nullptr) {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    for (xmlNodePtr c = parent->children; c; c = c->next) {
        if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, BAD_CAST name) == 0) {
            return c;
        }
    }
    return nullptr;
}

xmlNodePtr dev_xml_create_child(const char* rel_path, xmlNodePtr parent, const char* name)
{
    if (parent == nullptr) {
        LOG(ERROR) << "father node invalid";
        return nullptr;
    }
    if (name == nullptr || name[0] == '\0' || dev_xml_child_node(parent, name) != nullptr) {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    xmlNodePtr child = xmlNewChild(parent, nullptr, BAD_CAST name, nullptr);
    if (child == nullptr) {
        LOG(ERROR) << "create failed";
        return nullptr;
    }
    open_file* f = find_by_doc(parent->doc);
    if (f == nullptr) {
        LOG(ERROR) << "create failed: " << (rel_path ? rel_path : "(null)") << " is not open";
        return child;
    }
    save_entry(*f);
    return child;
}

char* dev_xml_node_content(xmlNodePtr node)
{
    if (node == nullptr) {
        LOG(ERROR) << "invalid node";
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    xmlChar* text = xmlNodeGetContent(node);
    return reinterpret_cast<char*>(text);
}

int dev_xml_set_content(const char* rel_path, xmlNodePtr node, const char* text)
{
    if (node == nullptr) {
        LOG(ERROR) << "invalid node";
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    // Replace every child by one text node; the text is stored as given
    // (escaped when written), so '&' and '<' need no care from callers.
    xmlNodeSetContent(node, nullptr);
    xmlNodeAddContent(node, BAD_CAST(text ? text : ""));
    open_file* f = find_by_doc(node->doc);
    if (f == nullptr) {
        LOG(ERROR) << "save failed: " << (rel_path ? rel_path : "(null)") << " is not open";
        return 0;
    }
    return save_entry(*f) >= 0 ? 1 : 0;
}

void dev_xml_free_content(char* text)
{
    if (text) {
        xmlFree(text);
    }
}

int dev_xml_hold_saves(const char* rel_path)
{
    if (!dev_xml_path_is_safe(rel_path)) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    ++held_files()[rel_path];
    return 1;
}

int dev_xml_release_saves(const char* rel_path)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    auto it = rel_path ? held_files().find(rel_path) : held_files().end();
    if (it == held_files().end()) {
        return 0;
    }
    if (--it->second > 0) {
        return 1;
    }
    held_files().erase(it);
    if (held_dirty().erase(rel_path) == 0) {
        return 1;
    }
    open_file* f = find_by_path(rel_path);
    return (f && write_entry(*f) >= 0) ? 1 : 0;
}

std::recursive_mutex& dev_xml_service_mutex()
{
    return g_lock;
}

namespace {

// Walks a key path from the root; with create, missing elements are made.
xmlNodePtr walk_path(const char* rel_path, const char* key, bool create)
{
    xmlNodePtr node = dev_xml_root_node(rel_path);
    std::string rest = key ? key : "";
    while (node && !rest.empty()) {
        size_t colon = rest.find(':');
        std::string segment = rest.substr(0, colon);
        rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
        if (segment.empty()) {
            return nullptr;
        }
        xmlNodePtr next = dev_xml_child_node(node, segment.c_str());
        if (next == nullptr && create) {
            next = dev_xml_create_child(rel_path, node, segment.c_str());
        }
        node = next;
    }
    return node;
}


}  // namespace

bool dev_xml_get_path_text(const char* rel_path, const char* key, std::string& out)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    xmlNodePtr node = walk_path(rel_path, key, false);
    if (node == nullptr) {
        return false;
    }
    char* text = dev_xml_node_content(node);
    out = text ? text : "";
    dev_xml_free_content(text);
    return true;
}

int dev_xml_set_path_text(const char* rel_path, const char* key, const char* text)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    xmlNodePtr node = walk_path(rel_path, key, true);
    return node ? dev_xml_set_content(rel_path, node, text) : 0;
}

int dev_xml_reload_file(const char* rel_path)
{
    std::lock_guard<std::recursive_mutex> guard(g_lock);
    open_file* f = rel_path ? find_by_path(rel_path) : nullptr;
    if (f == nullptr) {
        return 0;
    }
    std::string full = plat_app_path(rel_path);
    xmlDocPtr doc = lib_xml_parse_file(full);
    if (doc == nullptr) {
        return 0;
    }
    // The open document takes the new content in place and the parsed one
    // goes: nothing of the old content that a handle can reach is freed.
    xmlNodePtr live_root = xmlDocGetRootElement(f->doc);
    xmlNodePtr fresh_root = xmlDocGetRootElement(doc);
    if (live_root != nullptr && fresh_root != nullptr) {
        sync_element(live_root, fresh_root);
        xmlFreeDoc(doc);
    } else {
        replaced_docs().push_back(f->doc);  // no root to keep: swap whole documents
        f->doc = doc;
    }
    return 1;
}
