// The sync output's configuration messages and their client functions.
// Neither handler replays on the other channel or strobes take effect.
#include "cfg/mode/sync/cfg_sync_msg.h"

#include "cfg/mode/sync/cfg_sync_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/task/cfg_msg.h"
#include "core/result.h"

namespace {

// Looks the model up on each call, so the handlers keep no pointer of their own.
cfg_sync_main_t* sync() { return cfg_main_get_sync(); }

}  // namespace

// Hands the state to the model unchecked; the code set_state returns, such as the one for a value
// of 2, becomes the handler's result.
CFG_MSG_ID_DEFINE(cfg_sync_state_msg)
class cfg_sync_state_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override { return sync()->set_state(r->value.get_int()); }
    int deal_get_message(cfg_request_t* r) override
    {
        r->value.set_int(sync()->get_state());
        return RESULT_OK;
    }
};

// The set reads only the request's channel and the get fills only its value.
CFG_MSG_ID_DEFINE(cfg_sync_ch_msg)
class cfg_sync_ch_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override { return sync()->set_ch(r->channel); }
    int deal_get_message(cfg_request_t* r) override
    {
        r->value.set_int(sync()->get_ch());
        return RESULT_OK;
    }
};

// Handlers are registered under the store ids, while the client functions below send with the wait
// ids.
void cfg_sync_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_sync_state_msg_t>(receiver, cfg_sync_state_msg_store_id);
    cfg_register_single<cfg_sync_ch_msg_t>(receiver, cfg_sync_ch_msg_store_id);
}

// ---------------------------------------------------------------------------
// Client functions.

int cfg_if_set_sync_state(int state) { return cfg_if_set_int(cfg_sync_state_msg_wait_id, state, CFG_CH1); }

// The channel argument is only a filler here, as the get handler does not read it.
int cfg_if_get_sync_state() { return cfg_if_get_int_value(cfg_sync_state_msg_wait_id, CFG_CH1); }

// The 0 fills the value, which the set handler ignores.
int cfg_if_set_sync_ch(int ch) { return cfg_if_set_int(cfg_sync_ch_msg_wait_id, 0, ch); }

int cfg_if_get_sync_ch() { return cfg_if_get_int_value(cfg_sync_ch_msg_wait_id, CFG_CH1); }
