// The voltage-overload messages and their client functions.
#include "cfg/instrument/overload/cfg_voltage_overload_msg.h"

#include "cfg/instrument/overload/cfg_voltage_overload.h"
#include "cfg/task/cfg_msg.h"
#include "core/module.h"
#include "core/result.h"

namespace {

// Replaces the whole dispatch: the payload is the address of the sender's
// int.
class overload_msg_base_t : public cfg_msg_t {
public:
    // Answers 0 whether or not the message was handled; anything a handler has to report goes back
    // through the sender's int.
    int deal_message(message_envelope_t* envelope) override
    {
        // The mode sits above the low four bits. Only a synchronous sender is sure to be waiting
        // still; in another mode the address could lead to a stack variable that is already gone.
        if ((envelope->mode >> 4) != MESSAGE_MODE_SYNC) {
            return 0;
        }
        handle(static_cast<int*>(get_payload(envelope)));
        return 0;
    }

protected:
    virtual void handle(int* value) = 0;
};

// Blocks until the synchronous send returns, which is what lets the callers pass the address of a
// local variable.
int send(int (*get_id)(), int* value)
{
    int id = get_id();
    // Without a positive id nothing is sent, and the int keeps the value the caller gave it.
    if (id <= 0) {
        return RESULT_FAIL;
    }
    message_send_t sender(MOD_ID_CONFIG);
    return sender.send_sync(id, value, sizeof(value)) == 0 ? RESULT_OK : RESULT_FAIL;
}

}  // namespace

CFG_MSG_ID_DEFINE(cfg_voltage_overload_msg)
class cfg_voltage_overload_msg_t : public overload_msg_base_t {
protected:
    void handle(int*) override { cfg_voltage_overload_handle(); }
};

CFG_MSG_ID_DEFINE(cfg_set_voltage_overload_switch_flag_msg)
class cfg_set_voltage_overload_switch_flag_msg_t : public overload_msg_base_t {
protected:
    void handle(int* value) override
    {
        if (value != nullptr) {
            cfg_voltage_overload_set_switch_flag(*value);
        }
    }
};

CFG_MSG_ID_DEFINE(cfg_get_voltage_overload_switch_flag_msg)
class cfg_get_voltage_overload_switch_flag_msg_t : public overload_msg_base_t {
protected:
    void handle(int* value) override
    {
        // Writes straight into the client's local variable, which the client reads once its send
        // has returned.
        if (value != nullptr) {
            *value = cfg_voltage_overload_get_switch_flag();
        }
    }
};

void cfg_voltage_overload_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_voltage_overload_msg_t>(receiver, cfg_voltage_overload_msg_store_id);
    cfg_register_single<cfg_set_voltage_overload_switch_flag_msg_t>(
        receiver, cfg_set_voltage_overload_switch_flag_msg_store_id);
    cfg_register_single<cfg_get_voltage_overload_switch_flag_msg_t>(
        receiver, cfg_get_voltage_overload_switch_flag_msg_store_id);
}

int cfg_if_voltage_overload()
{
    // The handler ignores the value; the int only gives the message an address to carry.
    int unused = 0;
    send(cfg_voltage_overload_msg_wait_id, &unused);
    return RESULT_OK;
}

int cfg_if_set_voltage_overload_switch_flag(int flag)
{
    // The address is that of this call's own parameter, which lives until the send has returned.
    // The send's result is not passed on.
    send(cfg_set_voltage_overload_switch_flag_msg_wait_id, &flag);
    return RESULT_OK;
}

int cfg_if_get_voltage_overload_switch_flag()
{
    int flag = 0;
    // A failed send answers 0, the same as a protection that is switched off.
    return send(cfg_get_voltage_overload_switch_flag_msg_wait_id, &flag) == RESULT_OK ? flag : 0;
}
