/*
 * Keeps four numbers that belong with a wave in a small XML file, and can fill them from the
 * header of a CSV file. The first set opens a document that the object then keeps. A get uses that
 * document once it exists and otherwise parses the file afresh, so that reading alone never
 * changes the disk. The CSV import finds its lines in the text and stores each number through the
 * same setters.
 */
#include "cfg/instrument/files/cfg_bin_info_main.h"

#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>

#include <glog/logging.h>
#include <libxml/tree.h>

#include "core/lib_xml_common.h"
#include "core/result.h"
#include "platform/plat.h"

namespace {

// The header of a CSV source is looked for in its first 1 MiB.
const size_t kHeaderBytes = 1048576;

// The text of the root's child named by key ("frq:"), or -12 when missing.
int child_text(xmlDocPtr doc, const char* key, std::string& out)
{
    // The keys end in a colon, but the element names do not: "frq:" looks for the element frq.
    std::string name(key);
    if (!name.empty() && name.back() == ':') {
        name.pop_back();
    }
    xmlNodePtr root = xmlDocGetRootElement(doc);
    for (xmlNodePtr c = root ? root->children : nullptr; c; c = c->next) {
        // Only elements count, since the blanks between them are nodes too. The first match wins,
        // and a document without a root falls through to the refusal.
        if (c->type == XML_ELEMENT_NODE && xmlStrcmp(c->name, BAD_CAST name.c_str()) == 0) {
            // libxml2 hands out a copy here, which has to be released with xmlFree().
            xmlChar* text = xmlNodeGetContent(c);
            out = text ? reinterpret_cast<const char*>(text) : "";
            xmlFree(text);
            return RESULT_OK;
        }
    }
    LOG(INFO) << key << " no node!";
    return RESULT_REFUSED;
}

}  // namespace

std::string cfg_bin_info_path_of(const std::string& bin_path)
{
    const std::string ext = ".bin";
    // The length is tested first because the subtraction would wrap for a shorter path. The match
    // is case-sensitive: "a.bin" gives "a.info", "a.BIN" gives "".
    if (bin_path.size() < ext.size() || bin_path.compare(bin_path.size() - ext.size(), ext.size(), ext) != 0) {
        return "";
    }
    return bin_path.substr(0, bin_path.size() - ext.size()) + ".info";
}

cfg_bin_info_main_t::cfg_bin_info_main_t(const std::string& path) : path(plat_product_path(path)) {}

// Defined here because the header only declares lib_xml_common_t, and the unique_ptr needs the
// full type to delete it.
cfg_bin_info_main_t::~cfg_bin_info_main_t() = default;

int cfg_bin_info_main_t::get(const char* key, double& out)
{
    if (document) {
        return document->get_double(key, out);
    }
    // Read without the writer's document, which would create a missing
    // file or set an unparsable one aside.
    if (access(path.c_str(), R_OK) != 0) {
        return RESULT_INVALID_PARAM;
    }
    xmlDocPtr doc = lib_xml_parse_file(path);
    if (doc == nullptr) {
        return RESULT_INVALID_PARAM;
    }
    std::string text;
    int rc = child_text(doc, key, text);
    xmlFreeDoc(doc);
    return lib_xml_read_double(rc, text, out, key);
}

int cfg_bin_info_main_t::set(const char* key, double value)
{
    if (!document) {
        document.reset(new (std::nothrow) lib_xml_common_t(path, root_name));
        if (!document) {
            LOG(ERROR) << "cannot allocate a lib_xml_common_t !";
            return RESULT_NULL_POINTER;
        }
    }
    int rc = document->set_path_double(key, value);
    // Only a failed save is translated; other results pass through unchanged.
    if (rc == RESULT_FAIL) {
        LOG(ERROR) << path << ": the side-car could not be saved";
        return RESULT_INVALID_PARAM;
    }
    return rc;
}

int cfg_bin_info_main_t::read_csv_header(const std::string& source)
{
    if (source.find(".csv") == std::string::npos && source.find(".CSV") == std::string::npos) {
        return 0;
    }
    FILE* f = std::fopen(plat_product_path(source).c_str(), "rb");
    if (f == nullptr) {
        return 0;
    }
    std::string text;
    try {
        text.resize(kHeaderBytes);
    } catch (const std::bad_alloc&) {
        std::fclose(f);
        return 0;
    }
    // Cuts the buffer to the bytes really read, so a 200-byte file leaves 200 characters to
    // search.
    text.resize(std::fread(&text[0], 1, kHeaderBytes, f));
    std::fclose(f);
    if (text.find("xpos,value") != std::string::npos) {
        struct key_t {
            const char* word;
            int (cfg_bin_info_main_t::*store)(double);
        };
        const key_t keys[] = {
            {"frequency", &cfg_bin_info_main_t::set_frq},
            {"amp", &cfg_bin_info_main_t::set_amp},
            {"offset", &cfg_bin_info_main_t::set_offset},
            {"phase", &cfg_bin_info_main_t::set_phase},
        };
        // The table's order is the order in which new children are written. A line that is missing
        // or unreadable leaves its child alone.
        for (const key_t& k : keys) {
            float v = 0;
            if (parse_header_line(text, k.word, v) > 0) {
                (this->*k.store)(static_cast<double>(v));
            }
        }
    }
    // Tests only that the file is there, so a side-car from before also answers 1.
    return access(path.c_str(), R_OK) == 0 ? 1 : 0;
}

int cfg_bin_info_main_t::parse_header_line(const std::string& text, const std::string& key, float& out)
{
    if (key.empty()) {
        return RESULT_INVALID_PARAM;
    }
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (end - start >= key.size() && text.compare(start, key.size(), key) == 0) {
            // The search may run into a later line, hence the test against end.
            size_t comma = text.find(',', start + key.size());
            if (comma == std::string::npos || comma >= end) {
                return RESULT_INVALID_PARAM;
            }
            const std::string value = text.substr(comma + 1, end - comma - 1);
            if (value.empty()) {
                return RESULT_INVALID_PARAM;
            }
            char* stop = nullptr;
            // strtof() does not clear errno, so an old ERANGE would reject a good number.
            errno = 0;
            float v = strtof(value.c_str(), &stop);
            if (stop == value.c_str() || errno == ERANGE) {
                LOG(ERROR) << "stof error!! " << value;
                return RESULT_INVALID_PARAM;
            }
            out = v;
            return RESULT_OK;
        }
        // After a last line without a newline this is past the size, which ends the loop.
        start = end + 1;
    }
    return RESULT_INVALID_PARAM;
}
