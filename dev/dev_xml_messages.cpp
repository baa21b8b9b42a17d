// The XML file service as messages of the device task.
#include <libxml/tree.h>

#include "dev/dev_if.h"
#include "dev/dev_request.h"
#include "dev/dev_xml_class.h"

namespace {

// The same block carries the question and the answer. The dev_if_ function fills in the inputs and
// a refusing default, the serve_ function writes its output field, and the caller reads that field
// only when call() succeeded. Here result is 0 refused, 1 opened, or 2 opened after an existing
// file was replaced by an empty one.
struct xml_init_req {
    const char* path;
    const char* root;
    int result;
    int strict;  // the root element must have the given name
};
struct xml_root_req {
    const char* path;
    void* node;
};
struct xml_child_req {
    void* parent;
    const char* name;
    void* node;
};
struct xml_create_req {
    const char* path;
    void* parent;
    const char* name;
    void* node;
};
struct xml_content_req {
    void* node;
    char* text;
};
struct xml_set_req {
    const char* path;
    void* node;
    const char* text;
    int result;
};
struct xml_hold_req {
    const char* path;
    int hold;
    int result;
};
struct xml_free_req {
    char* text;
};

void serve_init(xml_init_req& r)
{
    // The reset flag counts only together with a successful open: 1 with reset becomes 2, while a
    // refusal stays 0 whatever the flag says.
    bool reset = false;
    r.result = dev_xml_open_file(r.path, r.root, r.strict != 0, &reset);
    if (r.result == 1 && reset) {
        r.result = 2;
    }
}
void serve_root(xml_root_req& r) { r.node = dev_xml_root_node(r.path); }
void serve_child(xml_child_req& r)
{
    r.node = dev_xml_child_node(static_cast<xmlNodePtr>(r.parent), r.name);
}
void serve_create(xml_create_req& r)
{
    r.node = dev_xml_create_child(r.path, static_cast<xmlNodePtr>(r.parent), r.name);
}
void serve_content(xml_content_req& r) { r.text = dev_xml_node_content(static_cast<xmlNodePtr>(r.node)); }
void serve_set(xml_set_req& r)
{
    r.result = dev_xml_set_content(r.path, static_cast<xmlNodePtr>(r.node), r.text);
}
// The text goes back to the service that handed it out, so its allocation and release stay on the
// same side of the message.
void serve_free(xml_free_req& r) { dev_xml_free_content(r.text); }
// One request type serves both directions: a nonzero hold takes a hold, zero gives one back.
void serve_hold(xml_hold_req& r)
{
    r.result = r.hold ? dev_xml_hold_saves(r.path) : dev_xml_release_saves(r.path);
}

}  // namespace

using dev_xml_init_file_t = dev_request_t<xml_init_req, serve_init>;
using dev_xml_root_node_t = dev_request_t<xml_root_req, serve_root>;
using dev_xml_child_node_t = dev_request_t<xml_child_req, serve_child>;
using dev_xml_create_child_t = dev_request_t<xml_create_req, serve_create>;
using dev_xml_node_content_t = dev_request_t<xml_content_req, serve_content>;
using dev_xml_set_content_t = dev_request_t<xml_set_req, serve_set>;
using dev_xml_free_content_t = dev_request_t<xml_free_req, serve_free>;
using dev_xml_hold_saves_t = dev_request_t<xml_hold_req, serve_hold>;

// A new request needs its struct, its serve function, its alias and a line here.
void dev_xml_register_messages(message_receive_t& receiver)
{
    dev_xml_init_file_t::register_with(receiver);
    dev_xml_root_node_t::register_with(receiver);
    dev_xml_child_node_t::register_with(receiver);
    dev_xml_create_child_t::register_with(receiver);
    dev_xml_node_content_t::register_with(receiver);
    dev_xml_set_content_t::register_with(receiver);
    dev_xml_free_content_t::register_with(receiver);
    dev_xml_hold_saves_t::register_with(receiver);
}

// Answers only 1 or 0: a result of 2 is folded into 1, so this caller does not learn of a replaced
// file.
int dev_if_xml_init_file(const char* rel_path, const char* root_name)
{
    xml_init_req r{rel_path, root_name, 0, 0};
    return dev_xml_init_file_t::call(r) ? (r.result == 0 ? 0 : 1) : 0;
}

// Passes the 2 through, so that the caller can tell that the settings it is about to read start
// from an empty file.
int dev_if_xml_init_settings_file(const char* rel_path, const char* root_name)
{
    xml_init_req r{rel_path, root_name, 0, 1};
    return dev_xml_init_file_t::call(r) ? r.result : 0;
}

void* dev_if_xml_get_root_node(const char* rel_path)
{
    xml_root_req r{rel_path, nullptr};
    return dev_xml_root_node_t::call(r) ? r.node : nullptr;
}

// Null stands for a missing element and for a request that was not carried out alike.
// lib_xml_t::set_node_and_content takes either as missing and goes on to the create request.
void* dev_if_xml_get_child_node(void* node, const char* name)
{
    xml_child_req r{node, name, nullptr};
    return dev_xml_child_node_t::call(r) ? r.node : nullptr;
}

void* dev_if_xml_create_child_node(const char* rel_path, void* parent, const char* name)
{
    xml_create_req r{rel_path, parent, name, nullptr};
    return dev_xml_create_child_t::call(r) ? r.node : nullptr;
}

// The caller owns the returned text and gives it back through dev_if_xml_free_node_content.
char* dev_if_xml_get_node_content(void* node)
{
    xml_content_req r{node, nullptr};
    return dev_xml_node_content_t::call(r) ? r.text : nullptr;
}

int dev_if_xml_set_node_content(const char* rel_path, void* node, const char* text)
{
    xml_set_req r{rel_path, node, text, 0};
    return dev_xml_set_content_t::call(r) ? r.result : 0;
}

// The service gives no answer of its own here, so 1 means only that the request was carried out.
int dev_if_xml_free_node_content(char* text)
{
    xml_free_req r{text};
    return dev_xml_free_content_t::call(r) ? 1 : 0;
}

// Each successful begin needs its own end. With two nested begins the first end leaves the file
// held, and the second one writes it.
int dev_if_xml_begin_update(const char* rel_path)
{
    xml_hold_req r{rel_path, 1, 0};
    return dev_xml_hold_saves_t::call(r) ? r.result : 0;
}

int dev_if_xml_end_update(const char* rel_path)
{
    xml_hold_req r{rel_path, 0, 0};
    return dev_xml_hold_saves_t::call(r) ? r.result : 0;
}
