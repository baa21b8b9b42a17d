// The coupling's configuration messages and their client functions.
#include "cfg/mode/coupling/cfg_coupling_msg.h"

#include <stdint.h>
#include <stdio.h>

#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/task/cfg_msg.h"
#include "core/console_line.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

// Switch and mode requests carry this record in the value area.
struct type_int_t {
    // Index of the quantity: 0 to 2 for frequency, amplitude and phase. The coupling object checks
    // it, so the handlers pass it on unchecked.
    int32_t type;
    // The switch or the mode, depending on the message; a get request leaves it unused.
    int32_t value;
};

struct type_ratio_t {
    int32_t type;
    // Where a double is aligned to eight bytes, padding after the type brings the record to 16
    // bytes, exactly the limit checked below. Another field would break the assertion.
    double ratio;
};
static_assert(sizeof(type_ratio_t) <= 16, "the ratio record fits the value area");

// The deviation travels by pointer to the client's record.
struct type_dev_t {
    int32_t type;
    unit_value_t dev;
};

// The coupling is one object for the whole device, so these handlers do not look at the request's
// channel.
cfg_coupling_main_t* coupling() { return cfg_main_get_coupling(); }

}  // namespace

CFG_MSG_ID_DEFINE(cfg_coupling_switch_msg)
class cfg_coupling_switch_msg_t : public cfg_msg_t {
public:
    // The bracket looks at the state before and after the switch changes, so both calls are needed
    // even when the change itself starts or ends equal-frequency coupling.
    int deal_set_message(cfg_request_t* r) override
    {
        type_int_t req = r->value.take<type_int_t>();
        coupling()->change_begin();
        int rc = coupling()->set_switch(req.type, req.value);
        coupling()->change_end();
        return rc;
    }
    // The switch is the return value itself, so a type out of range cannot be told from a switch
    // that is off: both answer 0.
    int deal_get_message(cfg_request_t* r) override { return coupling()->get_switch(r->value.take<type_int_t>().type); }
};

CFG_MSG_ID_DEFINE(cfg_coupling_basic_ch_msg)
class cfg_coupling_basic_ch_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        auto* ch = r->value.get_ptr<int>();
        if (ch == nullptr) {
            return RESULT_NULL_POINTER;
        }
        coupling()->set_basic_ch(*ch);
        // The answer is 0 whether or not the channel was stored. A client that needs to know must
        // read the base channel back.
        return 0;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        auto* ch = r->value.get_ptr<int>();
        if (ch == nullptr) {
            return RESULT_NULL_POINTER;
        }
        *ch = coupling()->get_basic_ch();
        return RESULT_OK;
    }
};

CFG_MSG_ID_DEFINE(cfg_coupling_mode_msg)
class cfg_coupling_mode_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        type_int_t req = r->value.take<type_int_t>();
        return coupling()->set_mode(req.type, req.value);
    }
    int deal_get_message(cfg_request_t* r) override { return coupling()->get_mode(r->value.take<type_int_t>().type); }
};

CFG_MSG_ID_DEFINE(cfg_coupling_ratio_msg)
class cfg_coupling_ratio_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        type_ratio_t req = r->value.take<type_ratio_t>();
        coupling()->change_begin();
        int rc = coupling()->set_ratio(req.type, req.ratio);
        // The commit belongs inside the bracket: the new ratio has to take effect before
        // change_end resets the accumulators or turns the reset enable off.
        drv_if_t::get_instance().take_effect();
        coupling()->change_end();
        return rc;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        // The type comes in and the whole record goes back through the same value area. An unknown
        // type yields ratio 0 and still answers 1.
        type_ratio_t req = r->value.take<type_ratio_t>();
        req.ratio = coupling()->get_ratio(req.type);
        r->value.put(req);
        return RESULT_OK;
    }
};

CFG_MSG_ID_DEFINE(cfg_coupling_dev_msg)
class cfg_coupling_dev_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        auto* req = r->value.get_ptr<type_dev_t>();
        if (req == nullptr) {
            return RESULT_NULL_POINTER;
        }
        coupling()->change_begin();
        // Only the number is used; the unit code is not looked at, so the client must supply the
        // deviation in the base unit.
        int rc = coupling()->set_dev(req->type, req->dev.value);
        drv_if_t::get_instance().take_effect();
        coupling()->change_end();
        return rc;
    }
    int deal_get_message(cfg_request_t* r) override
    {
        auto* req = r->value.get_ptr<type_dev_t>();
        if (req == nullptr) {
            return RESULT_NULL_POINTER;
        }
        // The answer is written straight into the client's record, with the unit replaced by the
        // base unit whatever it held before.
        req->dev = unit_value_t{coupling()->get_dev(req->type), UNIT_CODE_BASE};
        return RESULT_OK;
    }
};

CFG_MSG_ID_DEFINE(cfg_coupling_track_msg)
class cfg_coupling_track_msg_t : public cfg_msg_t {
public:
    // No bracket is needed around this call, as set_track derives the driver bits itself whenever
    // tracking or a switch has changed.
    int deal_set_message(cfg_request_t* r) override { return coupling()->set_track(r->value.get_int()); }
    int deal_get_message(cfg_request_t*) override { return coupling()->get_track(); }
};

CFG_MSG_ID_DEFINE(cfg_track_or_special_coupling_msg)
class cfg_track_or_special_coupling_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        return coupling()->set_track_or_special_coupling(r->value.get_int());
    }
    int deal_get_message(cfg_request_t*) override { return coupling()->get_track_or_special_coupling(); }
};

CFG_MSG_ID_DEFINE(cfg_enable_reset_dds_msg)
class cfg_enable_reset_dds_msg_t : public cfg_msg_t {
public:
    // Writes the driver's bit directly and leaves the stored channel mode alone, so the next
    // resync or synchronous bracket overwrites it. A value other than 0 or 1 is ignored but still
    // answered with 1.
    int deal_set_message(cfg_request_t* r) override
    {
        int on = r->value.get_int();
        if (cfg_is_bit(on)) {
            drv_if_t::get_instance().set_enable_dds_reset(on);
        }
        return RESULT_OK;
    }
    int deal_get_message(cfg_request_t*) override { return coupling()->get_channel_mode(); }
};

CFG_MSG_ID_DEFINE(cfg_channel_mode_msg)
class cfg_channel_mode_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override { return coupling()->set_channel_mode(r->value.get_int()); }
    int deal_get_message(cfg_request_t*) override
    {
        int mode = coupling()->get_channel_mode();
        if (cfg_is_bit(mode)) {
            return mode;
        }
        // A mode outside 0 and 1 is reported on the console and answered as 0, so clients receive
        // only the two defined modes.
        console_line(CONSOLE_WARN "state=%d!\n", "deal_get_message", __LINE__, mode);
        return 0;
    }
};

// Builds the class name and the store id from one stem, so a message class must be named after the
// stem given to CFG_MSG_ID_DEFINE, with _t added.
#define CFG_COUPLING_REGISTER(stem) cfg_register_single<stem##_t>(receiver, stem##_store_id)

void cfg_coupling_register_messages(message_receive_t& receiver)
{
    CFG_COUPLING_REGISTER(cfg_coupling_switch_msg);
    CFG_COUPLING_REGISTER(cfg_coupling_basic_ch_msg);
    CFG_COUPLING_REGISTER(cfg_coupling_mode_msg);
    CFG_COUPLING_REGISTER(cfg_coupling_ratio_msg);
    CFG_COUPLING_REGISTER(cfg_coupling_dev_msg);
    CFG_COUPLING_REGISTER(cfg_coupling_track_msg);
    CFG_COUPLING_REGISTER(cfg_track_or_special_coupling_msg);
    CFG_COUPLING_REGISTER(cfg_enable_reset_dds_msg);
    CFG_COUPLING_REGISTER(cfg_channel_mode_msg);
}

// ---------------------------------------------------------------------------
// Client functions.

namespace {

// The record is copied into the request's value area and must fit it. The channel is fixed to the
// first one because the coupling handlers ignore it. Getters built on this return the handler's
// answer as the value.
template <typename T>
int send(cfg_id_getter_t id, int op, const T& value)
{
    cfg_request_t request{};
    request.value.put(value);
    return cfg_if_send_request(id, &request, CFG_CH1, op);
}

}  // namespace

int cfg_if_set_coupling_switch(int type, int on)
{
    return send(cfg_coupling_switch_msg_wait_id, CFG_OP_SET, type_int_t{type, on});
}

int cfg_if_get_coupling_switch(int type)
{
    return send(cfg_coupling_switch_msg_wait_id, CFG_OP_GET, type_int_t{type, 0});
}

int cfg_if_set_coupling_basic_ch(int ch)
{
    // The handler reads the channel through this pointer to a local parameter, so the call must
    // not return before the request has been handled.
    return cfg_if_set_ptr(cfg_coupling_basic_ch_msg_wait_id, &ch, CFG_CH1);
}

int cfg_if_get_coupling_basic_ch()
{
    // The request's result is dropped, so a request that is never handled reads as channel 0.
    int ch = 0;
    cfg_if_get_into(cfg_coupling_basic_ch_msg_wait_id, &ch, CFG_CH1);
    return ch;
}

int cfg_if_set_coupling_mode(int type, int mode)
{
    return send(cfg_coupling_mode_msg_wait_id, CFG_OP_SET, type_int_t{type, mode});
}

int cfg_if_get_coupling_mode(int type)
{
    return send(cfg_coupling_mode_msg_wait_id, CFG_OP_GET, type_int_t{type, 0});
}

int cfg_if_set_coupling_ratio(int type, double ratio)
{
    return send(cfg_coupling_ratio_msg_wait_id, CFG_OP_SET, type_ratio_t{type, ratio});
}

double cfg_if_get_coupling_ratio(int type)
{
    cfg_request_t request{};
    // The 0.0 is also the fallback: the record is read back from the same request, so it is what
    // the caller gets if no handler replaces it.
    request.value.put(type_ratio_t{type, 0.0});
    cfg_if_send_request(cfg_coupling_ratio_msg_wait_id, &request, CFG_CH1, CFG_OP_GET);
    return request.value.take<type_ratio_t>().ratio;
}

int cfg_if_set_coupling_dev(int type, unit_value_t dev)
{
    // Only the address of this local record is sent, so it has to stay alive until the handler has
    // finished with it.
    type_dev_t record{type, dev};
    return cfg_if_set_ptr(cfg_coupling_dev_msg_wait_id, &record, CFG_CH1);
}

unit_value_t cfg_if_get_coupling_dev(int type)
{
    // Serves as both request and answer: the handler reads the type and overwrites the deviation.
    // If the request fails before that, the caller gets 0 in the base unit.
    type_dev_t record{type, unit_value_t{0.0, UNIT_CODE_BASE}};
    cfg_if_get_into(cfg_coupling_dev_msg_wait_id, &record, CFG_CH1);
    return record.dev;
}

int cfg_if_set_coupling_track(int on) { return cfg_if_set_int(cfg_coupling_track_msg_wait_id, on, CFG_CH1); }
// The 0 only fills the value area; the get handler for tracking does not read its request.
int cfg_if_get_coupling_track() { return send(cfg_coupling_track_msg_wait_id, CFG_OP_GET, 0); }

int cfg_if_set_track_or_special_coupling(int on)
{
    return cfg_if_set_int(cfg_track_or_special_coupling_msg_wait_id, on, CFG_CH1);
}

int cfg_if_get_track_or_special_coupling() { return send(cfg_track_or_special_coupling_msg_wait_id, CFG_OP_GET, 0); }

int cfg_if_set_enable_reset_dds(int on) { return cfg_if_set_int(cfg_enable_reset_dds_msg_wait_id, on, CFG_CH1); }
int cfg_if_get_enable_reset_dds() { return send(cfg_enable_reset_dds_msg_wait_id, CFG_OP_GET, 0); }

int cfg_if_set_channel_mode(int mode) { return cfg_if_set_int(cfg_channel_mode_msg_wait_id, mode, CFG_CH1); }
int cfg_if_get_channel_mode() { return send(cfg_channel_mode_msg_wait_id, CFG_OP_GET, 0); }
