// The reference clock's configuration messages and their client functions.
#include "cfg/instrument/clock/cfg_clock_source_msg.h"

#include "cfg/instrument/clock/cfg_clock_source_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/task/cfg_msg.h"
#include "cfg/types/cfg_info.h"
#include "core/result.h"

namespace {

cfg_clock_source_main_t* clock_source() { return cfg_main_get_clock_source(); }

class cfg_clock_source_msg_t : public cfg_msg_t {
public:
    // The result of set_source becomes the message's result, which is how a failed lock reaches
    // the client as a negative code.
    int deal_set_message(cfg_request_t* r) override { return clock_source()->set_source(r->value.get_int()); }
    int deal_get_message(cfg_request_t* r) override
    {
        r->value.set_int(clock_source()->get_source());
        return RESULT_OK;
    }
};

// The lock watch replaces the whole handler: no overload bracket, no change
// mark, no result.
class cfg_clock_source_state_msg_t : public deal_message_t {
public:
    // The message carries a pointer to the request, so the expected length is a pointer's size and
    // not that of the request.
    cfg_clock_source_state_msg_t() { set_expected_length(sizeof(cfg_request_t*)); }
    int deal_message(message_envelope_t*) override
    {
        clock_source()->poll_state();
        return 0;
    }
};

class cfg_clock_source_unstable_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t*) override
    {
        // Sends the same notice as a failed switch, but leaves the source as it is; only the lock
        // watch falls back to internal.
        cfg_main_send_info(CFG_INFO_EXT_CLOCK, 0, 0);
        return RESULT_OK;
    }
};

}  // namespace

// These supply the ids used below: registration takes the store ids, the client functions the wait
// ids. A new message needs its own line here and a registration.
CFG_MSG_ID_DEFINE(cfg_clock_source_msg)
CFG_MSG_ID_DEFINE(cfg_clock_source_state_msg)
CFG_MSG_ID_DEFINE(cfg_clock_source_unstable_msg)

void cfg_clock_source_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_clock_source_msg_t>(receiver, cfg_clock_source_msg_store_id);
    cfg_register_single<cfg_clock_source_state_msg_t>(receiver, cfg_clock_source_state_msg_store_id);
    cfg_register_single<cfg_clock_source_unstable_msg_t>(receiver, cfg_clock_source_unstable_msg_store_id);
}

int cfg_if_set_clock_source(int source) { return cfg_if_set_int(cfg_clock_source_msg_wait_id, source, CFG_CH1); }

int cfg_if_get_clock_source() { return cfg_if_get_int_value(cfg_clock_source_msg_wait_id, CFG_CH1); }

int cfg_if_clock_source_unstable() { return cfg_if_set_ptr(cfg_clock_source_unstable_msg_wait_id, nullptr, CFG_CH1); }

int cfg_if_poll_clock_source_state()
{
    // The request lives on this stack frame and travels by pointer, so the send has to wait until
    // the handler is done. The answer is 0 whatever the watch found.
    cfg_request_t request{};
    cfg_if_send_request(cfg_clock_source_state_msg_wait_id, &request, CFG_CH1, CFG_OP_SET);
    return 0;
}
