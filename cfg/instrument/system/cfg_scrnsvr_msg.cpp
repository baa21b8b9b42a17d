// The screen saver's messages and their client functions.
#include "cfg/instrument/system/cfg_scrnsvr_msg.h"

#include "cfg/instrument/system/cfg_scrnsvr.h"
#include "cfg/root/cfg_access.h"
#include "cfg/task/cfg_msg.h"
#include "core/module.h"
#include "core/result.h"

CFG_MSG_ID_DEFINE(cfg_scrnsvr_msg)
class cfg_scrnsvr_msg_t : public cfg_msg_t {
public:
    // set_time ends in a restart, so setting the delay also lights a blanked screen and begins a
    // new countdown.
    int deal_set_message(cfg_request_t* r) override
    {
        cfg_main_get_scrnsvr()->set_time(r->value.get_int());
        return RESULT_OK;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        r->value.set_int(cfg_main_get_scrnsvr()->get_time());
        return RESULT_OK;
    }
};

// Its payload is the address of the sender's int; it replaces the set and
// get dispatch, so waking the screen marks nothing changed.
CFG_MSG_ID_DEFINE(cfg_reset_scrnsvr_msg)
class cfg_reset_scrnsvr_msg_t : public cfg_msg_t {
public:
    int deal_message(message_envelope_t* envelope) override
    {
        // The payload points to an int on the sender's stack, which is sure to exist only while
        // the sender waits. Any other send mode is therefore dropped before the pointer is read.
        if ((envelope->mode >> 4) != MESSAGE_MODE_SYNC) {
            return 0;
        }
        auto* value = static_cast<int*>(get_payload(envelope));
        // Only the value 0 wakes the screen; a null payload or another number changes nothing, yet
        // the answer is 0 as well.
        if (value != nullptr && *value == 0) {
            cfg_main_get_scrnsvr()->reset();
        }
        return 0;
    }
};

CFG_MSG_ID_DEFINE(cfg_scrnsvr_flag_msg)
class cfg_scrnsvr_flag_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        // The stored value lasts until the next restart or blank, which overwrite it with 0 or 1.
        cfg_main_get_scrnsvr()->set_flag(r->value.get_int());
        return RESULT_OK;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        r->value.set_int(cfg_main_get_scrnsvr()->get_flag());
        return RESULT_OK;
    }
};

void cfg_scrnsvr_register_messages(message_receive_t& receiver)
{
    // Each class is paired with the store_id of its own name, and the clients below send with the
    // wait_id of that name, so the pairs must stay matched.
    cfg_register_single<cfg_scrnsvr_msg_t>(receiver, cfg_scrnsvr_msg_store_id);
    cfg_register_single<cfg_reset_scrnsvr_msg_t>(receiver, cfg_reset_scrnsvr_msg_store_id);
    cfg_register_single<cfg_scrnsvr_flag_msg_t>(receiver, cfg_scrnsvr_flag_msg_store_id);
}

int cfg_if_set_scrnsvr_time(int seconds) { return cfg_if_set_int(cfg_scrnsvr_msg_wait_id, seconds, CFG_CH1); }

int cfg_if_get_scrnsvr_time() { return cfg_if_get_int_value(cfg_scrnsvr_msg_wait_id, CFG_CH1); }

// Sends directly instead of through cfg_if_set_int, because the handler reads the payload as a
// plain int and not as a cfg_request_t.
int cfg_if_reset_scrnsvr()
{
    message_send_t sender(MOD_ID_CONFIG);
    int zero = 0;
    int id = cfg_reset_scrnsvr_msg_wait_id();
    if (id <= 0) {
        return MESSAGE_SYNC_BAD_ID;  // nothing sent; never 0, which means handled
    }
    // The synchronous send keeps zero alive until the handler has read it.
    return sender.send_sync(id, &zero, sizeof(&zero));
}

int cfg_if_set_scrnsvr_flag(int active) { return cfg_if_set_int(cfg_scrnsvr_flag_msg_wait_id, active, CFG_CH1); }

int cfg_if_get_scrnsvr_flag() { return cfg_if_get_int_value(cfg_scrnsvr_flag_msg_wait_id, CFG_CH1); }
