// Base of the configuration messages, and the id functions every message
// class has.
#pragma once

#include "cfg/task/cfg_request.h"
#include "core/message.h"

// A configuration message: its payload is the address of the sender's
// cfg_request_t. The dispatcher runs the set or the get handler by the
// request's operation; every set is bracketed by suspending and re-arming
// the output-overload detection and marks the settings changed, whatever
// the handler answered. A class sent as a copied payload overrides
// deal_message itself (and sets its own expected length).
class cfg_msg_t : public deal_message_t {
public:
    cfg_msg_t() = default;

    int deal_message(message_envelope_t* envelope) override;
    // Defaults for a class without that operation: a mode error, -12.
    virtual int deal_set_message(cfg_request_t* request);
    virtual int deal_get_message(cfg_request_t* request);

protected:
    ~cfg_msg_t() = default;
};

// The change the Config task is applying: each set request it deals with is
// one change, with a number of its own (a set reached from inside another
// belongs to the outer one); 0 outside a set request. A step that a change
// would apply again with the same inputs is applied once within it; outside
// a change every step is applied.
unsigned long cfg_current_change();
// For tests: with false every step of a change is applied as often as the
// sequence of steps calls it, as if no step had been applied before.
void cfg_set_skip_repeated_applies(bool on);
bool cfg_skip_repeated_applies();

// The id holder of one message class with its store and wait functions,
// named after the class without the "_t": for cfg_bswv_frq_msg_t they are
// cfg_bswv_frq_msg_store_id (id) and cfg_bswv_frq_msg_wait_id (), the id
// getter handed to the senders.
#define CFG_MSG_ID_DECLARE(stem) \
    int stem##_store_id(int id); \
    int stem##_wait_id();

#define CFG_MSG_ID_DEFINE(stem)                               \
    namespace {                                               \
    message_id_holder_t stem##_id_holder{0};                  \
    }                                                         \
    int stem##_store_id(int id)                               \
    {                                                         \
        stem##_id_holder.store(id);                           \
        return id;                                            \
    }                                                         \
    int stem##_wait_id() { return message_wait_for_id(&stem##_id_holder); }

// Registers the handler with the receiver and stores its id.
inline void cfg_register_message(message_receive_t& receiver, deal_message_t& handler,
                                 int (*store_id)(int))
{
    store_id(receiver.register_message(&handler));
}

// Registers the one handler of type T (made on first use) and stores its id.
template <typename T>
void cfg_register_single(message_receive_t& receiver, int (*store_id)(int))
{
    static T handler;
    cfg_register_message(receiver, handler, store_id);
}
