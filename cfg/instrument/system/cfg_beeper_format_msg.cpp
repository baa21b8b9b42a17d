// The beeper and number-format messages and their client functions.
#include "cfg/instrument/system/cfg_beeper_format_msg.h"

#include "cfg/instrument/system/cfg_beeper_format.h"
#include "cfg/root/cfg_access.h"
#include "cfg/task/cfg_msg.h"
#include "core/result.h"

namespace {

// The handlers reach the object through this and run in the Config task, which is why its fields
// need no lock.
cfg_beeper_format_t* bf() { return cfg_main_get_beeper_format(); }

}  // namespace

CFG_MSG_ID_DEFINE(cfg_is_init_finished_msg)
class cfg_is_init_finished_msg_t : public cfg_msg_t {
public:
    int deal_get_message(cfg_request_t* r) override
    {
        // The 1 is a constant and no state is looked up: getting this answer already shows that
        // the Config task is handling messages.
        r->value.set_int(1);
        return RESULT_OK;
    }
};

CFG_MSG_ID_DEFINE(cfg_beeper_msg)
class cfg_beeper_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        // Unlike the two number-format setters, this one also reaches the hardware, as
        // set_beeper() enables or silences the buzzer.
        bf()->set_beeper(r->value.get_int());
        return RESULT_OK;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        r->value.set_int(bf()->get_beeper());
        return RESULT_OK;
    }
};

CFG_MSG_ID_DEFINE(cfg_beeping_msg)
class cfg_beeping_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        // The value is the kind of sound and is not stored. A request made while the beeper is off
        // makes no sound but still answers RESULT_OK.
        bf()->beep(r->value.get_int());
        return RESULT_OK;
    }
    // A sound leaves nothing to read back, so a get succeeds without setting a value.
    int deal_get_message(cfg_request_t*) override { return RESULT_OK; }
};

CFG_MSG_ID_DEFINE(cfg_number_format_point_msg)
class cfg_number_format_point_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        // Only the field changes and nobody is notified from here; a reader sees the new format at
        // its next get.
        bf()->set_point(r->value.get_int());
        return RESULT_OK;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        r->value.set_int(bf()->get_point());
        return RESULT_OK;
    }
};

CFG_MSG_ID_DEFINE(cfg_number_format_seperator_msg)
class cfg_number_format_seperator_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        // Stored without a range check and returned as it is: a set of 2 is read back as 2.
        bf()->set_separator(r->value.get_int());
        return RESULT_OK;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        r->value.set_int(bf()->get_separator());
        return RESULT_OK;
    }
};

// Has to run before the client functions below are of use, since it ties each message id to the
// class that handles it.
void cfg_beeper_format_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_is_init_finished_msg_t>(receiver, cfg_is_init_finished_msg_store_id);
    cfg_register_single<cfg_beeper_msg_t>(receiver, cfg_beeper_msg_store_id);
    cfg_register_single<cfg_beeping_msg_t>(receiver, cfg_beeping_msg_store_id);
    cfg_register_single<cfg_number_format_point_msg_t>(receiver, cfg_number_format_point_msg_store_id);
    cfg_register_single<cfg_number_format_seperator_msg_t>(receiver, cfg_number_format_seperator_msg_store_id);
}

int cfg_if_get_is_init_finished() { return cfg_if_get_int_value(cfg_is_init_finished_msg_wait_id, CFG_CH1); }

int cfg_if_set_beeper(int on)
{
    // The result of the request is dropped, so RESULT_OK tells the caller only that the call has
    // returned. The point and separator setters do the same.
    cfg_if_set_int(cfg_beeper_msg_wait_id, on, CFG_CH1);
    return RESULT_OK;
}

int cfg_if_get_beeper() { return cfg_if_get_int_value(cfg_beeper_msg_wait_id, CFG_CH1); }

// Passes on the result of the request, unlike the setters for the stored fields.
int cfg_if_set_beeping(int kind) { return cfg_if_set_int(cfg_beeping_msg_wait_id, kind, CFG_CH1); }

int cfg_if_set_number_format_point(int point)
{
    cfg_if_set_int(cfg_number_format_point_msg_wait_id, point, CFG_CH1);
    return RESULT_OK;
}

int cfg_if_get_number_format_point() { return cfg_if_get_int_value(cfg_number_format_point_msg_wait_id, CFG_CH1); }

int cfg_if_set_number_format_seperator(int separator)
{
    cfg_if_set_int(cfg_number_format_seperator_msg_wait_id, separator, CFG_CH1);
    return RESULT_OK;
}

int cfg_if_get_number_format_seperator()
{
    // Answers the separator as an int, 2 by default; CFG_CH1 is a mere filler, as the setting
    // belongs to the whole device.
    return cfg_if_get_int_value(cfg_number_format_seperator_msg_wait_id, CFG_CH1);
}
