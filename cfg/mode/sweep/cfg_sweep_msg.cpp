// The sweep's configuration messages and their client functions. While the
// addressed channel is the tracking master, a set is first replayed on the
// other channel's sweep. Time, start, stop and span run inside the
// coupling's DDS-reset bracket, and the replay clamps the value before the
// addressed channel sees it; the centre is committed by the coupling, every
// other set by one take-effect strobe. The rules themselves are the model's.
#include "cfg/mode/sweep/cfg_sweep_msg.h"

#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/mode/sweep/cfg_sweep_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/task/cfg_msg.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

using value_setter_t = int (cfg_sweep_main_t::*)(unit_value_t*);
using value_getter_t = unit_value_t (cfg_sweep_main_t::*)() const;
using int_setter_t = int (cfg_sweep_main_t::*)(int);
using int_getter_t = int (cfg_sweep_main_t::*)() const;

// A sweep message: the channel is tested before any object is touched.
class cfg_sweep_msg_t : public cfg_msg_t {
public:
    // The common entry of the set messages: it finds the objects involved and leaves the work to
    // set() of the derived class. The slave's sweep is looked up only when the addressed channel
    // is the tracking master, so a null other means there is nothing to replay.
    int deal_set_message(cfg_request_t* r) override
    {
        if (!cfg_valid_channel(r->channel)) {
            return RESULT_INVALID_PARAM;
        }
        cfg_coupling_main_t* coupling = cfg_main_get_coupling();
        cfg_sweep_main_t* other =
            coupling->is_track_master(r->channel) == 1 ? coupling->get_other_sweep(r->channel) : nullptr;
        return set(coupling, other, cfg_main_get_sweep(r->channel), r);
    }

    // A query reads the addressed channel alone; tracking plays no part in it.
    int deal_get_message(cfg_request_t* r) override
    {
        if (!cfg_valid_channel(r->channel)) {
            return RESULT_INVALID_PARAM;
        }
        return get(cfg_main_get_sweep(r->channel), r);
    }

protected:
    // other: the tracking slave to replay on, or null.
    virtual int set(cfg_coupling_main_t* coupling, cfg_sweep_main_t* other, cfg_sweep_main_t* sweep,
                    cfg_request_t* r) = 0;
    // The default for a message without a value to read, such as the manual trigger.
    virtual int get(cfg_sweep_main_t*, cfg_request_t*) { return RESULT_REFUSED; }
};

// Time, start, stop and span: the value area is clamped in place by the
// replay, then by the addressed channel, and keeps the last clamp.
template <value_setter_t setter, value_getter_t getter>
class cfg_sweep_value_msg_t : public cfg_sweep_msg_t {
    // One local value passes through both setters, so the addressed channel starts from what the
    // slave accepted. If both allow 500 s at most and 600 s is asked for, the replay turns 600
    // into 500, and the addressed channel finds 500 in range. The result is the addressed
    // channel's alone, so it reports 1 here although the value was clamped.
    int set(cfg_coupling_main_t* coupling, cfg_sweep_main_t* other, cfg_sweep_main_t* sweep,
            cfg_request_t* r) override
    {
        unit_value_t value = r->value.get_unit_value();
        coupling->change_begin();
        if (other != nullptr) {
            (other->*setter)(&value);
        }
        int rc = (sweep->*setter)(&value);
        // One strobe commits both channels, and it comes before the bracket closes.
        drv_if_t::get_instance().take_effect();
        coupling->change_end();
        // Written back whatever the result, so the request holds the value as the setters left it.
        r->value.set_unit_value(value);
        return rc;
    }
    int get(cfg_sweep_main_t* sweep, cfg_request_t* r) override
    {
        r->value.set_unit_value((sweep->*getter)());
        return RESULT_OK;
    }
};

// Source, edge, trigger output, mode and direction.
template <int_setter_t setter, int_getter_t getter>
class cfg_sweep_int_msg_t : public cfg_sweep_msg_t {
    // The integer goes to both setters unchanged, as they check it against a list and do not clamp
    // it. No bracket is opened here: the setters of source, mode and direction open their own when
    // the value differs. The replay's result is dropped.
    int set(cfg_coupling_main_t*, cfg_sweep_main_t* other, cfg_sweep_main_t* sweep, cfg_request_t* r) override
    {
        const int value = r->value.get_int();
        if (other != nullptr) {
            (other->*setter)(value);
        }
        int rc = (sweep->*setter)(value);
        // Given after a refusal too, since the result is not tested first.
        drv_if_t::get_instance().take_effect();
        return rc;
    }
    int get(cfg_sweep_main_t* sweep, cfg_request_t* r) override
    {
        r->value.set_int((sweep->*getter)());
        return RESULT_OK;
    }
};

}  // namespace

// The name given here must be the class name without its _t: the registration macro builds both
// the class and the store id from it, and the client functions use the matching wait id. The
// setter and getter of a class must belong to the same quantity. The compiler cannot catch a
// mix-up, since the four value pairs share their signatures.
CFG_MSG_ID_DEFINE(cfg_sweep_time_msg)
class cfg_sweep_time_msg_t
    : public cfg_sweep_value_msg_t<&cfg_sweep_main_t::set_time, &cfg_sweep_main_t::get_time> {};

// The lower limit is the carrier's minimum and the upper one the present stop. On a tracking
// master the slave's limits come first, then the addressed channel's.
CFG_MSG_ID_DEFINE(cfg_sweep_start_frq_msg)
class cfg_sweep_start_frq_msg_t
    : public cfg_sweep_value_msg_t<&cfg_sweep_main_t::set_start_frq, &cfg_sweep_main_t::get_start_frq> {};

// The mirror of the start message: the present start is the lower limit and the carrier's maximum
// the upper one.
CFG_MSG_ID_DEFINE(cfg_sweep_stop_frq_msg)
class cfg_sweep_stop_frq_msg_t
    : public cfg_sweep_value_msg_t<&cfg_sweep_main_t::set_stop_frq, &cfg_sweep_main_t::get_stop_frq> {};

// The carrier's frequency: no bracket, committed by the coupling.
CFG_MSG_ID_DEFINE(cfg_sweep_center_frq_msg)
class cfg_sweep_center_frq_msg_t : public cfg_sweep_msg_t {
    // The centre goes to each sweep by value, so no clamp is passed from the slave to the
    // addressed channel and nothing is written back to the request. Each carrier judges the
    // frequency as it was asked for.
    int set(cfg_coupling_main_t* coupling, cfg_sweep_main_t* other, cfg_sweep_main_t* sweep,
            cfg_request_t* r) override
    {
        const unit_value_t value = r->value.get_unit_value();
        if (other != nullptr) {
            other->set_center_frq(value);
        }
        int rc = sweep->set_center_frq(value);
        coupling->take_effect();
        return rc;
    }
    // Read from the carrier through the sweep, so it also shows a frequency that was set outside
    // the sweep.
    int get(cfg_sweep_main_t* sweep, cfg_request_t* r) override
    {
        unit_value_t value{};
        sweep->get_center_frq(&value);
        r->value.set_unit_value(value);
        return RESULT_OK;
    }
};

// The limit depends on where each carrier stands. If the slave allows 400 Hz and the addressed
// channel 1000 Hz, a request for 800 Hz gives 400 Hz on both.
CFG_MSG_ID_DEFINE(cfg_sweep_span_frq_msg)
class cfg_sweep_span_frq_msg_t
    : public cfg_sweep_value_msg_t<&cfg_sweep_main_t::set_span_frq, &cfg_sweep_main_t::get_span_frq> {};

// set_source already commits inside its own bracket; the strobe of the shared set() follows it.
CFG_MSG_ID_DEFINE(cfg_sweep_source_msg)
class cfg_sweep_source_msg_t
    : public cfg_sweep_int_msg_t<&cfg_sweep_main_t::set_source, &cfg_sweep_main_t::get_source> {};

// The model's edge setter only stores and applies, so the strobe of the shared set() is what
// commits it.
CFG_MSG_ID_DEFINE(cfg_sweep_extern_trig_edge_msg)
class cfg_sweep_extern_trig_edge_msg_t
    : public cfg_sweep_int_msg_t<&cfg_sweep_main_t::set_extern_trig_edge, &cfg_sweep_main_t::get_extern_trig_edge> {};

// The query answers with the stored setting, which can be 1 while the driver was sent 0 because
// the channel's switch is off.
CFG_MSG_ID_DEFINE(cfg_sweep_trig_out_msg)
class cfg_sweep_trig_out_msg_t
    : public cfg_sweep_int_msg_t<&cfg_sweep_main_t::set_trig_out, &cfg_sweep_main_t::get_trig_out> {};

CFG_MSG_ID_DEFINE(cfg_sweep_mode_msg)
class cfg_sweep_mode_msg_t
    : public cfg_sweep_int_msg_t<&cfg_sweep_main_t::set_sweep_mode, &cfg_sweep_main_t::get_sweep_mode> {};

CFG_MSG_ID_DEFINE(cfg_sweep_direction_msg)
class cfg_sweep_direction_msg_t
    : public cfg_sweep_int_msg_t<&cfg_sweep_main_t::set_direction, &cfg_sweep_main_t::get_direction> {};

// One trigger: on the tracking master one strobe for both channels.
CFG_MSG_ID_DEFINE(cfg_sweep_manual_trg_msg)
class cfg_sweep_manual_trg_msg_t : public cfg_sweep_msg_t {
    // The slave serves only as a sign that tracking is on: the driver's joint trigger covers both
    // channels in one call, so other is not triggered by itself. The request is not read, and the
    // answer is RESULT_OK in both cases.
    int set(cfg_coupling_main_t*, cfg_sweep_main_t* other, cfg_sweep_main_t* sweep, cfg_request_t*) override
    {
        if (other != nullptr) {
            sweep->manual_trigger_both();
        } else {
            sweep->manual_trigger();
        }
        drv_if_t::get_instance().take_effect();
        return RESULT_OK;
    }
};

// Expands to code that uses a variable named receiver, so it works only where one is in scope.
#define CFG_SWEEP_REGISTER(stem) cfg_register_single<stem##_t>(receiver, stem##_store_id)

// Each message class above is registered once, under its own store id and in the order of the
// definitions. A new message needs its line here as well as its id and class.
void cfg_sweep_register_messages(message_receive_t& receiver)
{
    CFG_SWEEP_REGISTER(cfg_sweep_time_msg);
    CFG_SWEEP_REGISTER(cfg_sweep_start_frq_msg);
    CFG_SWEEP_REGISTER(cfg_sweep_stop_frq_msg);
    CFG_SWEEP_REGISTER(cfg_sweep_center_frq_msg);
    CFG_SWEEP_REGISTER(cfg_sweep_span_frq_msg);
    CFG_SWEEP_REGISTER(cfg_sweep_source_msg);
    CFG_SWEEP_REGISTER(cfg_sweep_extern_trig_edge_msg);
    CFG_SWEEP_REGISTER(cfg_sweep_trig_out_msg);
    CFG_SWEEP_REGISTER(cfg_sweep_mode_msg);
    CFG_SWEEP_REGISTER(cfg_sweep_direction_msg);
    CFG_SWEEP_REGISTER(cfg_sweep_manual_trg_msg);
}

// ---------------------------------------------------------------------------
// Client functions.

namespace {

// The null test comes before the value is read, so a null pointer sends no message. The id is
// handed on as a function and is not called here. As the value is const, a clamp never shows in
// the caller's variable; the matching getter reads what was stored.
int set_value(cfg_id_getter_t id, int ch, const unit_value_t* value)
{
    return value == nullptr ? RESULT_NULL_POINTER : cfg_if_set_unit_value(id, *value, ch);
}

}  // namespace

int cfg_if_set_sweep_time(int ch, const unit_value_t* v) { return set_value(cfg_sweep_time_msg_wait_id, ch, v); }
// The getters return the bare value and have no result code beside it.
unit_value_t cfg_if_get_sweep_time(int ch) { return cfg_if_get_unit_value(cfg_sweep_time_msg_wait_id, ch); }

int cfg_if_set_sweep_start_frq(int ch, const unit_value_t* v)
{
    return set_value(cfg_sweep_start_frq_msg_wait_id, ch, v);
}
unit_value_t cfg_if_get_sweep_start_frq(int ch) { return cfg_if_get_unit_value(cfg_sweep_start_frq_msg_wait_id, ch); }

int cfg_if_set_sweep_stop_frq(int ch, const unit_value_t* v) { return set_value(cfg_sweep_stop_frq_msg_wait_id, ch, v); }
unit_value_t cfg_if_get_sweep_stop_frq(int ch) { return cfg_if_get_unit_value(cfg_sweep_stop_frq_msg_wait_id, ch); }

// Moves the channel's basic-wave frequency, also while the sweep is off.
int cfg_if_set_sweep_center_frq(int ch, const unit_value_t* v)
{
    return set_value(cfg_sweep_center_frq_msg_wait_id, ch, v);
}
unit_value_t cfg_if_get_sweep_center_frq(int ch)
{
    return cfg_if_get_unit_value(cfg_sweep_center_frq_msg_wait_id, ch);
}

int cfg_if_set_sweep_span_frq(int ch, const unit_value_t* v) { return set_value(cfg_sweep_span_frq_msg_wait_id, ch, v); }
unit_value_t cfg_if_get_sweep_span_frq(int ch) { return cfg_if_get_unit_value(cfg_sweep_span_frq_msg_wait_id, ch); }

// Returns nothing, unlike the other setters here, so a refused source goes unreported; a caller
// that needs to know reads it back with the getter.
void cfg_if_set_sweep_source(int ch, int source) { cfg_if_set_int(cfg_sweep_source_msg_wait_id, source, ch); }
int cfg_if_get_sweep_source(int ch) { return cfg_if_get_int_value(cfg_sweep_source_msg_wait_id, ch); }

int cfg_if_set_sweep_extern_trig_edge(int ch, int edge)
{
    return cfg_if_set_int(cfg_sweep_extern_trig_edge_msg_wait_id, edge, ch);
}
int cfg_if_get_sweep_extern_trig_edge(int ch)
{
    return cfg_if_get_int_value(cfg_sweep_extern_trig_edge_msg_wait_id, ch);
}

int cfg_if_set_sweep_trig_out(int ch, int on) { return cfg_if_set_int(cfg_sweep_trig_out_msg_wait_id, on, ch); }
int cfg_if_get_sweep_trig_out(int ch) { return cfg_if_get_int_value(cfg_sweep_trig_out_msg_wait_id, ch); }

int cfg_if_set_sweep_mode(int ch, int mode) { return cfg_if_set_int(cfg_sweep_mode_msg_wait_id, mode, ch); }
int cfg_if_get_sweep_mode(int ch) { return cfg_if_get_int_value(cfg_sweep_mode_msg_wait_id, ch); }

int cfg_if_set_sweep_direction(int ch, int direction)
{
    return cfg_if_set_int(cfg_sweep_direction_msg_wait_id, direction, ch);
}
int cfg_if_get_sweep_direction(int ch) { return cfg_if_get_int_value(cfg_sweep_direction_msg_wait_id, ch); }

// The 0 only fills the value argument; the handler ignores it.
int cfg_if_set_sweep_manual_trg(int ch) { return cfg_if_set_int(cfg_sweep_manual_trg_msg_wait_id, 0, ch); }
