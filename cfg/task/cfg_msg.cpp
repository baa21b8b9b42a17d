/*
 * Unpacks a synchronous message into the sender's request record, runs the set or get handler and
 * writes the result code back into that record. A set also gets a change number, which code
 * running inside the handler can read to recognise steps already applied for the same change. The
 * base handlers refuse, so a message class overrides those it supports.
 */
#include "cfg/task/cfg_msg.h"

#include <atomic>
#include <cstdio>
#include <typeinfo>

#include <glog/logging.h>

#include "cfg/root/cfg_main.h"
#include "cfg/root/cfg_settings_save.h"
#include "core/console_line.h"
#include "core/err_lib_error.h"
#include "drv/drv_if.h"

namespace {

// Only the Config task deals with requests; the switch is set by tests
// between changes.
unsigned long g_change = 0;
// Raised before use, so the first change is 1 and 0 stays free for "no change".
unsigned long g_changes = 0;
int g_change_depth = 0;
std::atomic<bool> g_skip_repeated{true};

// The change of a set request, numbered on entry, while it is dealt with.
struct change_scope_t {
    change_scope_t()
    {
        // Only the outermost scope takes a number: a set nested in change 5 still sees 5, and the
        // number returns to 0 when the depth does.
        if (g_change_depth++ == 0) {
            g_change = ++g_changes;
        }
    }
    ~change_scope_t()
    {
        if (--g_change_depth == 0) {
            g_change = 0;
        }
    }
};

}  // namespace

unsigned long cfg_current_change()
{
    // With skipping off this answers 0 even inside a set, so callers act as if outside a change.
    return g_skip_repeated.load(std::memory_order_relaxed) ? g_change : 0;
}

void cfg_set_skip_repeated_applies(bool on)
{
    g_skip_repeated.store(on, std::memory_order_relaxed);
}

bool cfg_skip_repeated_applies()
{
    return g_skip_repeated.load(std::memory_order_relaxed);
}

int cfg_msg_t::deal_message(message_envelope_t* envelope)
{
    if ((envelope->mode >> 4) != MESSAGE_MODE_SYNC) {
        // A copied payload is not a request address.
        LOG(ERROR) << "cfg_msg_t::deal_message: not a request: " << typeid(*this).name();
        return 0;
    }
    auto* request = static_cast<cfg_request_t*>(get_payload(envelope));
    if (request == nullptr) {
        return 0;
    }
    drv_if_t& drv = drv_if_t::get_instance();
    if (request->op == CFG_OP_SET) {
        change_scope_t change;
        drv.set_overload_detect(0);
        // The handler runs with overload detection suspended; it is re-armed only after the result
        // is stored and the settings are marked changed.
        request->result = deal_set_message(request);
        cfg_main_get_save()->set_changed();
        drv.set_overload_detect(1);
    } else if (request->op == CFG_OP_GET) {
        request->result = deal_get_message(request);
    }
    return 0;
}

int cfg_msg_t::deal_set_message(cfg_request_t*)
{
    err_lib_mode_error("cfg_msg_t::deal_set_message");
    return RESULT_REFUSED;
}

int cfg_msg_t::deal_get_message(cfg_request_t*)
{
    console_line("cfg_msg_t::deal_get_message::name = %s\n", typeid(*this).name());
    err_lib_mode_error("cfg_msg_t::deal_get_message");
    return RESULT_REFUSED;
}
