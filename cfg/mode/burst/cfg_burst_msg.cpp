// The burst's configuration messages and their client functions. A set
// replays the change on the other channel first while the addressed channel
// is the tracking master, then applies it to the addressed one and answers
// that result; one take-effect strobe follows, whatever the result. Period
// and start phase run inside the coupling's DDS-reset bracket. Both
// operations share the request's value area, so a value clamped in place for
// the other channel reaches the addressed one clamped. The rules themselves
// are the model's.
#include "cfg/mode/burst/cfg_burst_msg.h"

#include "cfg/mode/burst/cfg_burst_main.h"
#include "cfg/mode/coupling/cfg_coupling_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/mode/cfg_mode_msg.h"
#include "cfg/root/cfg_helpers.h"
#include "cfg/task/cfg_msg.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

// Base of the messages that carry a value. It fixes the order of steps and leaves three hooks to
// the subclass: set and get pass the value to and from the model, and brackets asks for the reset
// bracket. The trigger output replaces the whole set, since its rule differs, but keeps the get
// from here.
class cfg_burst_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        // The lambda reads r->value anew on each call, so a second run sees what the first wrote
        // back. It captures by reference and must not outlive this call.
        return cfg_mode_msg_set(r, brackets(), cfg_main_get_burst, &cfg_coupling_main_t::get_other_burst,
                                [&](cfg_burst_main_t* b) { return set(b, r->value); });
    }

    int deal_get_message(cfg_request_t* r) override
    {
        // A bad channel is turned away before the model is looked up; the value area stays
        // untouched.
        if (!cfg_valid_channel(r->channel)) {
            return RESULT_INVALID_PARAM;
        }
        get(cfg_main_get_burst(r->channel), r->value);
        return RESULT_OK;
    }

protected:
    virtual bool brackets() const { return false; }
    // No subclass checks the value: range, list and state rules belong to the model, whose code is
    // returned as it is.
    virtual int set(cfg_burst_main_t* b, cfg_value_area_t& value) = 0;
    virtual void get(cfg_burst_main_t* b, cfg_value_area_t& value) = 0;
};

// A unit value the operation may clamp in place.
template <typename op_t>
int with_unit_value(cfg_value_area_t& area, op_t op)
{
    // Works on a copy and writes it back whatever rc says, so a clamp made by op lands in the
    // area. Example: 5 s is asked and the other channel clamps it to 2 s; the addressed channel
    // then gets 2 s and, if that fits, answers 1, not -10 or -11.
    unit_value_t v = area.get_unit_value();
    int rc = op(&v);
    area.set_unit_value(v);
    return rc;
}

}  // namespace

CFG_MSG_ID_DEFINE(cfg_burst_period_msg)
class cfg_burst_period_msg_t : public cfg_burst_msg_t {
    bool brackets() const override { return true; }
    // Passed by value, unlike the delay: a clamp stays inside set_period, and a replay leaves the
    // requested period in the area for the addressed channel.
    int set(cfg_burst_main_t* b, cfg_value_area_t& v) override { return b->set_period(v.get_unit_value()); }
    void get(cfg_burst_main_t* b, cfg_value_area_t& v) override { v.set_unit_value(b->get_period()); }
};

CFG_MSG_ID_DEFINE(cfg_burst_start_phase_msg)
class cfg_burst_start_phase_msg_t : public cfg_burst_msg_t {
    bool brackets() const override { return true; }
    int set(cfg_burst_main_t* b, cfg_value_area_t& v) override
    {
        // Goes to set_carrier_phase, not set_start_phase: this message sets the carrier's phase
        // while burst is on. The pointer lets a clamped phase return to the area.
        return with_unit_value(v, [b](unit_value_t* p) { return b->set_carrier_phase(p); });
    }
    void get(cfg_burst_main_t* b, cfg_value_area_t& v) override { v.set_unit_value(b->get_start_phase()); }
};

CFG_MSG_ID_DEFINE(cfg_burst_ncycle_gated_msg)
class cfg_burst_ncycle_gated_msg_t : public cfg_burst_msg_t {
    int set(cfg_burst_main_t* b, cfg_value_area_t& v) override { return b->set_ncycles_gated(v.get_int()); }
    void get(cfg_burst_main_t* b, cfg_value_area_t& v) override { v.set_int(b->get_ncycles_gated()); }
};

CFG_MSG_ID_DEFINE(cfg_burst_source_msg)
class cfg_burst_source_msg_t : public cfg_burst_msg_t {
    int set(cfg_burst_main_t* b, cfg_value_area_t& v) override { return b->set_source(v.get_int()); }
    void get(cfg_burst_main_t* b, cfg_value_area_t& v) override { v.set_int(b->get_source()); }
};

// The model drives the slave's trigger output itself: no replay, and a
// request addressed to the slave changes nothing and answers 0.
CFG_MSG_ID_DEFINE(cfg_burst_trig_out_msg)
class cfg_burst_trig_out_msg_t : public cfg_burst_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        if (!cfg_valid_channel(r->channel)) {
            return RESULT_INVALID_PARAM;
        }
        cfg_coupling_main_t* coupling = cfg_main_get_coupling();
        // Tests the basic channel, not the addressed one: if it is the tracking master, another
        // valid channel is the slave. With basic channel 1 as master, a request for 2 leaves here
        // without a strobe and one for 1 goes on; without tracking both go on.
        const int base_ch = coupling->get_basic_ch();
        if (coupling->is_track_master(base_ch) == 1 && r->channel != base_ch) {
            return RESULT_FAIL;
        }
        // rc is held across the strobe, so the strobe follows even a -12 or -13 and the model's
        // code is still answered.
        int rc = set(cfg_main_get_burst(r->channel), r->value);
        drv_if_t::get_instance().take_effect();
        return rc;
    }

private:
    int set(cfg_burst_main_t* b, cfg_value_area_t& v) override { return b->set_trig_out(v.get_int()); }
    void get(cfg_burst_main_t* b, cfg_value_area_t& v) override { v.set_int(b->get_trig_out()); }
};

CFG_MSG_ID_DEFINE(cfg_burst_delay_msg)
class cfg_burst_delay_msg_t : public cfg_burst_msg_t {
    int set(cfg_burst_main_t* b, cfg_value_area_t& v) override
    {
        return with_unit_value(v, [b](unit_value_t* d) { return b->set_delay(d); });
    }
    void get(cfg_burst_main_t* b, cfg_value_area_t& v) override { v.set_unit_value(b->get_delay()); }
};

CFG_MSG_ID_DEFINE(cfg_burst_cycles_mode_msg)
class cfg_burst_cycles_mode_msg_t : public cfg_burst_msg_t {
    int set(cfg_burst_main_t* b, cfg_value_area_t& v) override { return b->set_cycles_mode(v.get_int()); }
    void get(cfg_burst_main_t* b, cfg_value_area_t& v) override { v.set_int(b->get_cycles_mode()); }
};

CFG_MSG_ID_DEFINE(cfg_burst_cycles_msg)
class cfg_burst_cycles_msg_t : public cfg_burst_msg_t {
    // The count goes in by value, so a limit applied to one channel does not change the count the
    // next one gets.
    int set(cfg_burst_main_t* b, cfg_value_area_t& v) override { return b->set_cycles(v.get_int()); }
    void get(cfg_burst_main_t* b, cfg_value_area_t& v) override { v.set_int(b->get_cycles()); }
};

CFG_MSG_ID_DEFINE(cfg_burst_polarity_msg)
class cfg_burst_polarity_msg_t : public cfg_burst_msg_t {
    int set(cfg_burst_main_t* b, cfg_value_area_t& v) override { return b->set_polarity(v.get_int()); }
    void get(cfg_burst_main_t* b, cfg_value_area_t& v) override { v.set_int(b->get_polarity()); }
};

CFG_MSG_ID_DEFINE(cfg_burst_ext_trigger_edge_msg)
class cfg_burst_ext_trigger_edge_msg_t : public cfg_burst_msg_t {
    int set(cfg_burst_main_t* b, cfg_value_area_t& v) override { return b->set_edge(v.get_int()); }
    // Can also answer 2, the value the model starts with, besides 0 and 1.
    void get(cfg_burst_main_t* b, cfg_value_area_t& v) override { v.set_int(b->get_edge()); }
};

// Fires the addressed channel, or both at once from the tracking master.
// A get is the base class's: it only logs.
CFG_MSG_ID_DEFINE(cfg_burst_mannual_trigger_msg)
class cfg_burst_mannual_trigger_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        if (!cfg_valid_channel(r->channel)) {
            return RESULT_INVALID_PARAM;
        }
        cfg_burst_main_t* b = cfg_main_get_burst(r->channel);
        // Asks about the addressed channel itself, so a request for the slave fires that channel
        // alone. manual_trigger_both covers the pair in one call, so no replay is needed here.
        if (cfg_main_get_coupling()->is_track_master(r->channel) == 1) {
            b->manual_trigger_both();
        } else {
            b->manual_trigger();
        }
        // One strobe serves either branch. Both trigger calls return nothing, so a valid channel
        // is answered RESULT_OK whatever the model did.
        drv_if_t::get_instance().take_effect();
        return RESULT_OK;
    }
};

// Pastes the stem into the class and id names: cfg_burst_delay_msg gives cfg_burst_delay_msg_t and
// cfg_burst_delay_msg_store_id. It expects a variable called receiver where it is used.
#define CFG_BURST_REGISTER(stem) cfg_register_single<stem##_t>(receiver, stem##_store_id)

void cfg_burst_register_messages(message_receive_t& receiver)
{
    CFG_BURST_REGISTER(cfg_burst_period_msg);
    CFG_BURST_REGISTER(cfg_burst_start_phase_msg);
    CFG_BURST_REGISTER(cfg_burst_ncycle_gated_msg);
    CFG_BURST_REGISTER(cfg_burst_source_msg);
    CFG_BURST_REGISTER(cfg_burst_trig_out_msg);
    CFG_BURST_REGISTER(cfg_burst_delay_msg);
    // Cycles come before the cycles mode here, the reverse of the class order above; the
    // registration order is fixed, so keep it.
    CFG_BURST_REGISTER(cfg_burst_cycles_msg);
    CFG_BURST_REGISTER(cfg_burst_cycles_mode_msg);
    CFG_BURST_REGISTER(cfg_burst_polarity_msg);
    CFG_BURST_REGISTER(cfg_burst_ext_trigger_edge_msg);
    CFG_BURST_REGISTER(cfg_burst_mannual_trigger_msg);
}

// ---------------------------------------------------------------------------
// Client functions.

namespace {

// The burst's int reads answer 0, not the negative code, when the request
// fails: their client table fixes that.
int get_int_or_zero(cfg_id_getter_t id, int ch)
{
    // A failure of -13 becomes 0, while 2 stays 2. Since 0 is also a real setting, such as source
    // INT, a caller cannot tell the two apart; for the cycles, whose minimum is 1, a 0 means
    // failure.
    const int value = cfg_if_get_int_value(id, ch);
    return value < 0 ? 0 : value;
}

}  // namespace

int cfg_if_set_burst_period(int ch, unit_value_t v) { return cfg_if_set_unit_value(cfg_burst_period_msg_wait_id, v, ch); }
unit_value_t cfg_if_get_burst_period(int ch) { return cfg_if_get_unit_value(cfg_burst_period_msg_wait_id, ch); }

int cfg_if_set_burst_start_phase(int ch, unit_value_t v)
{
    return cfg_if_set_unit_value(cfg_burst_start_phase_msg_wait_id, v, ch);
}
unit_value_t cfg_if_get_burst_start_phase(int ch) { return cfg_if_get_unit_value(cfg_burst_start_phase_msg_wait_id, ch); }

int cfg_if_set_burst_delay(int ch, unit_value_t v) { return cfg_if_set_unit_value(cfg_burst_delay_msg_wait_id, v, ch); }
unit_value_t cfg_if_get_burst_delay(int ch) { return cfg_if_get_unit_value(cfg_burst_delay_msg_wait_id, ch); }

// The helpers take the value before the channel, the reverse of these functions. Both are int, so
// a swapped pair would still compile.
int cfg_if_set_burst_ncycle_gated(int ch, int v) { return cfg_if_set_int(cfg_burst_ncycle_gated_msg_wait_id, v, ch); }
int cfg_if_get_burst_ncycle_gated(int ch) { return get_int_or_zero(cfg_burst_ncycle_gated_msg_wait_id, ch); }

int cfg_if_set_burst_source(int ch, int v) { return cfg_if_set_int(cfg_burst_source_msg_wait_id, v, ch); }
int cfg_if_get_burst_source(int ch) { return get_int_or_zero(cfg_burst_source_msg_wait_id, ch); }

int cfg_if_set_burst_trig_out(int ch, int v) { return cfg_if_set_int(cfg_burst_trig_out_msg_wait_id, v, ch); }
int cfg_if_get_burst_trig_out(int ch) { return get_int_or_zero(cfg_burst_trig_out_msg_wait_id, ch); }

int cfg_if_set_burst_cycles_mode(int ch, int v) { return cfg_if_set_int(cfg_burst_cycles_mode_msg_wait_id, v, ch); }
int cfg_if_get_burst_cycles_mode(int ch) { return get_int_or_zero(cfg_burst_cycles_mode_msg_wait_id, ch); }

int cfg_if_set_burst_cycles(int ch, int v) { return cfg_if_set_int(cfg_burst_cycles_msg_wait_id, v, ch); }
int cfg_if_get_burst_cycles(int ch) { return get_int_or_zero(cfg_burst_cycles_msg_wait_id, ch); }

int cfg_if_set_burst_polarity(int ch, int v) { return cfg_if_set_int(cfg_burst_polarity_msg_wait_id, v, ch); }
int cfg_if_get_burst_polarity(int ch) { return get_int_or_zero(cfg_burst_polarity_msg_wait_id, ch); }

int cfg_if_set_burst_ext_trigger_edge(int ch, int v)
{
    return cfg_if_set_int(cfg_burst_ext_trigger_edge_msg_wait_id, v, ch);
}
int cfg_if_get_burst_ext_trigger_edge(int ch) { return get_int_or_zero(cfg_burst_ext_trigger_edge_msg_wait_id, ch); }

// The 0 only fills the value slot: the handler reads just the channel.
int cfg_if_set_burst_mannual_trigger(int ch) { return cfg_if_set_int(cfg_burst_mannual_trigger_msg_wait_id, 0, ch); }
