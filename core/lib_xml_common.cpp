/*
 * Keeps a settings file as an XML tree in memory and reads and writes values by keys such as
 * "net:ip", whose segments name nested elements below the root. The constructor loads the file or
 * builds an empty document. Getters walk the tree with find_node and pass the text through the
 * lib_xml_read_* helpers, while setters create missing elements on the way. Each change is saved
 * at once by rewriting the whole file through the atomic writer.
 */
#include "core/lib_xml_common.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <glog/logging.h>
#include <libxml/parser.h>

#include "core/atomic_file.h"
#include "core/console_line.h"
#include "core/result.h"
#include "platform/plat.h"

xmlDocPtr lib_xml_parse_file(const std::string& path)
{
    // A missing file returns null without a warning; only one that exists and does not parse is
    // logged.
    if (access(path.c_str(), F_OK) != 0) {
        return nullptr;
    }
    // Dropping blank nodes lets a later formatted save indent the tree afresh, as libxml2 does not
    // indent around existing whitespace text.
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr,
                                XML_PARSE_NOBLANKS | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (doc != nullptr && xmlDocGetRootElement(doc) == nullptr) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    if (doc == nullptr) {
        LOG(WARNING) << path << " does not parse";
    }
    return doc;
}

// Returns the number of bytes written, or -1. After a failed write errno still holds the writer's
// error.
int lib_xml_save_document(const std::string& path, xmlDocPtr doc, const char* encoding, int format)
{
    if (doc == nullptr) {
        return -1;
    }
    xmlChar* text = nullptr;
    int size = 0;
    xmlDocDumpFormatMemoryEnc(doc, &text, &size, encoding, format);
    if (text == nullptr || size < 0) {
        xmlFree(text);
        return -1;
    }
    atomic_file_options_t options;
    options.sync_dir = true;
    bool ok = atomic_file_write(path, text, static_cast<size_t>(size), options);
    // Taken at once, because freeing the text and logging may change errno.
    int saved = errno;
    xmlFree(text);
    if (!ok) {
        LOG(ERROR) << "cannot put " << path << " in place: " << strerror(saved);
        errno = saved;
        return -1;
    }
    return size;
}

std::string lib_xml_root_name_from_path(const std::string& path)
{
    size_t slash = path.rfind('/');
    size_t start = slash == std::string::npos ? 0 : slash + 1;
    // The search starts after the last slash, so dots in folder names do not count:
    // "/a/b.c/net.cfg.xml" gives "net". A name that starts with a dot gives "".
    size_t dot = path.find('.', start);
    return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string lib_xml_format_double(double value)
{
    std::ostringstream s;
    // Nine significant digits, not decimals: 1234567890 becomes "1.23456789e+09", and finer digits
    // are lost when the value is read back.
    s.precision(9);
    s << value;
    return s.str();
}

bool lib_xml_text_to_double(const std::string& text, double& out)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long double v = strtold(begin, &end);
    // Only text without a leading number, or a range error, is refused, and out then stays as it
    // was. Trailing text is ignored: "12.5mm" gives 12.5.
    if (end == begin || errno == ERANGE) {
        return false;
    }
    out = static_cast<double>(v);
    return true;
}

bool lib_xml_text_to_int(const std::string& text, int& out)
{
    const char* begin = text.c_str();
    char* end = nullptr;
    errno = 0;
    long v = strtol(begin, &end, 10);
    // The INT_MIN and INT_MAX tests matter where long is wider than int: 2147483648 fits a 64-bit
    // long but is refused here. "3.7" gives 3, as parsing stops at the dot.
    if (end == begin || errno == ERANGE || v < INT_MIN || v > INT_MAX) {
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

namespace {

// The key of the value, when known, closes the error line.
std::string of_key(const std::string& key)
{
    return key.empty() ? std::string() : " (key " + key + ")";
}

}  // namespace

int lib_xml_read_double(int rc, const std::string& text, double& out, const std::string& key)
{
    // rc is the result of fetching the text. A value of 0 or below is handed back unchanged and
    // neither text nor out is touched, so a getter can nest its get_string call.
    if (rc <= 0) {
        return rc;
    }
    if (!lib_xml_text_to_double(text, out)) {
        LOG(ERROR) << "stold error!! " << text << of_key(key);
        return RESULT_INVALID_PARAM;
    }
    return RESULT_OK;
}

int lib_xml_read_int(int rc, const std::string& text, int& out, const std::string& key)
{
    if (rc <= 0) {
        return rc;
    }
    if (!lib_xml_text_to_int(text, out)) {
        LOG(ERROR) << "stoi error!! " << text << of_key(key);
        return RESULT_INVALID_PARAM;
    }
    return RESULT_OK;
}

int lib_xml_read_unit_value(int rc, const std::string& text, unit_value_t& out, const std::string& key)
{
    if (rc <= 0) {
        return rc;
    }
    // Set before the number is parsed, so text that does not parse still changes the unit while
    // the value stays.
    out.unit = 14;
    return lib_xml_read_double(rc, text, out.value, key);
}

// Cuts the first segment off rest: "a:b" gives "a" and leaves "b". False means that rest was empty
// or the segment is, as for ":b". "a:" gives "a" and leaves nothing, so one trailing colon is
// accepted.
bool lib_xml_next_segment(std::string& rest, std::string& segment)
{
    if (rest.empty()) {
        return false;
    }
    size_t colon = rest.find(':');
    segment = rest.substr(0, colon);
    rest = colon == std::string::npos ? std::string() : rest.substr(colon + 1);
    return !segment.empty();
}

// root_name matters only when a new document is built; a file that parses keeps its own root
// whatever its name. Without a root_name the file name supplies it, then "xml_root".
lib_xml_common_t::lib_xml_common_t(const std::string& path, const std::string& root_name)
    : file_path(path)
{
    if (file_path.empty()) {
        LOG(ERROR) << "file_path is null !";
        return;
    }
    std::string root_text = root_name;
    if (root_text.empty()) {
        root_text = lib_xml_root_name_from_path(file_path);
        if (root_text.empty()) {
            LOG(WARNING) << file_path << ": cannot get a valid_root_node !";
            root_text = "xml_root";
        }
    }
    document = lib_xml_parse_file(file_path);
    if (document) {
        root = xmlDocGetRootElement(document);
        return;
    }
    document = xmlNewDoc(BAD_CAST "1.0");
    root = xmlNewNode(nullptr, BAD_CAST root_text.c_str());
    // The document now owns root, so freeing the document frees both.
    xmlDocSetRootElement(document, root);
    // lib_xml_parse_file returns null for a missing file as well as for a bad one; this test tells
    // them apart.
    if (access(file_path.c_str(), F_OK) == 0) {
        // An unreadable file is read as empty and left alone until the next
        // change, which first keeps it aside.
        keep_original_aside = true;
        return;
    }
    save();
    console_line("Create file = %s", file_path.c_str());
}

// Frees the whole tree, so nodes obtained from find_node, find_child or create_child must not be
// used after the object is gone.
lib_xml_common_t::~lib_xml_common_t()
{
    if (document) {
        xmlFreeDoc(document);
    }
}

int lib_xml_common_t::save()
{
    // The rename has to come before the write, which would otherwise replace the original. The
    // flag is cleared even when the rename fails, so it is tried once.
    if (keep_original_aside) {
        std::string aside = file_path + ".bad";
        if (plat_rename(file_path.c_str(), aside.c_str()) == 0) {
            LOG(WARNING) << file_path << " did not parse; kept as " << aside;
        }
        keep_original_aside = false;
    }
    return lib_xml_save_document(file_path, document, "UTF-8", 1);
}

xmlNodePtr lib_xml_common_t::find_child(xmlNodePtr parent, const std::string& name)
{
    if (parent == nullptr) {
        LOG(ERROR) << "father node invalid";
        return nullptr;
    }
    // Looks at direct children only and returns the first match; later siblings of the same name
    // are not reached by key.
    for (xmlNodePtr c = parent->children; c; c = c->next) {
        if (c->name && xmlStrcmp(c->name, BAD_CAST name.c_str()) == 0) {
            return c;
        }
    }
    return nullptr;
}

xmlNodePtr lib_xml_common_t::create_child(xmlNodePtr parent, const std::string& name)
{
    if (parent == nullptr) {
        LOG(ERROR) << "node father_node !";
        return nullptr;
    }
    // An existing child gives null, not the child, so callers look with find_child first, as
    // set_path_content does.
    if (find_child(parent, name)) {
        LOG(INFO) << "node had been exist !";
        return nullptr;
    }
    xmlNodePtr child = xmlNewChild(parent, nullptr, BAD_CAST name.c_str(), nullptr);
    if (child == nullptr) {
        LOG(ERROR) << "create child_node failed !";
        return nullptr;
    }
    save();
    return child;
}

xmlNodePtr lib_xml_common_t::find_node(const std::string& key)
{
    if (root == nullptr) {
        LOG(WARNING) << " no father node!";
        return nullptr;
    }
    xmlNodePtr current = root;
    std::string rest = key;
    std::string segment;
    if (!lib_xml_next_segment(rest, segment)) {
        LOG(INFO) << key << " no node!";
        return nullptr;
    }
    for (;;) {
        current = find_child(current, segment);
        if (current == nullptr) {
            LOG(INFO) << key << " no node!";
            return nullptr;
        }
        // Checked before cutting the next segment, because lib_xml_next_segment returns false both
        // at the end of the key and for an empty segment. "net:ip" finds net, then ip, and returns
        // here.
        if (rest.empty()) {
            return current;
        }
        if (!lib_xml_next_segment(rest, segment)) {
            LOG(INFO) << key << " no node!";
            return nullptr;
        }
    }
}

int lib_xml_common_t::node_exists(const std::string& key)
{
    return find_node(key) ? 1 : 0;
}

int lib_xml_common_t::get_string(const std::string& key, std::string& out)
{
    xmlNodePtr node = find_node(key);
    if (node == nullptr) {
        return RESULT_REFUSED;
    }
    // The content includes the text of nested elements, and it is a copy that must be released
    // with xmlFree. An empty element gives "" and counts as found.
    xmlChar* text = xmlNodeGetContent(node);
    out = text ? reinterpret_cast<const char*>(text) : "";
    xmlFree(text);
    return RESULT_OK;
}

int lib_xml_common_t::get_double(const std::string& key, double& out)
{
    std::string text;
    // text is passed by reference, so the helper sees what get_string stored, whichever argument
    // is evaluated first.
    return lib_xml_read_double(get_string(key, text), text, out, key);
}

int lib_xml_common_t::get_int(const std::string& key, int& out)
{
    std::string text;
    return lib_xml_read_int(get_string(key, text), text, out, key);
}

int lib_xml_common_t::get_unit_value(const std::string& key, unit_value_t& out)
{
    std::string text;
    return lib_xml_read_unit_value(get_string(key, text), text, out, key);
}

int lib_xml_common_t::set_path_content(const std::string& key, const std::string& text)
{
    if (root == nullptr) {
        LOG(ERROR) << "no father_node !";
        return RESULT_INVALID_PARAM;
    }
    xmlNodePtr current = root;
    std::string rest = key;
    std::string segment;
    bool any = false;
    while (current && lib_xml_next_segment(rest, segment)) {
        xmlNodePtr next = find_child(current, segment);
        // create_child saves the file for each element it adds: a new key "a:b:c" causes three
        // saves here and one more for the content.
        current = next ? next : create_child(current, segment);
        any = true;
        if (rest.empty()) {
            break;
        }
    }
    // An empty key leaves any false; without that test the text would replace everything below the
    // root. For "a::b" the loop stops with "b" left over and the key is refused, though an "a"
    // created on the way stays.
    if (current == nullptr || !any || !rest.empty()) {
        return RESULT_NULL_POINTER;
    }
    // Clearing removes child elements too, so setting "a" drops "a:b". The text is then added by
    // xmlNodeAddContent, which takes it raw, so '&' and '<' need no escaping by the caller.
    xmlNodeSetContent(current, nullptr);
    xmlNodeAddContent(current, BAD_CAST text.c_str());
    // A failed save is a failed write.
    return save() >= 0 ? RESULT_OK : RESULT_FAIL;
}

int lib_xml_common_t::set_path_double(const std::string& key, double value)
{
    return set_path_content(key, lib_xml_format_double(value));
}
