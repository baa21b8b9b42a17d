// The frequency counter's configuration messages, its statistics, clear and
// update messages, and their client functions.
#include "cfg/instrument/counter/cfg_frq_counter_msg.h"

#include "cfg/instrument/counter/cfg_frq_counter_main.h"
#include "cfg/root/cfg_access.h"
#include "cfg/task/cfg_msg.h"
#include "core/module.h"
#include "core/result.h"
#include "drv/drv_if.h"

namespace {

// The counter is looked up at each use and not kept here. The handlers below use the pointer as it
// comes, so the counter object has to exist before the first message is dealt with.
cfg_frq_counter_main_t* counter() { return cfg_main_get_frq_counter(); }

using counter_t = cfg_frq_counter_main_t;

// A measured value: get only; a set changes nothing.
template <unit_value_t (counter_t::*get)() const>
class value_msg_t : public cfg_msg_t {
public:
    // The answer is still RESULT_OK, so a sender cannot tell from the result that its value was
    // ignored.
    int deal_set_message(cfg_request_t*) override { return RESULT_OK; }
    int deal_get_message(cfg_request_t* r) override
    {
        // The getter is a template argument, which makes each measured value a handler type of its
        // own, as the registration by type further down needs.
        r->value.set_unit_value((counter()->*get)());
        return RESULT_OK;
    }
};

// An int setting with its model setter.
template <int (counter_t::*set)(int), int (counter_t::*get)() const>
class int_msg_t : public cfg_msg_t {
public:
    // The model setter's answer is the handler's result, so a refusal reaches the client: a switch
    // value of 2 comes back as -13 and the old state stays.
    int deal_set_message(cfg_request_t* r) override { return (counter()->*set)(r->value.get_int()); }
    int deal_get_message(cfg_request_t* r) override
    {
        r->value.set_int((counter()->*get)());
        return RESULT_OK;
    }
};

// A value setting with its model setter.
template <int (counter_t::*set)(unit_value_t), unit_value_t (counter_t::*get)() const>
class unit_msg_t : public cfg_msg_t {
public:
    // A negative answer does not always mean that nothing was stored. After -10 or -11 the model
    // holds the clamped value; after -13, for a value that is no finite number, it keeps the old
    // one.
    int deal_set_message(cfg_request_t* r) override { return (counter()->*set)(r->value.get_unit_value()); }
    int deal_get_message(cfg_request_t* r) override
    {
        r->value.set_unit_value((counter()->*get)());
        return RESULT_OK;
    }
};

// Goes to the driver past the model. After a raw code is set, the trigger level message still
// answers the level the model holds, and the next programming of the hardware from the model
// replaces the raw code.
class trig_register_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t* r) override
    {
        return drv_if_t::get_instance().set_freq_counter_trig_register(r->value.get_int());
    }
    int deal_get_message(cfg_request_t* r) override
    {
        // Starts at 0 so that the request gets a defined value even if the driver writes nothing.
        int code = 0;
        drv_if_t::get_instance().get_freq_counter_trig_register(&code);
        r->value.set_int(code);
        return RESULT_OK;
    }
};

// The action needs no value, so a set ignores whatever the request carries. A get does nothing and
// leaves the request's value as it was.
class default_msg_t : public cfg_msg_t {
public:
    int deal_set_message(cfg_request_t*) override
    {
        counter()->set_default();
        return RESULT_OK;
    }
    int deal_get_message(cfg_request_t*) override { return RESULT_OK; }
};

// The request's address without the overload bracket and the change mark.
class plain_request_msg_t : public deal_message_t {
public:
    // The payload is a pointer, not the request itself. The request stays in the sender's memory,
    // so the sender must keep it alive until the handler is done with it.
    plain_request_msg_t() { set_expected_length(sizeof(cfg_request_t*)); }
    int deal_message(message_envelope_t* envelope) override
    {
        auto* request = static_cast<cfg_request_t*>(get_payload(envelope));
        if (request != nullptr) {
            // The result is written after the work and is the same whatever handle() did. The 0
            // returned below answers for the envelope and is separate from request->result, which
            // is what the client looks at.
            handle(request);
            request->result = RESULT_OK;
        }
        return 0;
    }

protected:
    // Returns nothing, so a subclass has no way to report a failure through the request.
    virtual void handle(cfg_request_t* request) = 0;
};

class clear_statistics_msg_t : public plain_request_msg_t {
    void handle(cfg_request_t*) override { counter()->clear_statistics(); }
};

// The statistic is fixed at compile time, which gives each one its own handler type and message
// id; the request only has to bring the record to fill.
template <counter_t::stats_t which>
class statistics_msg_t : public plain_request_msg_t {
    void handle(cfg_request_t* r) override
    {
        // The record belongs to the caller and is written in place. Without one the request is
        // still answered with RESULT_OK.
        if (auto* out = r->value.get_ptr<measure_stats_result_t>()) {
            counter()->get_statistics(which, *out);
        }
    }
};

// Copies all the values in one go. The counter is also stepped in the Config task, so no measuring
// step can fall between two fields, whereas separate gets may mix values from two readings. The
// period is left out, as it follows from the frequency.
class readings_msg_t : public plain_request_msg_t {
    void handle(cfg_request_t* r) override
    {
        if (auto* out = r->value.get_ptr<cfg_frq_counter_readings_t>()) {
            const counter_t* c = counter();
            out->on = c->get_switch();
            out->frequency = c->get_frequency();
            out->duty = c->get_duty();
            out->refe_frq = c->get_refer_freq();
            out->trig_lev = c->get_trig_level();
            out->pwidth = c->get_pwidth();
            out->nwidth = c->get_nwidth();
            out->freq_deviation = c->get_freq_deviation();
            out->mode = c->get_mode();
            out->hfr = c->get_hfr();
        }
    }
};

// Posted without data; the handler accepts up to 8 bytes.
class update_msg_t : public deal_message_t {
public:
    update_msg_t() { set_expected_length(8); }
    int deal_message(message_envelope_t*) override
    {
        // The measuring step runs here, in the task that receives the message, so the counter's
        // state needs no lock against the task that posted it.
        cfg_frq_counter_update();
        return 0;
    }
};

}  // namespace

// A new message needs the same stem in three places: an id in this list, a handler alias named
// stem_t below, and a line in the registration function.
CFG_MSG_ID_DEFINE(cfg_frq_counter_switch_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_frequency_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_pwidth_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_nwidth_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_duty_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_freq_deviation_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_refe_frq_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_trig_lev_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_trig_lev_register_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_hfr_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_mode_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_default_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_clear_statistics_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_statistics_frq_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_statistics_period_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_statistics_positive_width_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_statistics_negative_width_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_statistics_duty_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_statistics_frq_deviation_msg)
CFG_MSG_ID_DEFINE(cfg_frq_counter_readings_msg)
CFG_MSG_ID_DEFINE(cfg_freq_counter_update)

using cfg_frq_counter_switch_msg_t = int_msg_t<&counter_t::set_switch, &counter_t::get_switch>;
using cfg_frq_counter_frequency_msg_t = value_msg_t<&counter_t::get_frequency>;
using cfg_frq_counter_pwidth_msg_t = value_msg_t<&counter_t::get_pwidth>;
using cfg_frq_counter_nwidth_msg_t = value_msg_t<&counter_t::get_nwidth>;
using cfg_frq_counter_duty_msg_t = value_msg_t<&counter_t::get_duty>;
using cfg_frq_counter_freq_deviation_msg_t = value_msg_t<&counter_t::get_freq_deviation>;
using cfg_frq_counter_refe_frq_msg_t = unit_msg_t<&counter_t::set_refer_freq, &counter_t::get_refer_freq>;
using cfg_frq_counter_trig_lev_msg_t = unit_msg_t<&counter_t::set_trig_level, &counter_t::get_trig_level>;
using cfg_frq_counter_trig_lev_register_msg_t = trig_register_msg_t;
using cfg_frq_counter_hfr_msg_t = int_msg_t<&counter_t::set_hfr, &counter_t::get_hfr>;
using cfg_frq_counter_mode_msg_t = int_msg_t<&counter_t::set_mode, &counter_t::get_mode>;
using cfg_frq_counter_default_msg_t = default_msg_t;
using cfg_frq_counter_clear_statistics_msg_t = clear_statistics_msg_t;
using cfg_frq_counter_statistics_frq_msg_t = statistics_msg_t<counter_t::STATS_FREQUENCY>;
using cfg_frq_counter_statistics_period_msg_t = statistics_msg_t<counter_t::STATS_PERIOD>;
using cfg_frq_counter_statistics_positive_width_msg_t = statistics_msg_t<counter_t::STATS_PWIDTH>;
using cfg_frq_counter_statistics_negative_width_msg_t = statistics_msg_t<counter_t::STATS_NWIDTH>;
using cfg_frq_counter_statistics_duty_msg_t = statistics_msg_t<counter_t::STATS_DUTY>;
using cfg_frq_counter_statistics_frq_deviation_msg_t = statistics_msg_t<counter_t::STATS_FREQ_DEVIATION>;
using cfg_frq_counter_readings_msg_t = readings_msg_t;
using cfg_freq_counter_update_t = update_msg_t;

// Pastes the names together, so the alias and the id must share the stem: cfg_frq_counter_hfr_msg
// becomes cfg_frq_counter_hfr_msg_t and cfg_frq_counter_hfr_msg_store_id. It also expects a
// variable called receiver where it is used.
#define CFG_COUNTER_REGISTER(stem) cfg_register_single<stem##_t>(receiver, stem##_store_id)

// Binds each request message to its handler. The posted update message is not among them; the
// function below registers it.
void cfg_frq_counter_register_messages(message_receive_t& receiver)
{
    CFG_COUNTER_REGISTER(cfg_frq_counter_switch_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_frequency_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_pwidth_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_nwidth_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_duty_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_freq_deviation_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_refe_frq_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_trig_lev_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_trig_lev_register_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_hfr_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_mode_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_default_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_clear_statistics_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_statistics_frq_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_statistics_period_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_statistics_positive_width_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_statistics_negative_width_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_statistics_duty_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_statistics_frq_deviation_msg);
    CFG_COUNTER_REGISTER(cfg_frq_counter_readings_msg);
}

// Without this registration the posts of cfg_if_frq_counter_update() have no handler from this
// module, and the measuring steps they ask for do not run.
void cfg_freq_counter_update_register_messages(message_receive_t& receiver)
{
    cfg_register_single<cfg_freq_counter_update_t>(receiver, cfg_freq_counter_update_store_id);
}

// ---------------------------------------------------------------------------
// Client functions.

int cfg_if_set_frq_counter_switch(int on) { return cfg_if_set_int(cfg_frq_counter_switch_msg_wait_id, on, CFG_CH1); }
// The counter's client table fixes 0, not the negative code, for a failed read.
int cfg_if_get_frq_counter_switch()
{
    // Every negative code becomes 0, so a caller cannot tell a failed read from a counter that is
    // off.
    const int on = cfg_if_get_int_value(cfg_frq_counter_switch_msg_wait_id, CFG_CH1);
    return on < 0 ? 0 : on;
}

unit_value_t cfg_if_get_frq_counter_frequency()
{
    return cfg_if_get_unit_value(cfg_frq_counter_frequency_msg_wait_id, CFG_CH1);
}

unit_value_t cfg_if_get_frq_counter_period()
{
    // Asks for the frequency and inverts it on the client's side, so there is no period message. A
    // value of 1000 gives 0.001, still under the frequency's unit code.
    unit_value_t f = cfg_if_get_frq_counter_frequency();
    return unit_value_t{1.0 / f.value, f.unit};
}

// There is one counter for the whole device. The channel argument is a fixed value that the
// handlers above do not look at.
unit_value_t cfg_if_get_frq_counter_pwidth() { return cfg_if_get_unit_value(cfg_frq_counter_pwidth_msg_wait_id, CFG_CH1); }
unit_value_t cfg_if_get_frq_counter_nwidth() { return cfg_if_get_unit_value(cfg_frq_counter_nwidth_msg_wait_id, CFG_CH1); }
unit_value_t cfg_if_get_frq_counter_duty() { return cfg_if_get_unit_value(cfg_frq_counter_duty_msg_wait_id, CFG_CH1); }

unit_value_t cfg_if_get_frq_counter_freq_deviation()
{
    return cfg_if_get_unit_value(cfg_frq_counter_freq_deviation_msg_wait_id, CFG_CH1);
}

int cfg_if_set_frq_counter_refe_frq(unit_value_t hz)
{
    return cfg_if_set_unit_value(cfg_frq_counter_refe_frq_msg_wait_id, hz, CFG_CH1);
}

unit_value_t cfg_if_get_frq_counter_refe_frq()
{
    return cfg_if_get_unit_value(cfg_frq_counter_refe_frq_msg_wait_id, CFG_CH1);
}

int cfg_if_set_frq_counter_trig_lev(unit_value_t volts)
{
    // The level may be clamped on the way in, so read it back when the value in force matters.
    return cfg_if_set_unit_value(cfg_frq_counter_trig_lev_msg_wait_id, volts, CFG_CH1);
}

unit_value_t cfg_if_get_frq_counter_trig_lev()
{
    return cfg_if_get_unit_value(cfg_frq_counter_trig_lev_msg_wait_id, CFG_CH1);
}

int cfg_if_set_frq_counter_trig_lev_register(int code)
{
    return cfg_if_set_int(cfg_frq_counter_trig_lev_register_msg_wait_id, code, CFG_CH1);
}

int cfg_if_get_frq_counter_trig_lev_register()
{
    return cfg_if_get_int_value(cfg_frq_counter_trig_lev_register_msg_wait_id, CFG_CH1);
}

int cfg_if_set_frq_counter_hfr(int on) { return cfg_if_set_int(cfg_frq_counter_hfr_msg_wait_id, on, CFG_CH1); }
// Unlike the switch, a failed read is passed on as a negative code. Test for that before using the
// answer as a flag, since a negative int counts as true.
int cfg_if_get_frq_counter_hfr() { return cfg_if_get_int_value(cfg_frq_counter_hfr_msg_wait_id, CFG_CH1); }
int cfg_if_set_frq_counter_mode(int coupling) { return cfg_if_set_int(cfg_frq_counter_mode_msg_wait_id, coupling, CFG_CH1); }
int cfg_if_get_frq_counter_mode() { return cfg_if_get_int_value(cfg_frq_counter_mode_msg_wait_id, CFG_CH1); }
// Sent as a set with a null pointer, because default_msg_t never reads the value.
int cfg_if_set_frq_counter_default() { return cfg_if_set_ptr(cfg_frq_counter_default_msg_wait_id, nullptr, CFG_CH1); }

int cfg_if_clear_frq_counter_statistics()
{
    // Lives on this stack frame while the Config task works on it, which holds only because the
    // call waits for the answer.
    cfg_request_t request{};
    return cfg_if_send_request(cfg_frq_counter_clear_statistics_msg_wait_id, &request, CFG_CH1, CFG_OP_SET);
}

int cfg_if_get_frq_counter_statistics_frq(measure_stats_result_t* out)
{
    return cfg_if_get_into(cfg_frq_counter_statistics_frq_msg_wait_id, out, CFG_CH1);
}

int cfg_if_get_frq_counter_statistics_period(measure_stats_result_t* out)
{
    // The period has its own accumulator, because an average period is not the inverse of an
    // average frequency: 1 Hz and 4 Hz average 2.5 Hz, which inverts to 0.4 s, but their periods
    // of 1 s and 0.25 s average 0.625 s.
    return cfg_if_get_into(cfg_frq_counter_statistics_period_msg_wait_id, out, CFG_CH1);
}

int cfg_if_get_frq_counter_statistics_positive_width(measure_stats_result_t* out)
{
    return cfg_if_get_into(cfg_frq_counter_statistics_positive_width_msg_wait_id, out, CFG_CH1);
}

int cfg_if_get_frq_counter_statistics_negative_width(measure_stats_result_t* out)
{
    return cfg_if_get_into(cfg_frq_counter_statistics_negative_width_msg_wait_id, out, CFG_CH1);
}

int cfg_if_get_frq_counter_statistics_duty(measure_stats_result_t* out)
{
    return cfg_if_get_into(cfg_frq_counter_statistics_duty_msg_wait_id, out, CFG_CH1);
}

int cfg_if_get_frq_counter_statistics_frq_deviation(measure_stats_result_t* out)
{
    return cfg_if_get_into(cfg_frq_counter_statistics_frq_deviation_msg_wait_id, out, CFG_CH1);
}

int cfg_if_frq_counter_update()
{
    int id = cfg_freq_counter_update_wait_id();
    // Without a valid id the step is dropped, not kept for later.
    if (id <= 0) {
        return 0;
    }
    static const char no_data = 0;  // an empty payload, from a valid address
    message_send_t sender(MOD_ID_CONFIG);
    // send_async() answers 0 for success, so the test turns it into this function's 1 for sent and
    // 0 for failed.
    return sender.send_async(id, &no_data, 0) == 0 ? 1 : 0;
}

// The answer is dropped on purpose: a lost post costs one measuring step, and the next poll posts
// again.
void cfg_if_poll_frq_counter() { cfg_if_frq_counter_update(); }

int cfg_if_get_frq_counter_readings(cfg_frq_counter_readings_t* out)
{
    // One round trip to the Config task in place of the ten that the single gets would take.
    return cfg_if_get_into(cfg_frq_counter_readings_msg_wait_id, out, CFG_CH1);
}
